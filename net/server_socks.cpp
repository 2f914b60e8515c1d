/*
 * Turns connections on the transfer port into session sockets and session sockets' bytes into
 * controller events. An accepted socket is offered to the controller through a synchronous
 * WM_SOCKACCEPT, and the controller must take it during that call. Until the key is proven, each
 * read goes to the key exchange. Once the key is proven, reads are opened as records and the plain
 * bytes are gathered into command blocks. Each known command is sent to the controller as a
 * session event, in order, and each is handled before the next block is parsed.
 */
#include "net/server_socks.h"

#include <ws2tcpip.h>

#include "net/controller_window.h"
#include "net/local_ip_scan.h"
#include "net/server_control.h"
#include "net/session_messages.h"
#include "services/services.h"

using namespace proto;

namespace {
constexpr int kReadChunk = 65536 + 1024;

std::wstring PeerOf(SOCKET socket) {
    sockaddr_in peer{};
    int length = sizeof(peer);
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return L"?";
    const std::string dotted = DottedAddress(ntohl(peer.sin_addr.s_addr));
    return std::wstring(dotted.begin(), dotted.end());
}
}  // namespace

// The new socket sits in m_accepted only while SendMessage runs; if the owner does not move it out
// during that call, the reset below destroys it and so closes the connection.
void CFileListenSock::OnAccept(int /*error*/) {
    auto socket = std::make_unique<CFileServerSock>();
    socket->m_owner = m_owner;
    if (!Accept(*socket)) return;
    socket->AsyncSelect(kSessionEvents);
    // Read once after the accept and used only in log lines; it is "?" when getpeername fails.
    socket->peerAddress = PeerOf(socket->m_socket);
    m_accepted = std::move(socket);
    if (m_owner) m_owner->SendMessage(WM_SOCKACCEPT, 0, reinterpret_cast<LPARAM>(this));
    m_accepted.reset();  // not taken: closed
}

bool CFileServerSock::StartHandshake(const std::string& keyDigits) {
    m_handshake = std::make_unique<sc::Handshake>(sc::Role::Sender, keyDigits);
    return SendHandshakeOutput(m_socket, *m_handshake) == 0;
}

// heardFromPeer is set before any check, so even a failed exchange marks the peer as heard. The
// exchange's output is sent before the step is judged. A send failure reports an uncounted
// failure, while a finished exchange without proof reports a counted one.
void CFileServerSock::OnHandshakeBytes(const uint8_t* data, size_t n) {
    heardFromPeer = true;
    sc::Step step = m_handshake->Feed(data, n);
    if (SendHandshakeOutput(m_socket, *m_handshake) != 0) {
        WriteLog(L"server: key exchange with " + peerAddress + L" could not be answered");
        if (m_owner) m_owner->OnProofFailed(this, false);
        return;
    }
    if (step == sc::Step::NeedMore) return;
    if (step != sc::Step::Done) {
        failedProof = true;
        if (m_owner) m_owner->OnProofFailed(this, true);
        return;
    }
    // Both are taken before the handshake is freed. The leftover holds record bytes that came in
    // the same read as the end of the exchange. It goes through TakePlain only after OnPeerProven,
    // and only if the controller did not remove the socket meanwhile.
    m_channel = m_handshake->TakeChannel();
    std::vector<uint8_t> leftover = m_handshake->TakeLeftover();
    m_handshake.reset();
    if (!m_channel) {
        if (m_owner) m_owner->OnProofFailed(this, true);
        return;
    }
    if (m_owner) m_owner->OnPeerProven(this);
    if (!leftover.empty() && !removed) TakePlain(leftover.data(), leftover.size());
}

// One read may open into several blocks or part of one; the collector keeps a partial block across
// calls. The loop ends when the plain bytes are used up, when a block is still incomplete, or when
// a handler removed the socket.
void CFileServerSock::TakePlain(const uint8_t* data, size_t n) {
    m_plain.clear();
    if (m_channel->Feed(data, n, m_plain) == sc::Channel::Open::Broken) {
        WriteLog(L"server: a record from " + peerAddress + L" failed its check");
        if (m_owner) m_owner->OnChannelBroken(this);
        return;
    }
    const uint8_t* p = m_plain.data();
    size_t rest = m_plain.size();
    while (rest > 0 && !removed) {
        int used = m_collector.Add(p, static_cast<int>(rest));
        p += used;
        rest -= static_cast<size_t>(used);
        if (!m_collector.Complete()) break;
        CmdBlock block;
        bool ok = ParseCmdBlock(m_collector.Bytes(), block);
        m_collector.Reset();
        WriteLog(L"Server: GetDataHeaderInfo");
        // The collector is already reset, so the bytes after a malformed block start a new block.
        if (!ok) {
            WriteLog(L"Server: malformed block ignored");
            continue;
        }
        m_block = block;
        WriteLog(L"Gettin Header: " + block.command + L", " + block.name + L", " + std::to_wstring(block.size) + L", " +
                 std::to_wstring(block.param));
        // Maps command text to session event. m_block holds the block while the synchronous
        // SendMessage lets the controller handle it.
        static const struct {
            const wchar_t* command;
            int code;
        } kTable[] = {{kInit, kSrvInit}, {kCheck, kSrvCheck},           {kAccount, kSrvAccount}, {kScan, kSrvScan},
                      {kCopy, kSrvCopy}, {kFinishCopy, kSrvFinishCopy}, {kFinish, kSrvFinish}};
        bool known = false;
        for (const auto& entry : kTable)
            if (block.command == entry.command) {
                known = true;
                if (m_owner) m_owner->SendMessage(WM_NETCOMMAND, entry.code, reinterpret_cast<LPARAM>(this));
                break;
            }
        if (!known) WriteLog(L"Server: unknown command ignored: " + block.command);
    }
}

// Notifications are switched off during the read and its handlers, then re-armed only if the
// socket is still open and not removed. Bytes go to the channel once proven, else to the exchange;
// when neither is present, they are dropped.
void CFileServerSock::OnReceive(int /*error*/) {
    AsyncSelect(0);
    static uint8_t buffer[kReadChunk];  // the window thread's only
    int got = Receive(buffer, sizeof(buffer));
    if (got > 0) {
        if (m_channel) TakePlain(buffer, static_cast<size_t>(got));
        else if (m_handshake) OnHandshakeBytes(buffer, static_cast<size_t>(got));
    } else if (got == SOCKET_ERROR && GetLastError() != WSAEWOULDBLOCK) {
        // A hard read error ends the run only for a proven session, by posting to the main window.
        if (m_owner && m_channel) ::PostMessageW(m_owner->GetParent(), WM_ENDMIGRATION, kEndConnectionLost, 0);
    }
    if (!removed && m_socket != INVALID_SOCKET) AsyncSelect(kSessionEvents);
}

// Passes this socket as the sub-code, so the controller knows which connection closed.
void CFileServerSock::OnClose(int error) {
    WriteLog(L"Request: Client Socket OnClose " + std::to_wstring(error));
    if (m_owner) m_owner->SendMessage(WM_ENDMIGRATION, kEndSocketClosed, reinterpret_cast<LPARAM>(this));
}
