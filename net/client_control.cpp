/*
 * Runs the receiving side of a network run from a hidden child window. The socket turns incoming
 * session events into WM_NETCOMMAND, and SendCmdBlock answers each one. It moves the wizard's
 * pages along and queues command blocks. A 10 ms timer takes one queued block at a time and sends
 * it on a worker thread, which posts WM_SENDDONE when finished. After the copy, the apply runs on
 * a second thread: a 5 s timer polls its percent, and the thread posts WM_USMTDONE at the end. The
 * process-wide flags and m_sendCancel are shared with those threads. Finalize must end them before
 * the socket closes.
 */
#include "net/client_control.h"

#include <ws2tcpip.h>

#include <cstdio>
#include <ctime>

#include "engine/pc_info.h"
#include "framework/compat.h"
#include "framework/thread.h"
#include "net/controller_window.h"
#include "net/local_ip_scan.h"
#include "net/protocol.h"
#include "net/secure_channel.h"
#include "net/session_messages.h"
#include "services/language.h"

using namespace proto;

namespace {

// Process-wide flags of the receiving side.
volatile LONG g_sendBusy = 0;
// Set while the apply thread runs. Queued blocks wait on it and are retried every second.
volatile LONG g_loadRunning = 0;

constexpr UINT_PTR kTimerSend = 1;
constexpr UINT_PTR kTimerLoad = 3;

void Debug(const wchar_t* text) { ::OutputDebugStringW(text); }

// A dotted IPv4 address for an address or a host name; false when there is none.
bool ResolveIPv4(const std::wstring& address, std::wstring& dotted) {
    ADDRINFOW hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    ADDRINFOW* result = nullptr;
    // Only the first result is used. On failure, dotted stays empty, which Initialize reads as an
    // invalid address.
    if (::GetAddrInfoW(address.c_str(), nullptr, &hints, &result) != 0 || !result) return false;
    auto* sa = reinterpret_cast<sockaddr_in*>(result->ai_addr);
    // The address is converted to host order before DottedAddress formats it.
    const std::string text = DottedAddress(ntohl(sa->sin_addr.s_addr));
    dotted.assign(text.begin(), text.end());
    ::FreeAddrInfoW(result);
    return true;
}

}  // namespace

CClientControl::CClientControl() = default;

CClientControl::~CClientControl() = default;

bool CClientControl::Create(HWND parent) {
    // A failure here is only logged. The window is still created.
    if (!sc::Init()) WriteLog(L"The secure channel's library cannot be used");
    // The socket reports connects, closes and session events back to this control through m_owner.
    m_socket.m_owner = this;
    return CreateHiddenChild(*this, parent, kId);
}

HWND CClientControl::ProgressWindow() const { return m_progressPage ? m_progressPage->m_hWnd : nullptr; }

int CClientControl::Initialize(const std::wstring& address, const std::string& keyDigits, bool showWait) {
    // Only the length of the key is checked. A bad call returns before any existing connection is
    // touched.
    if (address.empty() || keyDigits.size() != 6) return 1;
    // Any earlier connection, send thread and queue are dropped before the new connection is made.
    Finalize();
    m_socket.archCode = systemInfo.archCode == kArch32 ? kArch32 : kArch64;
    m_socket.ResetStream(keyDigits);
    if (!m_socket.Create(0)) WriteLog(L"Client Socket Creation fail Error: " + std::to_wstring(::WSAGetLastError()));
    std::wstring dotted;
    if (!ResolveIPv4(address, dotted) || !m_socket.Connect(dotted, kPort)) {
        int error = ::WSAGetLastError();
        // An empty dotted address means the name did not resolve. Only then, or on WSAEINVAL, is
        // the user shown a box; other errors are only logged.
        if (dotted.empty() || error == WSAEINVAL) {
            ::MessageBoxW(MainWindow(), L"Client Socket Connection fail Error: Invalid IPAddress",
                          ProgramFileTitle().c_str(), MB_OK);
            WriteLog(L"Client Socket Connection fail Error: Invalid IP");
        } else {
            WriteLog(L"Client Socket Connection fail Error: " + std::to_wstring(error));
        }
        return 1;
    }
    // The modal loop keeps handling socket messages. The box ends through OnConnectFailed with
    // IDNO, OnKeyRefused with kKeyRefused, or the connect event with 1. A result of 1 falls
    // through to return 0.
    if (showWait && !transferStarted && makeWaitBox) {
        m_waitDialog = makeWaitBox();
        INT_PTR result = m_waitDialog->DoModal(MainWindow());
        // The box is released right away, so later EndDialog calls see no box.
        m_waitDialog.reset();
        if (result == kKeyRefused) {
            Finalize();
            return kKeyRefused;
        }
        if (result == IDNO) {
            Finalize();
            return 1;
        }
    }
    Debug(L"client: socket Initialize()");
    return 0;
}

