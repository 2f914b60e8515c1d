#include "net/controller_window.h"

#include <string>

#include "net/secure_channel.h"

namespace {
// What the drain on close reads at most: what a peer had sent before the close, not what it
// keeps sending afterwards.
constexpr int kDrainBound = 256 * 1024;
constexpr DWORD kRoomPollMs = 500;
// The longest a key-exchange message may wait for room on the window thread.
constexpr DWORD kHandshakeSendLimitMs = 5000;
}  // namespace

bool CreateHiddenChild(fw::CWnd& window, HWND parent, UINT id) {
    RECT empty{0, 0, 0, 0};
    return window.CreateEx(0, L"", WS_CHILD, empty, parent, id);
}

void ShutdownAndDrain(SOCKET socket) {
    if (socket == INVALID_SOCKET) return;
    ::shutdown(socket, SD_SEND);
    u_long pending = 0;
    char drain[4096];
    int total = 0;
    while (total < kDrainBound && ::ioctlsocket(socket, FIONREAD, &pending) == 0 && pending > 0) {
        int got = ::recv(socket, drain, sizeof(drain), 0);
        if (got <= 0) break;
        total += got;
    }
}

int SendAllBytes(SOCKET socket, const uint8_t* data, size_t n, volatile LONG* cancel, DWORD waitLimitMs) {
    DWORD waited = 0;
    while (n > 0) {
        if (cancel && *cancel) return WSAECONNABORTED;
        int chunk = n > 0x100000 ? 0x100000 : static_cast<int>(n);
        int sent = ::send(socket, reinterpret_cast<const char*>(data), chunk, 0);
        if (sent > 0) {
            data += sent;
            n -= static_cast<size_t>(sent);
            waited = 0;
            continue;
        }
        int error = ::WSAGetLastError();
        if (sent == 0 || error != WSAEWOULDBLOCK) return sent == 0 ? WSAECONNRESET : error;
        // No room: wait until the socket can take more (the socket is asynchronous).
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(socket, &writable);
        timeval timeout{0, static_cast<long>(kRoomPollMs) * 1000};
        int ready = ::select(0, nullptr, &writable, nullptr, &timeout);
        if (ready == SOCKET_ERROR) return ::WSAGetLastError();
        if (ready == 0) {
            waited += kRoomPollMs;
            if (waitLimitMs && waited >= waitLimitMs) return WSAETIMEDOUT;
        }
    }
    return 0;
}

int SendHandshakeOutput(SOCKET socket, sc::Handshake& handshake) {
    std::vector<uint8_t> out = handshake.TakeOutput();
    return out.empty() ? 0 : SendAllBytes(socket, out.data(), out.size(), nullptr, kHandshakeSendLimitMs);
}

int SendRecord(SOCKET socket, sc::Channel& channel, const uint8_t* data, size_t n, std::vector<uint8_t>& scratch,
               volatile LONG* cancel) {
    scratch.clear();
    channel.Seal(data, n, scratch);
    return SendAllBytes(socket, scratch.data(), scratch.size(), cancel);
}
