#include "net/client_sock.h"

#include "engine/usmt_driver.h"
#include "net/client_control.h"
#include "net/server_socks.h"
#include "net/session_messages.h"
#include "services/services.h"

namespace {
// The longest one notification keeps reading, so the window stays responsive during a transfer.
constexpr DWORD kReadSliceMs = 50;
}  // namespace

CFileClientSock::CFileClientSock() = default;

CFileClientSock::~CFileClientSock() { CloseFile(); }

void CFileClientSock::ResetStream() { m_machine.Reset(archCode); }

void CFileClientSock::OnReceive(int /*error*/) {
    AsyncSelect(0);
    // Reads what is there, and while a file is coming waits briefly for more, so a transfer
    // does not go back through the message loop for every piece; after a time slice the window
    // gets its turn again.
    const DWORD start = ::GetTickCount();
    while (m_socket != INVALID_SOCKET) {
        const DWORD used = ::GetTickCount() - start;
        if (used >= kReadSliceMs) break;
        int got = Receive(m_buffer, m_machine.WantBytes());
        if (got > 0) {
            m_machine.Feed(m_buffer, got);
            continue;
        }
        const int error = got == SOCKET_ERROR ? GetLastError() : 0;
        if (error == WSAEWOULDBLOCK && m_machine.State() == 2 && WaitReadable(kReadSliceMs - used)) continue;
        if (got == SOCKET_ERROR && error != WSAEWOULDBLOCK && m_owner)
            ::PostMessageW(m_owner->GetParent(), WM_ENDMIGRATION, kEndConnectionLost, 0);
        break;
    }
    if (m_socket != INVALID_SOCKET) AsyncSelect(kSessionEvents);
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
    m_machine.ConnectionClosed();
    if (m_owner) m_owner->SendMessage(WM_ENDMIGRATION, kEndSocketClosed, reinterpret_cast<LPARAM>(this));
}

void CFileClientSock::OnConnect(int error) {
    if (error && m_owner) m_owner->OnConnectFailed(error);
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