void CClientControl::OnConnectFailed(int error) {
    WriteLog(L"Client Socket Connection fail Error: " + std::to_wstring(error));
    // Nobody answers: the waiting box ends as if the user gave up.
    if (m_waitDialog && m_waitDialog->m_hWnd) m_waitDialog->EndDialog(IDNO);
}

void CClientControl::OnKeyRefused() {
    if (m_waitDialog && m_waitDialog->m_hWnd) m_waitDialog->EndDialog(kKeyRefused);
    else if (keyNotify) ::PostMessageW(keyNotify, WM_KEYREFUSED, 0, 0);
}

void CClientControl::Finalize() {
    WriteLog(L"Finalize");
    // Without a socket there is nothing to close, but the stream, the queue and the flag are still
    // reset.
    if (m_socket.m_socket != INVALID_SOCKET) {
        // Socket notifications stop first, so no socket callback runs during the teardown.
        m_socket.AsyncSelect(0);
        if (m_sendThread) {  // it may still use the handle: call its transmission off
            // The thread sees the flag within its poll and calls the transmission off itself;
            // where the system can, it is called off from here at once.
            ::InterlockedExchange(&m_sendCancel, 1);
            fw::CancelIoOfAnyThread(reinterpret_cast<HANDLE>(m_socket.m_socket), nullptr);
        }
        ShutdownAndDrain(m_socket.m_socket);
        // The thread is ended before the socket is closed, so it never uses a closed handle.
        EndWorker(m_sendThread);
        ::InterlockedExchange(&g_sendBusy, 0);
        m_socket.Close();
    }
    m_socket.ResetStream();
    m_outgoing.clear();
    transferStarted = false;
}

void CClientControl::ScheduleSend(const wchar_t* command, int64_t param) {
    // The answer to this block is what the reader expects next.
    m_socket.SentBlock(command, param);
    // The deque keeps blocks in order. The short timer starts draining it.
    m_outgoing.emplace_back(command, param);
    SetTimer(kTimerSend, 10);
}

void CClientControl::SendCmdBlock(int code, int64_t param) {
    HWND main = MainWindow();
    switch (code) {
    case kEvtConnect:
        // The start time is kept so the elapsed time can be shown on the end page.
        m_startTime = static_cast<int64_t>(std::time(nullptr));
        transferStarted = true;
        Debug(L"client: SendCmdBlock() INIT");
        if (m_waitDialog && m_waitDialog->m_hWnd) m_waitDialog->EndDialog(1);
        ScheduleSend(kInit, 0);
        break;
    case kEvtCheck: {
        Debug(L"client: SendCmdBlock() CHECK");
        ::PostMessageW(ProgressWindow(), WM_SHOWPROGRESSFIELDS, 0, 0);
        // A nonzero result ends the run with that result as the reason, and no CHECK is sent.
        int result = CheckCompatibility(systemInfo);
        if (result != 0) {
            ::SendMessageW(main, WM_ENDMIGRATION, static_cast<WPARAM>(result), 0);
            break;
        }
        ::SendMessageW(main, WM_CHANGEPAGE, kCmdGoAccountMapping, 0);
        ScheduleSend(kCheck, 0);
        Debug(L"client: SendCmdBlock() WM_CHANGEPAGE ACCOUNT");
        break;
    }
    case kEvtDataInfo:
        ScheduleSend(kAccount, 0);
        ::SendMessageW(main, WM_PROGRESSSTEP, kStepAccount, 0);
        break;
    case kEvtMapping:
        ScheduleSend(kScan, 0);
        ::SendMessageW(main, WM_PROGRESSSTEP, kStepScan, 0);
        break;
    // For this event, param is the length of the store on the sending PC.
    case kEvtFinishScan: ChooseOffsetAndCopy(param); break;
    case kEvtCopy:
        ::SendMessageW(main, WM_PROGRESSSTEP, kStepLoad, 0);
        ScheduleSend(kFinishCopy, 0);
        break;
    case kEvtFinishCopy:
        ::PostMessageW(ProgressWindow(), WM_SHOWPROGRESSFIELDS, 1, 0);
        WriteFileCount(static_cast<int>(param), false);
        ExecuteSystemLoad();
        break;
    default: break;
    }
}

