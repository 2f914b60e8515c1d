#include "net/server_control.h"

#include <ctime>
#include <cwctype>

#include "engine/app_list.h"
#include "framework/compat.h"
#include "framework/thread.h"
#include "net/controller_window.h"
#include "net/secure_channel.h"
#include "net/session_messages.h"

using namespace proto;

namespace {

// Process-wide flags of the sending side.
volatile LONG g_sendBusy = 0;
volatile LONG g_captureRunning = 0;

constexpr UINT_PTR kTimerSend = 1;
constexpr UINT_PTR kTimerTransfer = 2;
constexpr UINT_PTR kTimerScan = 3;
// Private messages of the controller.
constexpr UINT kMsgReleaseSockets = WM_APP + 0x21;  // retired sockets may go now
constexpr UINT kMsgCopyStarted = WM_APP + 0x22;     // the store transfer begins: start the clock

bool IsCopyCommand(const std::wstring& command) {
    if (command.size() != 6) return false;
    for (size_t i = 0; i < command.size(); ++i)
        if (std::towupper(command[i]) != kCopy[i]) return false;
    return true;
}

void Debug(const std::wstring& text) { ::OutputDebugStringW(text.c_str()); }

// What a send thread needs; owned and freed by the thread.
struct SendJob {
    std::wstring command;
    std::wstring path;
    int64_t param = 0;
    SOCKET socket = INVALID_SOCKET;
    HWND owner = nullptr;
    HWND progress = nullptr;
    volatile LONG64* bytesSent = nullptr;
    volatile LONG64* fileLength = nullptr;
    volatile LONG* cancel = nullptr;  // set when the connection is being closed
    sc::Channel* channel = nullptr;   // seals every block and every piece of a file
};

// Reads a file piece by piece into a buffer of the send thread; false on a read failure.
bool ReadPiece(HANDLE file, int64_t pos, int64_t n, std::vector<uint8_t>& piece) {
    piece.resize(static_cast<size_t>(n));
    LARGE_INTEGER at;
    at.QuadPart = pos;
    if (!::SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) return false;
    DWORD got = 0;
    return ::ReadFile(file, piece.data(), static_cast<DWORD>(n), &got, nullptr) && got == static_cast<DWORD>(n);
}

DWORD RunSendJob(SendJob* job) {
    ::InterlockedExchange(&g_sendBusy, 1);
    // Every byte goes sealed: the block as one record, the file in the plan's pieces, each
    // piece one record, read and sealed here on the send thread.
    std::vector<uint8_t> sealed;
    std::wstring name = job->path.substr(job->path.rfind(L'\\') == std::wstring::npos ? 0 : job->path.rfind(L'\\') + 1);
    if (name == kNoFileName || name == kNewName) {
        auto block = FormatCmdBlock(job->command, name, 0, job->param);
        if (int error = SendRecord(job->socket, *job->channel, block.data(), kBlockBytes, sealed, job->cancel))
            WriteLog(L"Send Error: " + std::to_wstring(error));
        WriteLog(L"ServerControl Send CMD: " + CmdBlockText(job->command, name, 0, job->param));
        ::PostMessageW(job->owner, WM_SENDDONE, 0, 0);  // so the window closes the thread's handle
        delete job;
        return 0;
    }
    HANDLE file = ::CreateFileW(job->path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::wstring text = L"Failed to open file: " + std::to_wstring(::GetLastError());
        Debug(text);
        WriteLog(text);
        ::PostMessageW(job->owner, WM_ENDMIGRATION, kEndSendFailed, 0);
        ::PostMessageW(job->owner, WM_SENDDONE, 0, 0);
        delete job;
        return 0;
    }
    LARGE_INTEGER size{};
    ::GetFileSizeEx(file, &size);
    const bool copy = IsCopyCommand(job->command);
    SendPlan plan = MakeSendPlan(copy, size.QuadPart, job->param);
    auto block = FormatCmdBlock(job->command, name, plan.length, plan.blockParam);
    if (copy) {
        ::InterlockedExchange64(job->bytesSent, 0);
        ::InterlockedExchange64(job->fileLength, plan.length);
        ::PostMessageW(job->owner, kMsgCopyStarted, 0, 0);
    }
    int error = SendRecord(job->socket, *job->channel, block.data(), kBlockBytes, sealed, job->cancel);
    if (error) WriteLog(L"Send Error: " + std::to_wstring(error));
    WriteLog(L"ServerControl Send CMD: " + CmdBlockText(job->command, name, plan.length, plan.blockParam));
    std::vector<uint8_t> piece;
    int64_t pos = plan.start;
    for (int64_t n = plan.firstBytes; !error && n > 0; pos += n, n = NextPiece(plan, pos)) {
        if (!ReadPiece(file, pos, n, piece)) {
            WriteLog(L"Failed to read file: " + std::to_wstring(::GetLastError()));
            break;  // the peer's reader sees the transfer cut short
        }
        error = SendRecord(job->socket, *job->channel, piece.data(), piece.size(), sealed, job->cancel);
        if (error) {
            WriteLog(L"Send Error: " + std::to_wstring(error));
            break;
        }
        if (copy) ::InterlockedExchangeAdd64(job->bytesSent, n);
    }
    ::CloseHandle(file);
    ::PostMessageW(job->owner, WM_SENDDONE, 0, 0);
    if (copy && job->progress) ::PostMessageW(job->progress, WM_SHOWPROGRESSFIELDS, 0, 0);
    delete job;
    return 0;
}

}  // namespace

