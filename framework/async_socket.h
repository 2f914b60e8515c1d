// An asynchronous TCP socket whose accept, receive, connect and close events arrive as
// virtual calls on the user-interface thread (WSAAsyncSelect on one hidden window).
#pragma once
#include <winsock2.h>
#include <windows.h>
#include <string>

namespace fw {

// Starts Windows Sockets 2.2 for the process; false on failure.
bool SocketsStartup();

class CAsyncSocket {
public:
    CAsyncSocket() = default;
    virtual ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    SOCKET m_socket = INVALID_SOCKET;

    // Creates a TCP socket bound to port (0: any) on address (empty: any) and selects events.
    bool Create(UINT port = 0, const std::wstring& address = L"");
    bool Listen(int backlog = 5);
    // Takes an incoming connection into `into` (a fresh object) and selects its events.
    bool Accept(CAsyncSocket& into);
    // Starts connecting to a dotted IPv4 address; OnConnect reports the result. True when the
    // connection is under way or already made.
    bool Connect(const std::wstring& address, UINT port);
    int Send(const void* data, int len);
    int Receive(void* data, int len);
    void Close();
    // The last error of this thread's socket calls.
    static int GetLastError() { return ::WSAGetLastError(); }

    // Re-selects the events to report (FD_ flags).
    bool AsyncSelect(long events = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE);

protected:
    virtual void OnAccept(int /*error*/) {}
    virtual void OnReceive(int /*error*/) {}
    virtual void OnSend(int /*error*/) {}
    virtual void OnConnect(int /*error*/) {}
    virtual void OnClose(int /*error*/) {}

private:
    friend struct SocketNotifier;
    void Dispatch(long event, int error);
};

}  // namespace fw
