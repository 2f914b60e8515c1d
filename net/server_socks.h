// The sending PC's sockets: the listening socket on the transfer port and the session socket
// of an accepted connection. A session socket first runs the key exchange; only a peer that
// proved the transfer key gets a channel, and only blocks opened from that channel reach the
// controller.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/async_socket.h"
#include "net/protocol.h"
#include "net/secure_channel.h"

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
    std::wstring peerAddress;  // the other end, for the log

    // Starts the key exchange with the key shown on this PC; false when the first message
    // could not be sent.
    bool StartHandshake(const std::string& keyDigits);
    // The key was proven and records flow (the send thread seals with it).
    sc::Channel* ChannelOf() const { return m_channel.get(); }
    // The peer sent any byte of the exchange (a search probe sends none).
    bool heardFromPeer = false;
    // The key exchange ended without proof (a wrong key, or not our exchange at all).
    bool failedProof = false;

protected:
    void OnReceive(int error) override;
    void OnClose(int error) override;

private:
    void TakePlain(const uint8_t* data, size_t n);
    void OnHandshakeBytes(const uint8_t* data, size_t n);

    proto::BlockCollector m_collector;
    std::unique_ptr<sc::Handshake> m_handshake;
    std::unique_ptr<sc::Channel> m_channel;
    std::vector<uint8_t> m_plain;
};

// Notifications of a session socket: read, connect and close. Nothing here waits for
// writability (the send threads wait for their own calls), and a write notice after every
// piece of a transfer would only keep the message queue busy.
constexpr long kSessionEvents = FD_READ | FD_CONNECT | FD_CLOSE;