CServerControl::CServerControl() = default;
CServerControl::~CServerControl() = default;

bool CServerControl::Create(HWND parent) {
    if (!sc::Init()) WriteLog(L"The secure channel's library cannot be used");
    return CreateHiddenChild(*this, parent, kId);
}

HWND CServerControl::ProgressWindow() const { return m_progressPage ? m_progressPage->m_hWnd : nullptr; }

int CServerControl::StartListen() {
    if (connected) return 0;
    if (m_listen) m_listen->Close();
    m_listen = std::make_unique<CFileListenSock>();
    m_listen->m_owner = this;
    if (!m_listen->Create(kPort)) {
        WriteLog(L"Server Socket Creation fail Error: " + std::to_wstring(::WSAGetLastError()));
        m_listen.reset();
        return 1;
    }
    if (!m_listen->Listen(5)) {
        WriteLog(L"Server Socket Listen fail Error: " + std::to_wstring(::WSAGetLastError()));
        m_listen.reset();
        return 1;
    }
    return 0;
}

void CServerControl::NewTransferKey() {
    m_keyDigits.clear();
    std::wstring key = sc::MakeTransferKey();
    for (wchar_t c : key) m_keyDigits += static_cast<char>(c);
    failedProofs = 0;
    if (onKeyChanged) onKeyChanged();
}

void CServerControl::OnServerAccept() {
    Debug(L"OnServerAccept()!");
    WriteLog(L"ACCEPT command ");
    if (!m_listen || !m_listen->m_accepted) return;
    std::unique_ptr<CFileServerSock> socket = std::move(m_listen->m_accepted);
    if (connected || m_keyDigits.size() != 6) {
        // A session is running (or no key is shown): the newcomer is not taken, and is closed at once.
        RemoveServerSock(socket.get());
        m_retired.push_back(std::move(socket));
        PostMessage(kMsgReleaseSockets);
        return;
    }
    socket->m_owner = this;
    CFileServerSock* taken = socket.get();
    m_sockets.push_back(std::move(socket));
    // Nothing of the session goes to a connection before its peer has proven the key.
    if (!taken->StartHandshake(m_keyDigits)) OnProofFailed(taken, false);
}

void CServerControl::OnPeerProven(CFileServerSock* socket) {
    if (connected) {
        // Another PC's session is running by now: this one is not taken.
        WriteLog(L"server: " + socket->peerAddress + L" proved the key while a session runs: closed");
        RemoveServerSock(socket);
        return;
    }
    WriteLog(L"server: " + socket->peerAddress + L" proved the key");
    failedProofs = 0;
    if (m_session && m_session != socket) RemoveServerSock(m_session);
    m_session = socket;
    m_outgoing.clear();
    m_expect = kSrvInit;
    SendCmdBlock(kSrvAccept, 0);
    m_startTime = static_cast<int64_t>(std::time(nullptr));
}

