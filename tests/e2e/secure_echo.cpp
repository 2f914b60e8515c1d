// One side of the secure channel for the interoperation test with the Python peer
// (tests/e2e/secure_peer.py): it pairs with the key and sends back, sealed, every byte it
// opens, until the peer closes.
//   secure_echo listen PORT KEY         the old PC's side: accept one connection on loopback
//   secure_echo connect HOST PORT KEY   the new PC's side
// Exit code: 0 the peer closed after a clean session, 3 wrong key, 4 malformed handshake or no
// connection, 5 a record was refused or cut short.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/secure_blocking.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::printf("usage: secure_echo listen PORT KEY | connect HOST PORT KEY\n");
        return 2;
    }
    WSADATA wsa;
    if (::WSAStartup(MAKEWORD(2, 2), &wsa) != 0 || !sc::Init()) return 4;
    const bool listen = std::string(argv[1]) == "listen";
    std::string typed = listen ? argv[3] : (argc > 4 ? argv[4] : "");
    std::string digits;
    if (!sc::ParseTransferKey(std::wstring(typed.begin(), typed.end()), digits)) {
        std::printf("not a transfer key\n");
        return 2;
    }
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    SOCKET s = INVALID_SOCKET;
    if (listen) {
        SOCKET l = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<u_short>(std::atoi(argv[2])));
        BOOL one = TRUE;
        ::setsockopt(l, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&one), sizeof one);
        if (::bind(l, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(l, 1) != 0) return 4;
        std::printf("listening\n");
        std::fflush(stdout);
        s = ::accept(l, nullptr, nullptr);
        ::closesocket(l);
    } else {
        s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        addr.sin_addr.s_addr = ::inet_addr(argv[2]);
        addr.sin_port = htons(static_cast<u_short>(std::atoi(argv[3])));
        if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return 4;
    }
    if (s == INVALID_SOCKET) return 4;
    sc_test::SecureLink link;
    const sc::Step step = sc_test::RunHandshake(s, listen ? sc::Role::Sender : sc::Role::Receiver, digits, link);
    if (step != sc::Step::Done) {
        std::printf("handshake: %s\n", step == sc::Step::WrongKey ? "wrong key" : "malformed");
        ::closesocket(s);
        return step == sc::Step::WrongKey ? 3 : 4;
    }
    std::printf("paired\n");
    std::fflush(stdout);
    char buf[65536];
    size_t echoed = 0;
    for (;;) {
        if (!link.plain.empty()) {
            echoed += link.plain.size();
            if (!link.Send(link.plain.data(), link.plain.size())) break;
            link.plain.clear();
        }
        int r = ::recv(s, buf, sizeof buf, 0);
        if (r <= 0) break;
        if (link.channel->Feed(reinterpret_cast<uint8_t*>(buf), static_cast<size_t>(r), link.plain) !=
            sc::Channel::Open::Ok) {
            std::printf("a record was refused after %u bytes\n", static_cast<unsigned>(echoed));
            ::closesocket(s);
            return 5;
        }
    }
    const bool cut = link.channel->Pending();
    std::printf("echoed %u bytes%s\n", static_cast<unsigned>(echoed), cut ? ", the last record cut short" : "");
    ::closesocket(s);
    return cut ? 5 : 0;
}
