#include "net/client_sock.h"

#include "engine/usmt_driver.h"
#include "net/client_control.h"
#include "net/controller_window.h"
#include "net/server_socks.h"
#include "net/session_messages.h"
#include "services/services.h"

namespace {
// The longest one notification keeps reading, so the window stays responsive during a transfer.
constexpr DWORD kReadSliceMs = 50;
}  // namespace

CFileClientSock::CFileClientSock() = default;

CFileClientSock::~CFileClientSock() { CloseFile(); }

void CFileClientSock::ResetStream(const std::string& keyDigits) {
    m_machine.Reset(archCode);
    m_machine.EnforceOrder(true);
    m_keyDigits = keyDigits;
    m_handshake.reset();
    m_channel.reset();
    m_broken = false;
    heardFromPeer = false;
    proof = Proof::None;
}

void CFileClientSock::OnHandshakeBytes(const uint8_t* data, size_t n) {
    heardFromPeer = true;
    sc::Step step = m_handshake->Feed(data, n);
    SendHandshakeOutput();
    if (step == sc::Step::NeedMore) return;
    if (step == sc::Step::Done) m_channel = m_handshake->TakeChannel();
    if (!m_channel) {
        WriteLog(step == sc::Step::WrongKey ? L"client: the old PC did not accept the key"
                                            : L"client: the other end does not speak our key exchange");
        proof = Proof::Refused;
        m_handshake.reset();
        if (m_owner) m_owner->OnKeyRefused();
        return;
    }
    std::vector<uint8_t> leftover = m_handshake->TakeLeftover();
    m_handshake.reset();
    proof = Proof::Proven;
    WriteLog(L"client: key proven");
    if (!leftover.empty()) TakeRecords(leftover.data(), leftover.size());
}

void CFileClientSock::TakeRecords(const uint8_t* data, size_t n) {
    m_plain.clear();
    if (m_channel->Feed(data, n, m_plain) == sc::Channel::Open::Broken) {
        WriteLog(L"client: a record failed its check");
        m_broken = true;
        m_machine.ConnectionClosed();
        End(226);
        return;
    }
    if (!m_plain.empty()) m_machine.Feed(m_plain.data(), static_cast<int>(m_plain.size()));
}

void CFileClientSock::OnReceive(int /*error*/) {
    AsyncSelect(0);
    // Reads what is there, and while a file is coming waits briefly for more, so a transfer
    // does not go back through the message loop for every piece; after a time slice the window
    // gets its turn again.
    const DWORD start = ::GetTickCount();
    while (m_socket != INVALID_SOCKET) {
        const DWORD used = ::GetTickCount() - start;
        if (used >= kReadSliceMs) break;
        if (m_broken) break;
        int got = Receive(m_buffer, sizeof(m_buffer));
        if (got > 0) {
            if (m_channel) TakeRecords(m_buffer, static_cast<size_t>(got));
            else if (m_handshake) OnHandshakeBytes(m_buffer, static_cast<size_t>(got));
            continue;
        }
        const int error = got == SOCKET_ERROR ? GetLastError() : 0;
        if (error == WSAEWOULDBLOCK && m_machine.State() == 2 && WaitReadable(kReadSliceMs - used)) continue;
        if (got == SOCKET_ERROR && error != WSAEWOULDBLOCK && m_owner && m_channel)
            ::PostMessageW(m_owner->GetParent(), WM_ENDMIGRATION, kEndConnectionLost, 0);
        break;
    }
    // A broken channel reads nothing more: waiting for more would only bring the notice back
    // at once while the peer keeps sending, and keep the window from anything else.
    if (m_socket != INVALID_SOCKET && !m_broken) AsyncSelect(kSessionEvents);
}

bool CFileClientSock::WaitReadable(DWORD ms) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(m_socket, &readable);
    timeval timeout{0, static_cast<long>(ms) * 1000};
    return ::select(0, &readable, nullptr, nullptr, &timeout) == 1;
}

void CFileClientSock::OnClose(int error) {
    WriteLog(L"Server Socket Closed: " + std::to_wstring(error));
    // A connection closed in the middle of the key exchange, after the old PC had answered,
    // means it refused the key.
    if (proof == Proof::Exchanging && heardFromPeer) {
        proof = Proof::Refused;
        if (m_owner) m_owner->OnKeyRefused();
    }
    // A close inside a record is the connection lost (the other PC switched off, the cable
    // pulled): the part of the record is never opened, so nothing unchecked reaches the store,
    // and the run ends as any closed connection does (the transfer can be resumed later).
    if (m_channel && m_channel->Pending() && !m_broken)
        WriteLog(L"client: the connection closed inside a record; its part is dropped");
    m_machine.ConnectionClosed();
    if (m_owner) m_owner->SendMessage(WM_ENDMIGRATION, kEndSocketClosed, reinterpret_cast<LPARAM>(this));
}

void CFileClientSock::OnConnect(int error) {
    if (error) {
        if (m_owner) m_owner->OnConnectFailed(error);
        return;
    }
    // Connected: the key exchange comes first; nothing of the session before it is done.
    m_handshake = std::make_unique<sc::Handshake>(sc::Role::Receiver, m_keyDigits);
    proof = Proof::Exchanging;
    SendHandshakeOutput();
}

void CFileClientSock::SendHandshakeOutput() {
    if (::SendHandshakeOutput(m_socket, *m_handshake) != 0)
        WriteLog(L"client: key exchange message could not be sent");
}

bool CFileClientSock::OpenFile(const std::wstring& relativePath, bool resume) {
    CloseFile();
    std::wstring path = GetAppPath(relativePath);
    if (resume)
        m_file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    else
        m_file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_file == INVALID_HANDLE_VALUE) {
        WriteLog(L"File Creation Fail:" + std::to_wstring(::GetLastError()));
        return false;
    }
    return true;
}

bool CFileClientSock::SeekFile(int64_t pos) {
    LARGE_INTEGER to;
    to.QuadPart = pos;
    return m_file != INVALID_HANDLE_VALUE && ::SetFilePointerEx(m_file, to, nullptr, FILE_BEGIN);
}

int CFileClientSock::ReadFile(uint8_t* data, int n) {
    DWORD got = 0;
    if (m_file == INVALID_HANDLE_VALUE || !::ReadFile(m_file, data, static_cast<DWORD>(n), &got, nullptr)) return -1;
    return static_cast<int>(got);
}

bool CFileClientSock::WriteFile(const uint8_t* data, int n) {
    DWORD written = 0;
    return m_file != INVALID_HANDLE_VALUE && ::WriteFile(m_file, data, static_cast<DWORD>(n), &written, nullptr) &&
           written == static_cast<DWORD>(n);
}

void CFileClientSock::CloseFile() {
    if (m_file != INVALID_HANDLE_VALUE) ::CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
}

void CFileClientSock::MakeStoreFolder() {
    if (!::CreateDirectoryW(GetAppPath(proto::kStoreFolder).c_str(), nullptr))
        ::OutputDebugStringW(L"Failed to create USMT folder!");
}

void CFileClientSock::DeleteStoreFiles() {
    DeleteStore();
    DeleteLoadProgress();
}

void CFileClientSock::Dispatch(int code, int64_t param) {
    m_dispatchParam = param;
    if (m_owner) m_owner->SendMessage(WM_NETCOMMAND, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(&m_dispatchParam));
}

void CFileClientSock::End(int reason) {
    if (m_owner) m_owner->SendMessage(WM_ENDMIGRATION, static_cast<WPARAM>(reason), 0);
}

void CFileClientSock::Log(const std::wstring& text) { WriteLog(text); }
