// The sending PC's sockets: the listening socket on the transfer port and the session socket
// of an accepted connection, which collects the receiving PC's blocks.
#pragma once
#include <memory>

#include "framework/async_socket.h"
#include "net/protocol.h"

class CServerControl;
class CFileServerSock;

class CFileListenSock : public fw::CAsyncSocket {
public:
    CServerControl* m_owner = nullptr;
    // The latest accepted connection, until the owner takes it.
    std::unique_ptr<CFileServerSock> m_accepted;

protected:
    void OnAccept(int error) override;
};

class CFileServerSock : public fw::CAsyncSocket {
public:
    CServerControl* m_owner = nullptr;
    proto::CmdBlock m_block;  // the last block received
    bool removed = false;     // shut down by the controller: no more notifications

protected:
    void OnReceive(int error) override;
    void OnClose(int error) override;

private:
    proto::BlockCollector m_collector;
};

// Notifications of a session socket: read, connect and close. Nothing here waits for
// writability (the send threads wait for their own calls), and a write notice after every
// piece of a transfer would only keep the message queue busy.
constexpr long kSessionEvents = FD_READ | FD_CONNECT | FD_CLOSE;