void CClientControl::ChooseOffsetAndCopy(int64_t storeLength) {
    int64_t local = GetStoreFileSize();
    // The resume question is asked only when AsksResumeQuestion says so and a handler is set;
    // otherwise the answer is 0.
    int answer = AsksResumeQuestion(local) && askResume ? askResume() : 0;
    ResumeChoice choice = ChooseResumeOffset(local, answer, storeLength);
    if (choice.reason != 0) {
        ::SendMessageW(MainWindow(), WM_ENDMIGRATION, static_cast<WPARAM>(choice.reason), 0);
        return;
    }
    // The needed and free sizes are logged in KB with two decimals. A 96-character buffer bounds
    // the text.
    DiskCheck disk = CheckDiskSpace(storeLength, choice.offset, static_cast<uint64_t>(GetSystemDriveFreeSpace()));
    wchar_t text[96];
    swprintf(text, 96, L"USMT.MIG size server:%.2f, %.2f", static_cast<double>(disk.needKB),
             static_cast<double>(disk.freeKB));
    WriteLog(text);
    if (!disk.enough) {
        ::SendMessageW(MainWindow(), WM_ENDMIGRATION, kEndDiskFull, 0);
        return;
    }
    ::SendMessageW(MainWindow(), WM_PROGRESSSTEP, kStepCopy, 0);
    // The chosen offset goes along with COPY as the point from which the store is sent.
    ScheduleSend(kCopy, choice.offset);
}

void CClientControl::ExecuteSystemLoad() {
    WriteLog(L"Start ExecuteSystemLoad");
    BuildLoadCommand(m_driver, GetAppDir(), mappingText);
    std::wstring commandLine = m_driver.commandLine;
    const int archCode = systemInfo.archCode;
    HWND self = m_hWnd;
    ::InterlockedExchange(&g_loadRunning, 1);
    // The thread gets copies of what it needs and reaches the control only through its window
    // handle.
    m_loadThread = fw::StartThread([commandLine, archCode, self]() -> DWORD {
        RunTool(commandLine, archCode);
        ::PostMessageW(self, WM_USMTDONE, 0, 0);
        return 0;
    });
    // If the thread cannot start, the done message is posted at once, so the run still goes on to
    // FINISH.
    if (!m_loadThread) {
        ::InterlockedExchange(&g_loadRunning, 0);
        PostMessage(WM_USMTDONE);
    }
    // Every 5000 ms the timer reads the apply's percent.
    SetTimer(kTimerLoad, 5000);
}

void CClientControl::OnLoadDone() {
    // The flag is cleared only after the thread has ended. That lets the FINISH block queued below
    // leave at once, instead of waiting for a one-second retry.
    EndWorker(m_loadThread);
    ::InterlockedExchange(&g_loadRunning, 0);
    KillTimer(kTimerLoad);
    ScheduleSend(kFinish, 0);
    elapsedText = FormatElapsed(static_cast<int64_t>(std::time(nullptr)) - m_startTime);
    ::SendMessageW(MainWindow(), WM_CHANGEPAGE, kCmdReceivingFinished, 0);
    // Set before the store is deleted, so a later close by the peer offers the restart.
    runFinished = true;
    DeleteStore();
}

void CClientControl::OnSendDone() {
    EndWorker(m_sendThread);
    ::InterlockedExchange(&g_sendBusy, 0);
    // The next queued block is started.
    if (!m_outgoing.empty()) SetTimer(kTimerSend, 10);
}

