/*
 * Delivers Winsock events of TCP sockets as virtual calls. AsyncSelect records the socket in its
 * thread's SocketNotifier map and has WSAAsyncSelect post kSocketNotify to that thread's hidden
 * window. The window's Proc looks the socket up and calls Dispatch, which routes the FD_ code to
 * the matching On handler. Close stops the notices and drops the map entry before closing the
 * handle. The map and window are thread_local, so Close only finds the entry made on the thread
 * that calls it.
 */
#include "framework/async_socket.h"
#include <ws2tcpip.h>
#include <map>

namespace fw {

namespace {
// The private notice: wParam carries the socket, lParam packs the event and its error.
constexpr UINT kSocketNotify = WM_USER + 0x100;
const wchar_t kNotifierClass[] = L"TessaroSocketNotify";
}  // namespace

// One hidden window per UI thread receives the notifications of every socket of that thread.
struct SocketNotifier {
    HWND hwnd = nullptr;
    std::map<SOCKET, CAsyncSocket*> sockets;

    static SocketNotifier& ForThread() {
        thread_local SocketNotifier notifier;
        // The window is made on first use, so threads without sockets get none; a failed creation
        // leaves hwnd null and is tried again on the next call.
        if (!notifier.hwnd) notifier.CreateWindowForThread();
        return notifier;
    }

    void CreateWindowForThread() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &SocketNotifier::Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kNotifierClass;
        ::RegisterClassW(&wc);  // fails harmlessly when already registered
        // HWND_MESSAGE makes a message-only window: never shown, never sent broadcasts. Its user
        // data then holds this notifier, which is how Proc finds the map.
        hwnd = ::CreateWindowExW(0, kNotifierClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == kSocketNotify) {
            // The user data is still zero for messages that arrive during the window's own
            // creation.
            auto* self = reinterpret_cast<SocketNotifier*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            if (self) {
                auto it = self->sockets.find(static_cast<SOCKET>(wp));
                // A socket closed before its queued notice arrived is simply not found.
                if (it != self->sockets.end()) it->second->Dispatch(WSAGETSELECTEVENT(lp), WSAGETSELECTERROR(lp));
            }
            return 0;
        }
        return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
};

bool SocketsStartup() {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

CAsyncSocket::~CAsyncSocket() { Close(); }

bool CAsyncSocket::AsyncSelect(long events) {
    if (m_socket == INVALID_SOCKET) return false;
    SocketNotifier& n = SocketNotifier::ForThread();
    // The entry is made before selecting, so a notice posted at once finds its object; selecting
    // again just overwrites it.
    n.sockets[m_socket] = this;
    return ::WSAAsyncSelect(m_socket, n.hwnd, kSocketNotify, events) == 0;
}

bool CAsyncSocket::Create(UINT port, const std::wstring& address) {
    // A reused object first gives up the socket it already holds.
    Close();
    m_socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_socket == INVALID_SOCKET) return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<u_short>(port));
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    // An empty address keeps INADDR_ANY; otherwise each UTF-16 unit is narrowed to one char for
    // inet_addr.
    if (!address.empty()) {
        std::string a(address.begin(), address.end());
        sa.sin_addr.s_addr = ::inet_addr(a.c_str());
    }
    // With port 0 the system picks a free port, so exclusivity only matters for a fixed one.
    if (port) {
        BOOL exclusive = TRUE;  // a second listener on the same port must fail, not share it
        ::setsockopt(m_socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof(exclusive));
    }
    // WSAAsyncSelect also puts the socket into non-blocking mode, which Connect and Accept rely
    // on.
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || !AsyncSelect()) {
        // The error is saved first because Close makes socket calls that may replace it.
        int err = ::WSAGetLastError();
        Close();
        ::WSASetLastError(err);
        return false;
    }
    return true;
}

bool CAsyncSocket::Listen(int backlog) { return ::listen(m_socket, backlog) == 0; }

bool CAsyncSocket::Accept(CAsyncSocket& into) {
    SOCKET s = ::accept(m_socket, nullptr, nullptr);
    if (s == INVALID_SOCKET) return false;
    // Whatever socket `into` held is released before it takes the new one.
    into.Close();
    into.m_socket = s;
    // Selecting again records the accepted socket in this thread's map so its notices reach
    // `into`.
    return into.AsyncSelect();
}

bool CAsyncSocket::Connect(const std::wstring& address, UINT port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<u_short>(port));
    std::string a(address.begin(), address.end());
    sa.sin_addr.s_addr = ::inet_addr(a.c_str());
    if (sa.sin_addr.s_addr == INADDR_NONE) {
        ::WSASetLastError(WSAEINVAL);
        return false;
    }
    if (::connect(m_socket, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) == 0) return true;
    // On a non-blocking socket WSAEWOULDBLOCK means the connection is under way; FD_CONNECT later
    // brings OnConnect with the result.
    return ::WSAGetLastError() == WSAEWOULDBLOCK;
}

int CAsyncSocket::Send(const void* data, int len) {
    return ::send(m_socket, static_cast<const char*>(data), len, 0);
}

int CAsyncSocket::Receive(void* data, int len) {
    return ::recv(m_socket, static_cast<char*>(data), len, 0);
}

void CAsyncSocket::Close() {
    if (m_socket == INVALID_SOCKET) return;
    SocketNotifier& n = SocketNotifier::ForThread();
    ::WSAAsyncSelect(m_socket, n.hwnd, 0, 0);
    n.sockets.erase(m_socket);
    ::closesocket(m_socket);
    m_socket = INVALID_SOCKET;
}

// Events outside these five, FD_OOB among them, are ignored.
void CAsyncSocket::Dispatch(long event, int error) {
    switch (event) {
    case FD_ACCEPT: OnAccept(error); break;
    case FD_READ: OnReceive(error); break;
    case FD_WRITE: OnSend(error); break;
    case FD_CONNECT: OnConnect(error); break;
    case FD_CLOSE: OnClose(error); break;
    default: break;
    }
}

}  // namespace fw