void CServerControl::CountFailedProof(CFileServerSock* socket) {
    WriteLog(L"server: failed key attempt from " + socket->peerAddress);
    if (++failedProofs >= kFailedProofLimit) {
        WriteLog(L"server: " + std::to_wstring(kFailedProofLimit) + L" failed key attempts: a new key is shown");
        NewTransferKey();
    }
}

void CServerControl::OnProofFailed(CFileServerSock* socket, bool counted) {
    if (counted) CountFailedProof(socket);
    socket->failedProof = true;
    RemoveServerSock(socket);
}

void CServerControl::OnChannelBroken(CFileServerSock* socket) {
    // Nothing more of that connection is read: it ends as a closed one does (the session, if
    // it was one, returns this PC to waiting).
    WriteLog(L"server: connection of " + socket->peerAddress + L" ended: a broken record (226)");
    SendMessage(WM_ENDMIGRATION, kEndSocketClosed, reinterpret_cast<LPARAM>(socket));
}

bool CServerControl::Expected(int code) const { return code == m_expect; }

void CServerControl::OnSocketBlock(CFileServerSock* socket, int code) {
    // Only the session's own connection may drive the session.
    if (socket != m_session) {
        WriteLog(L"server: block from a connection that is not the session ignored");
        return;
    }
    if (!Expected(code)) {
        WriteLog(L"server: block out of the session order ignored: " + socket->m_block.command);
        return;
    }
    SendCmdBlock(code, socket->m_block.param);
}

void CServerControl::OnSocketClosed(CFileServerSock* socket) {
    SendMessage(WM_ENDMIGRATION, kEndSocketClosed, reinterpret_cast<LPARAM>(socket));
}

void CServerControl::RemoveServerSock(CFileServerSock* socket) {
    // Only the session's own socket ends the session: a newcomer turned away leaves it be.
    if (!socket || socket == m_session) connected = 0;
    WriteLog(L"server: RemoveServerSock");
    if (!socket) return;
    socket->removed = true;
    if (socket->m_socket != INVALID_SOCKET) {
        socket->AsyncSelect(0);
        // A transmission still under way on this socket is called off, so its thread ends: the
        // thread sees the flag within its poll, and where the system can it is called off at once.
        if (m_sendThread && socket->m_socket == m_sendSocket) {
            ::InterlockedExchange(&m_sendCancel, 1);
            fw::CancelIoOfAnyThread(reinterpret_cast<HANDLE>(socket->m_socket), nullptr);
        }
        ShutdownAndDrain(socket->m_socket);
    }
    if (socket == m_session) {
        m_session = nullptr;
        m_outgoing.clear();
        m_expect = 0;
    }
    if (socket == m_scanSession) m_scanSession = nullptr;
    for (auto it = m_sockets.begin(); it != m_sockets.end(); ++it)
        if (it->get() == socket) {
            m_retired.push_back(std::move(*it));
            m_sockets.erase(it);
            break;
        }
    // Released after its own notification has returned, and its handle stays taken while a
    // send thread may still use it.
    PostMessage(kMsgReleaseSockets);
}

void CServerControl::ReleaseRetiredSockets() {
    for (auto it = m_retired.begin(); it != m_retired.end();) {
        if (m_sendThread && (*it)->m_socket == m_sendSocket) {
            ++it;
            continue;
        }
        it = m_retired.erase(it);
    }
}

void CServerControl::ScheduleSend(const std::wstring& command, const std::wstring& path, int64_t param) {
    m_outgoing.push_back(Outgoing{command, path, param});
    SetTimer(kTimerSend, 10);
}