void CClientControl::OnTimer(UINT_PTR id) {
    if (id == kTimerSend) {
        KillTimer(kTimerSend);
        // An empty queue leaves the timer off until ScheduleSend arms it again.
        if (m_outgoing.empty()) {
        } else if (g_sendBusy || m_sendThread || g_loadRunning) {
            // One block at a time, none while the apply runs: the block waits in the queue.
            SetTimer(kTimerSend, g_loadRunning ? 1000 : 10);
        } else if (m_socket.m_socket != INVALID_SOCKET && m_socket.ChannelOf()) {
            std::wstring command = m_outgoing.front().first;
            int64_t param = m_outgoing.front().second;
            m_outgoing.pop_front();
            // The thread gets copies of the socket, channel, window and cancel flag, so it reads
            // no members of this object. The cancel flag is cleared before the thread starts.
            SOCKET socket = m_socket.m_socket;
            sc::Channel* channel = m_socket.ChannelOf();
            HWND self = m_hWnd;
            volatile LONG* cancel = &m_sendCancel;
            ::InterlockedExchange(cancel, 0);
            ::InterlockedExchange(&g_sendBusy, 1);
            m_sendThread = fw::StartThread([command, param, socket, channel, self, cancel]() -> DWORD {
                auto block = FormatCmdBlock(command, kNoFileName, 0, param);
                std::vector<uint8_t> sealed;
                // A send error is only logged. WM_SENDDONE is posted either way, so the queue
                // keeps moving.
                if (int error = SendRecord(socket, *channel, block.data(), kBlockBytes, sealed, cancel))
                    WriteLog(L"Send Error: " + std::to_wstring(error));
                WriteLog(L"ClientControl Send CMD: " + CmdBlockText(command, kNoFileName, 0, param));
                ::PostMessageW(self, WM_SENDDONE, 0, 0);
                WriteLog(L"client: Finish CMD Thread!");
                return 0;
            });
            if (!m_sendThread) ::InterlockedExchange(&g_sendBusy, 0);
        }
    } else if (id == kTimerLoad) {
        // Readings of 0 and -1 are not passed on.
        int percent = ReadLoadPercent(m_driver);
        if (percent != 0 && percent != -1) ::SendMessageW(ProgressWindow(), WM_LOADPERCENT, percent, 0);
    }
}

// The checks run in order, so a finished run wins. For example, runFinished true with an apply
// still running gives kOfferRestart.
PeerCloseAction ActionOnPeerClose(bool runFinished, bool applyRunning, bool transferStarted) {
    if (runFinished) return PeerCloseAction::kOfferRestart;
    if (applyRunning) return PeerCloseAction::kKeepApplying;
    return transferStarted ? PeerCloseAction::kReportClosed : PeerCloseAction::kIgnore;
}

void CClientControl::OnDisconnected(WPARAM reason, LPARAM subCode) {
    Debug(L"client: OnDisconnected()!");
    switch (ActionOnPeerClose(runFinished, m_loadThread != nullptr, transferStarted)) {
    case PeerCloseAction::kOfferRestart: ::PostMessageW(MainWindow(), WM_ENDMIGRATION, kEndFinished, subCode); break;
    case PeerCloseAction::kKeepApplying:
        // Everything the apply needs is here: ending the wizard now would end loadstate half-way.
        WriteLog(L"client: the old PC closed the connection during the apply; the apply runs to its end");
        peerGone = true;
        break;
    // The sub-code tells the main window whether the transfer had started.
    default: ::PostMessageW(MainWindow(), WM_ENDMIGRATION, reason, transferStarted ? 12 : 15); break;
    }
}

LRESULT CClientControl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_NETCOMMAND: {
        // lp points at the socket's m_dispatchParam, which the socket passes with SendMessage. The
        // pointer is read only during that call.
        auto* param = reinterpret_cast<const int64_t*>(lp);
        SendCmdBlock(static_cast<int>(wp), param ? *param : 0);
        return 0;
    }
    case WM_USMTDONE: OnLoadDone(); return 0;
    case WM_SENDDONE: OnSendDone(); return 0;
    case WM_TIMER: OnTimer(wp); break;
    case WM_ENDMIGRATION: OnDisconnected(wp, lp); return 0;
    case WM_DESTROY:
        // The base handling runs before Finalize tears down the threads and the socket.
        fw::CWnd::WindowProc(msg, wp, lp);
        Finalize();
        return 0;
    default: break;
    }
    return fw::CWnd::WindowProc(msg, wp, lp);
}
