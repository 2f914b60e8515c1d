// Time from connect to the first protected block: a listening "old PC" thread and a
// connecting "new PC" over loopback, the key exchange, then one 256-byte block sealed and
// opened. The baseline is the same connect and block in clear. The two kinds alternate.
//   handshake_bench [rounds]   prints "secure MEDIAN_MS plain MEDIAN_MS"
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/support/secure_blocking.h"

namespace {

// Passed to RunHandshake by both the listening and the connecting side of every secure round.
const char kKey[] = "482915";

// Milliseconds from the performance counter, with the frequency read once on the first call. Only
// differences matter: at 10,000,000 ticks per second, counters of 25,000,000 and 25,020,000 give
// 2500 and 2502, so 2 ms.
double Now() {
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(freq.QuadPart);
}

// Reads and discards exactly n bytes, at most 256 per recv, and gives false on a close or error
// before n bytes arrive. With n of 256 and a first recv of 100, the next read asks for 156.
bool ReceivePlain(SOCKET s, size_t n) {
    char buf[256];
    size_t got = 0;
    while (got < n) {
        int r = ::recv(s, buf, static_cast<int>(std::min(sizeof buf, n - got)), 0);
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

// One round; returns milliseconds from connect() to the block in hand, or a negative value.
double Round(SOCKET listener, const sockaddr_in& addr, bool secure) {
    // Bytes 0 to 255, so the secure receiver can compare what it opened with exactly what was
    // sealed.
    std::vector<uint8_t> block(256);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i);
    bool serverOk = false;
    std::thread server([&] {
        SOCKET c = ::accept(listener, nullptr, nullptr);
        if (c == INVALID_SOCKET) return;
        BOOL one = TRUE;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
        if (secure) {
            sc_test::SecureLink link;
            serverOk = sc_test::RunHandshake(c, sc::Role::Sender, kKey, link) == sc::Step::Done &&
                       link.Send(block.data(), block.size());
        } else {
            serverOk = sc_test::SendAll(c, block);
        }
        ::shutdown(c, SD_SEND);
        // After shutting down its sending side, the server reads until the client closes, so it
        // does not close while the client is still receiving.
        char drain[64];
        while (::recv(c, drain, sizeof drain, 0) > 0) {}
        ::closesocket(c);
    });
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    BOOL one = TRUE;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    // The clock runs from just before connect to after the block is checked, so the secure time
    // includes the handshake. Closing and joining fall outside it.
    const double start = Now();
    bool ok = ::connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    if (ok && secure) {
        sc_test::SecureLink link;
        std::vector<uint8_t> got;
        ok = sc_test::RunHandshake(s, sc::Role::Receiver, kKey, link) == sc::Step::Done && link.Receive(256, got) &&
             got == block;
    } else if (ok) {
        ok = ReceivePlain(s, 256);
    }
    const double ms = Now() - start;
    ::closesocket(s);
    server.join();
    // A failure on either side gives -1, which main treats as a failed round. serverOk is read
    // only after join.
    return ok && serverOk ? ms : -1;
}

// Sorts a copy and takes the element at size/2, the upper middle for an even count: 4 values give
// index 2. An empty list gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // 51 rounds by default. A zero, negative or non-numeric argument becomes 1.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 51;
    WSADATA wsa;
    if (::WSAStartup(MAKEWORD(2, 2), &wsa) != 0 || !sc::Init()) {
        std::printf("cannot start: sockets or the crypto library\n");
        return 1;
    }
    SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port. getsockname then writes that port back into addr,
    // which every round connects to.
    addr.sin_port = 0;
    int len = sizeof addr;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        std::printf("cannot listen on loopback\n");
        return 1;
    }
    Round(listener, addr, true);  // warm-up: threads, caches, the library's first use
    Round(listener, addr, false);
    std::vector<double> secure, plain;
    for (int i = 0; i < rounds; ++i) {
        double a = Round(listener, addr, true), b = Round(listener, addr, false);
        if (a < 0 || b < 0) {
            std::printf("round %d failed\n", i);
            return 1;
        }
        secure.push_back(a);
        plain.push_back(b);
    }
    std::printf("secure %.3f plain %.3f\n", Median(secure), Median(plain));
    return 0;
}