void CServerControl::SendCmdBlock(int code, int64_t param) {
    const std::wstring toolFolder = std::wstring(ToolFolder(systemInfo.archCode)) + L"\\";
    HWND main = MainWindow();
    switch (code) {
    case kSrvAccept: ScheduleSend(kConnect, kNoFileName, 0); break;
    case kSrvInit:
        ::SendMessageW(main, WM_CHANGEPAGE, kCmdReceiverConnected, 0);
        ::PostMessageW(ProgressWindow(), WM_SHOWPROGRESSFIELDS, 0, 0);
        connected = 1;
        m_expect = kSrvCheck;
        ScheduleSend(kCheck, GetAppPath(kPcInfoName), 0);
        ::SendMessageW(main, WM_PROGRESSSTEP, kStepInit, static_cast<LPARAM>(param));
        break;
    case kSrvCheck:
        m_expect = kSrvAccount;
        ScheduleSend(kDataInfo, GetAppPath(toolFolder + kRulesName), 0);
        ::SendMessageW(main, WM_PROGRESSSTEP, kStepAccount, static_cast<LPARAM>(param));
        break;
    case kSrvAccount:
        m_expect = kSrvScan;
        ::SendMessageW(main, WM_PROGRESSSTEP, kStepAccount, 0);
        break;
    case kSrvScan:
        m_expect = 0;  // "|.COPY" only after "|.FINISHSCAN"
        m_scanSession = m_session;
        if (CheckStoreFile() == 0) {
            SendCmdBlock(kSrvStorePresent, 1000);
            break;
        }
        ::PostMessageW(ProgressWindow(), WM_SHOWPROGRESSFIELDS, 1, 0);
        SetTimer(kTimerScan, 5000);
        ::SendMessageW(main, WM_PROGRESSSTEP, kStepScan, 0);
        ExecuteSystemScan();
        break;
    case kSrvCopy:
        m_expect = kSrvFinishCopy;
        KillTimer(kTimerScan);
        ::PostMessageW(ProgressWindow(), WM_SHOWPROGRESSFIELDS, 1, 1);
        ScheduleSend(kCopy, GetAppPath(kStorePath), param);
        ::SendMessageW(main, WM_PROGRESSSTEP, kStepCopy, 0);
        break;
    case kSrvFinish:
        m_expect = 0;
        elapsedText = FormatElapsed(static_cast<int64_t>(std::time(nullptr)) - m_startTime);
        ::SendMessageW(main, WM_CHANGEPAGE, kCmdSendingFinished, 0);
        runFinished = true;
        break;
    case kSrvStorePresent: SendStoreResult(param == 0); break;
    case kSrvFinishCopy:
        m_expect = kSrvFinish;
        CreateAppList();
        ScheduleSend(kFinishCopy, GetAppPath(kAppListName), CountListedFiles());
        ::PostMessageW(ProgressWindow(), WM_SHOWPROGRESSFIELDS, 0, 0);
        ::SendMessageW(main, WM_PROGRESSSTEP, kStepLoad, 0);
        break;
    default: break;
    }
}

void CServerControl::SendStoreResult(bool freshCapture) {
    if (ReadScanResult() != 0) {
        DeleteStore();
        DeleteScanFiles();
        ::SendMessageW(MainWindow(), WM_ENDMIGRATION, kEndScanFailed, 0);
        return;
    }
    // Only the session that asked for the store hears of it; a capture that a closed session
    // asked for leaves its store for the next session's "|.SCAN".
    if (!m_session || m_session != m_scanSession) {
        WriteLog(L"server: the store is ready; the session that asked for it has gone");
        return;
    }
    m_scanSession = nullptr;
    m_expect = kSrvCopy;
    ScheduleSend(kFinishScan, freshCapture ? kNewName : kNoFileName, GetStoreFileSize());
}

void CServerControl::ExecuteSystemScan() {
    WriteLog(L"Start ExecuteSystemScan");
    BuildScanCommand(m_driver, GetAppDir());
    std::wstring commandLine = m_driver.commandLine;
    const int archCode = systemInfo.archCode;
    HWND self = m_hWnd;
    ::InterlockedExchange(&g_captureRunning, 1);
    m_captureThread = fw::StartThread([commandLine, archCode, self]() -> DWORD {
        ::InterlockedExchange(&g_captureRunning, 1);
        RunTool(commandLine, archCode);
        ::PostMessageW(self, WM_USMTDONE, 0, 0);
        return 0;
    });
    if (!m_captureThread) {
        ::InterlockedExchange(&g_captureRunning, 0);
        PostMessage(WM_USMTDONE);
    }
}

void CServerControl::OnCaptureDone() {
    WriteLog(L"Finish thread start");
    EndWorker(m_captureThread);
    ::InterlockedExchange(&g_captureRunning, 0);
    SendStoreResult(true);
}

