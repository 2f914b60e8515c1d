// The secure channel over a blocking Winsock socket, for the test and benchmark programs that
// stand in for one PC (the wizard drives the same handshake and records from its asynchronous
// sockets). Header only.
#pragma once
#include <winsock2.h>

#include <memory>
#include <vector>

#include "net/secure_channel.h"

namespace sc_test {

inline bool SendAll(SOCKET s, const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        int n = ::send(s, reinterpret_cast<const char*>(bytes.data() + at), static_cast<int>(bytes.size() - at), 0);
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

// A paired channel over a connected socket, and what it has opened but not yet handed out.
struct SecureLink {
    SOCKET sock = INVALID_SOCKET;
    std::unique_ptr<sc::Channel> channel;
    std::vector<uint8_t> plain;

    bool Send(const uint8_t* data, size_t n) {
        std::vector<uint8_t> out;
        channel->Seal(data, n, out);
        return SendAll(sock, out);
    }
    // Reads until n plain bytes are there; false where the connection ends or the channel breaks.
    bool Receive(size_t n, std::vector<uint8_t>& got) {
        char buf[65536];
        while (plain.size() < n) {
            int r = ::recv(sock, buf, sizeof buf, 0);
            if (r <= 0) return false;
            if (channel->Feed(reinterpret_cast<uint8_t*>(buf), static_cast<size_t>(r), plain) != sc::Channel::Open::Ok)
                return false;
        }
        got.assign(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(n));
        plain.erase(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(n));
        return true;
    }
};

// Runs the handshake on a connected socket. On Done, link holds the channel (with the bytes
// that came after the handshake already fed to it).
inline sc::Step RunHandshake(SOCKET s, sc::Role role, const std::string& digits, SecureLink& link) {
    sc::Handshake h(role, digits);
    sc::Step step = sc::Step::NeedMore;
    char buf[4096];
    for (;;) {
        if (!SendAll(s, h.TakeOutput())) return sc::Step::Malformed;
        if (step != sc::Step::NeedMore) break;
        int r = ::recv(s, buf, sizeof buf, 0);
        if (r <= 0) return sc::Step::Malformed;  // closed inside the handshake
        step = h.Feed(reinterpret_cast<uint8_t*>(buf), static_cast<size_t>(r));
    }
    if (step != sc::Step::Done) return step;
    link.sock = s;
    link.channel = h.TakeChannel();
    auto left = h.TakeLeftover();
    if (link.channel->Feed(left.data(), left.size(), link.plain) != sc::Channel::Open::Ok) return sc::Step::Malformed;
    return step;
}

}  // namespace sc_test