void CServerControl::OnSendDone() {
    EndWorker(m_sendThread);
    m_sendSocket = INVALID_SOCKET;
    KillTimer(kTimerTransfer);
    ::InterlockedExchange(&g_sendBusy, 0);
    ReleaseRetiredSockets();
    if (!m_outgoing.empty()) SetTimer(kTimerSend, 10);
}

void CServerControl::OnTimer(UINT_PTR id) {
    if (id == kTimerSend) {
        KillTimer(kTimerSend);
        if (m_outgoing.empty()) {
        } else if (g_sendBusy || m_sendThread || g_captureRunning) {
            // One block at a time, and nothing goes out while the capture runs: the block
            // waits in the queue.
            SetTimer(kTimerSend, g_captureRunning ? 1000 : 10);
        } else if (m_session && m_session->ChannelOf()) {
            Outgoing next = m_outgoing.front();
            m_outgoing.pop_front();
            ::InterlockedExchange(&m_sendCancel, 0);
            auto* job = new SendJob{next.command,        next.path,    next.param,    m_session->m_socket,
                                    m_hWnd,              ProgressWindow(), &m_bytesSent, &m_fileLength,
                                    &m_sendCancel,       m_session->ChannelOf()};
            ::InterlockedExchange(&g_sendBusy, 1);
            m_sendSocket = job->socket;
            m_sendThread = fw::StartThread([job]() -> DWORD { return RunSendJob(job); });
            if (!m_sendThread) {
                delete job;
                m_sendSocket = INVALID_SOCKET;
                ::InterlockedExchange(&g_sendBusy, 0);
            } else if (!m_outgoing.empty()) {
                SetTimer(kTimerSend, 10);
            }
        }
    } else if (id == kTimerTransfer) {
        uint64_t sent = static_cast<uint64_t>(::InterlockedCompareExchange64(&m_bytesSent, 0, 0));
        uint64_t length = static_cast<uint64_t>(::InterlockedCompareExchange64(&m_fileLength, 0, 0));
        uint64_t percent = 0, remaining = 0;
        if (m_clock.Tick(sent, length, percent, remaining))
            ::SendMessageW(ProgressWindow(), WM_TRANSFERPROGRESS, static_cast<WPARAM>(percent),
                           static_cast<LPARAM>(remaining));
    } else if (id == kTimerScan) {
        int percent = ReadScanPercent(m_driver);
        if (percent != 0 && percent != -1) ::SendMessageW(ProgressWindow(), WM_SCANPERCENT, percent, 0);
    }
}

LRESULT CServerControl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SOCKACCEPT: OnServerAccept(); return 0;
    case WM_NETCOMMAND: OnSocketBlock(reinterpret_cast<CFileServerSock*>(lp), static_cast<int>(wp)); return 0;
    case WM_SENDDONE: OnSendDone(); return 0;
    case WM_USMTDONE: OnCaptureDone(); return 0;
    case WM_TIMER:
        OnTimer(wp);
        break;  // then the default handling
    case WM_ENDMIGRATION: {
        auto* socket = reinterpret_cast<CFileServerSock*>(lp);
        bool known = false;
        for (const auto& s : m_sockets) known = known || s.get() == socket;
        if (socket && socket != m_session) {
            // A connection that is not the session (a probe, a second PC) goes quietly; one
            // that began the key exchange and left it unfinished used up one guess.
            if (known) {
                if (socket->heardFromPeer && !socket->ChannelOf() && !socket->failedProof) CountFailedProof(socket);
                RemoveServerSock(socket);
            }
            return 0;
        }
        RemoveServerSock(socket);
        // A finished run ends with the other PC's goodbye; an unfinished one waits again.
        if (runFinished) ::PostMessageW(MainWindow(), WM_ENDMIGRATION, kEndPeerEnded, lp);
        else ::PostMessageW(MainWindow(), WM_ENDMIGRATION, wp, 11);
        return 0;
    }
    case kMsgReleaseSockets: ReleaseRetiredSockets(); return 0;
    case kMsgCopyStarted:
        m_clock.Reset();
        SetTimer(kTimerTransfer, 1000);
        return 0;
    case WM_DESTROY:
        fw::CWnd::WindowProc(msg, wp, lp);
        if (m_listen) {
            m_listen->Close();
            m_listen.reset();
        }
        return 0;
    default: break;
    }
    return fw::CWnd::WindowProc(msg, wp, lp);
}
