/*
 * Finds a sending PC on the local network using TCP connection attempts alone. FindLocalInterface
 * picks the own address and mask, and CandidatesFor turns them into fourth-octet neighbours
 * ordered by distance. ScanSubnet walks that list in batches and hands each batch to one of two
 * probers. ProbeBatch opens every candidate and port on one shared event and lets BatchWinner pick
 * the nearest answer; when batchSize is 1, ProbeHost tries one address's ports in groups of 20
 * instead. Answers land in foundAddresses and foundPorts through OnHostFound, stopFlag is read
 * between steps, and searching counts the running ScanSubnet calls.
 */
#include "net/local_ip_scan.h"

#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Reads "%u.%u.%u.%u"; false when fewer than four numbers are there.
bool ReadFourNumbers(const std::string& text, uint32_t& value) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // sscanf returns how many numbers it matched; each number is cut to its low eight bits, so the
    // result always packs four octets with the first one highest.
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) < 4) return false;
    value = ((a & 0xFF) << 24) | ((b & 0xFF) << 16) | ((c & 0xFF) << 8) | (d & 0xFF);
    return true;
}

// Takes the address in host byte order and converts both it and the port to network byte order for
// connect.
sockaddr_in SocketAddress(uint32_t address, int port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<u_short>(port));
    to.sin_addr.s_addr = htonl(address);
    return to;
}

void CloseProbe(SOCKET s) {
    ::shutdown(s, SD_BOTH);
    ::closesocket(s);
}

// Starts a non-blocking connection attempt whose progress signals the event. Returns the
// socket, or INVALID_SOCKET with attachFailed set when the event could not be attached, or
// with nothing set when the attempt failed at once.
SOCKET StartProbe(uint32_t address, int port, WSAEVENT event, bool& attachFailed) {
    attachFailed = false;
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return INVALID_SOCKET;
    // Attaching the event also makes the socket non-blocking, which is why connect below normally
    // reports WSAEWOULDBLOCK; the event fires on FD_CONNECT or FD_WRITE.
    if (::WSAEventSelect(s, event, FD_CONNECT | FD_WRITE) == SOCKET_ERROR) {
        ::closesocket(s);
        attachFailed = true;
        return INVALID_SOCKET;
    }
    sockaddr_in to = SocketAddress(address, port);
    if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == SOCKET_ERROR) {
        int error = ::WSAGetLastError();
        // WSAEWOULDBLOCK means the attempt is under way; any other error ends this probe at once,
        // and the caller records it as Failed.
        if (error != WSAEWOULDBLOCK) {
            ::closesocket(s);
            return INVALID_SOCKET;
        }
    }
    return s;
}

// What the connection attempt of a probe socket has come to so far.
ProbeState PollProbe(SOCKET s) {
    WSANETWORKEVENTS events{};
    // WSAEnumNetworkEvents clears the events recorded for this socket, so each completion is seen
    // once; no event handle is passed, so resetting the shared event is left to the callers.
    if (::WSAEnumNetworkEvents(s, nullptr, &events) == SOCKET_ERROR) return ProbeState::Failed;
    if (events.lNetworkEvents & FD_CONNECT)
        return events.iErrorCode[FD_CONNECT_BIT] == 0 ? ProbeState::Answered : ProbeState::Failed;
    // Without FD_CONNECT, an FD_WRITE means the connection was made, and SO_ERROR confirms that no
    // error is pending.
    if (events.lNetworkEvents & FD_WRITE) {
        int error = 0;
        int size = sizeof(error);
        ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
        return error == 0 ? ProbeState::Answered : ProbeState::Failed;
    }
    return ProbeState::Pending;
}

}  // namespace

bool IsValidMaskText(const std::string& mask) {
    if (mask.empty()) return false;
    int dots = 0;
    unsigned part = 0;
    uint32_t value = 0;
    int parts = 0;
    // The loop runs one step past the end and treats the end as a dot, so the last part is closed
    // like the others without counting that dot; an empty part reads as 0, as in "255..0".
    for (size_t i = 0; i <= mask.size(); ++i) {
        char c = i < mask.size() ? mask[i] : '.';
        if (c == '.') {
            if (i < mask.size() && ++dots > 3) return false;
            if (part > 255) return false;
            value = (value << 8) | part;
            ++parts;
            part = 0;
        } else if (c >= '0' && c <= '9') {
            part = part * 10 + static_cast<unsigned>(c - '0');
            if (part > 255) return false;
        } else {
            return false;  // white space, signs, letters
        }
    }
    // For example "255.255.0" has three parts, 0x00FFFF00, and one shift makes it 0xFFFF0000.
    for (; parts < 4; ++parts) value <<= 8;  // missing parts read as zero
    // A run of ones followed by zeros: the inverted value plus one is a power of two (or zero).
    uint32_t hostBits = ~value;
    return (hostBits & (hostBits + 1)) == 0;
}

std::string DottedAddress(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof(text), "%d.%d.%d.%d", static_cast<int>(address >> 24), static_cast<int>((address >> 16) & 0xFF),
                  static_cast<int>((address >> 8) & 0xFF), static_cast<int>(address & 0xFF));
    return text;
}

SubnetCandidates CandidatesFor(const std::string& ownAddress, const std::string& ownMask) {
    SubnetCandidates result;
    if (!IsValidMaskText(ownMask)) {
        result.status = kScanBadMask;
        return result;
    }
    uint32_t mask = 0, own = 0;
    if (!ReadFourNumbers(ownMask, mask) || !ReadFourNumbers(ownAddress, own)) {
        result.status = kScanBadNumbers;
        return result;
    }
    // Only the fourth octet varies, within the own subnet's part of it. Every candidate of
    // that range lies in the own subnet, so each is probed (a host part of a longer mask has
    // bits outside the mask octet by nature: testing for them would leave only the network
    // address of such a subnet).
    const int m = static_cast<int>(mask & 0xFF);
    const int o = static_cast<int>(own & 0xFF);
    // low is the own subnet's first fourth octet and high its last. Mask octet 192 and own octet
    // 70 give low 64 and high 127, and the loop yields 69, 71, 68, 72 … 64, 76, then 77 up to 127.
    // Mask octet 0 covers the whole range 0 to 255.
    const int low = o & m;
    const int high = low - m + 255;
    const uint32_t base = own & 0xFFFFFF00u;
    // k starts at 1, so the own address is never a candidate; each step adds the address below
    // before the one above, and once one side runs out only the other goes on.
    for (int k = 1; k <= high - low; ++k) {
        if (o - k >= low) result.addresses.push_back(base | static_cast<uint32_t>(o - k));
        if (o + k <= high) result.addresses.push_back(base | static_cast<uint32_t>(o + k));
    }
    return result;
}

// For [Failed, Pending, Answered] the result is -1 while waiting, since the nearer pending one may
// still answer, and 2 once waitIsOver. For [Answered, Pending] it is 0 at once.
int BatchWinner(const std::vector<ProbeState>& states, bool waitIsOver) {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i] == ProbeState::Answered) return static_cast<int>(i);
        if (states[i] == ProbeState::Pending && !waitIsOver) return -1;  // an earlier one may still answer
    }
    return -1;
}

int LocalIPScan::FindLocalInterface() {
    ULONG size = 0;
    ::GetIpAddrTable(nullptr, &size, TRUE);
    std::unique_ptr<BYTE[]> buffer(new BYTE[size ? size : sizeof(MIB_IPADDRTABLE)]);
    auto* table = reinterpret_cast<MIB_IPADDRTABLE*>(buffer.get());
    if (size == 0 || ::GetIpAddrTable(table, &size, TRUE) != NO_ERROR) return kScanNoInterface;
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_IPADDRROW& row = table->table[i];
        uint32_t address = ntohl(row.dwAddr);
        if (address == 0x7F000001u) continue;
        MIB_IFROW entry{};
        entry.dwIndex = row.dwIndex;
        if (::GetIfEntry(&entry) != NO_ERROR) continue;
        if (entry.dwType != IF_TYPE_ETHERNET_CSMACD && entry.dwType != IF_TYPE_IEEE80211) continue;
        ownAddress = DottedAddress(address);
        ownMask = DottedAddress(ntohl(row.dwMask));
        return kScanFinished;
    }
    return kScanNoInterface;
}

int LocalIPScan::ScanSubnet() {
    // Running counts this call in searching for its whole scope, including every early return.
    struct Running {
        std::atomic<int>& count;
        explicit Running(std::atomic<int>& c) : count(c) { ++count; }
        ~Running() { --count; }
    } running(searching);
    // A stop asked for before this call is cleared here.
    stopFlag = 0;
    SubnetCandidates candidates = CandidatesFor(ownAddress, ownMask);
    // The return value is kScanFinished whether or not any host answered; the answers are in
    // foundAddresses.
    if (candidates.status != kScanFinished) return status = candidates.status;
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 0), &data) != 0) return status = kScanNoSockets;
    WSAEVENT event = ::WSACreateEvent();
    // A batchSize of 0 counts as 1. With 254 candidates and the default 256, all of them go into
    // one batch.
    const size_t step = batchSize ? batchSize : 1;
    for (size_t first = 0; first < candidates.addresses.size() && stopFlag == 0; first += step) {
        std::vector<uint32_t> batch(candidates.addresses.begin() + static_cast<ptrdiff_t>(first),
                                    candidates.addresses.begin() +
                                        static_cast<ptrdiff_t>(std::min(first + step, candidates.addresses.size())));
        for (uint32_t address : batch) ::OutputDebugStringA((DottedAddress(address) + "\n").c_str());
        // One address per wait is the plain search; a batch shares one wait among many.
        int probed = step == 1 ? ProbeHost(DottedAddress(batch.front()), event) : ProbeBatch(batch, event);
        // kScanFinished from a probe means a host answered, which ends the search; any other
        // result moves on to the next batch.
        if (probed == kScanFinished) break;
    }
    ::WSACloseEvent(event);
    ::WSACleanup();
    return status = kScanFinished;
}

int LocalIPScan::ProbeBatch(const std::vector<uint32_t>& candidates, WSAEVENT event) {
    if (stopFlag != 0) return kScanNoAnswer;
    struct Probe {
        uint32_t address;
        int port;
        SOCKET socket;
    };
    std::vector<Probe> probes;
    std::vector<ProbeState> states;
    int result = kScanNoAnswer;
    auto pollPending = [&] {
        for (size_t i = 0; i < probes.size(); ++i)
            if (states[i] == ProbeState::Pending) states[i] = PollProbe(probes[i].socket);
    };
    // The probes' time is measured as a difference of 32-bit counts, right across a wrap.
    const DWORD started = ::GetTickCount();
    // probeTimeout is in microseconds, so the default 1000000 allows 1000 ms for the whole batch,
    // counted from before the first socket opens.
    const DWORD allowed = static_cast<DWORD>(probeTimeout / 1000);
    int winner = -1;
    // Opening hundreds of sockets takes a while; a near PC that has answered meanwhile ends
    // the batch before the far candidates are even tried.
    constexpr size_t kOpenGroup = 16;
    for (size_t c = 0; c < candidates.size() && result == kScanNoAnswer && winner < 0; ++c) {
        for (int port = firstPort; port <= lastPort; ++port) {
            bool attachFailed = false;
            SOCKET s = StartProbe(candidates[c], port, event, attachFailed);
            // A failed attach stops opening further candidates, but this candidate's remaining
            // ports are still tried and no wait follows. Every opened socket is still closed
            // below.
            if (attachFailed) result = kScanEventFailed;
            probes.push_back({candidates[c], port, s});
            states.push_back(s == INVALID_SOCKET ? ProbeState::Failed : ProbeState::Pending);
        }
        // Every 16th candidate the event is checked without waiting. A signal means some probe
        // progressed, so all pending probes are polled, and a decided winner ends the opening
        // early.
        if ((c + 1) % kOpenGroup == 0 && ::WSAWaitForMultipleEvents(1, &event, FALSE, 0, FALSE) == WSA_WAIT_EVENT_0) {
            ::WSAResetEvent(event);
            pollPending();
            winner = BatchWinner(states, false);
        }
    }
    if (result == kScanNoAnswer && winner < 0) {
        for (;;) {
            winner = BatchWinner(states, false);
            if (winner >= 0 || stopFlag != 0) break;
            bool anyPending = false;
            for (ProbeState s : states) anyPending |= s == ProbeState::Pending;
            if (!anyPending) break;
            DWORD elapsed = ::GetTickCount() - started;
            // Once the time is up, waitIsOver lets an answer behind a still-pending nearer
            // candidate win.
            if (elapsed >= allowed) {
                winner = BatchWinner(states, true);
                break;
            }
            // Waits only for the time left and returns on any probe's progress; the event is reset
            // before polling, so a signal arriving during the poll is not lost.
            DWORD waited = ::WSAWaitForMultipleEvents(1, &event, FALSE, allowed - elapsed, FALSE);
            if (waited == WSA_WAIT_FAILED) {
                result = kScanWaitFailed;
                break;
            }
            ::WSAResetEvent(event);
            pollPending();
        }
    }
    for (const Probe& p : probes)
        if (p.socket != INVALID_SOCKET) CloseProbe(p.socket);
    // A stop that came during the batch discards its winner.
    if (result == kScanNoAnswer && winner >= 0 && stopFlag == 0) {
        OnHostFound(DottedAddress(probes[static_cast<size_t>(winner)].address), probes[static_cast<size_t>(winner)].port);
        return kScanFinished;
    }
    return result;
}

int LocalIPScan::ProbeHost(const std::string& address, WSAEVENT event) {
    uint32_t value = 0;
    if (!ReadFourNumbers(address, value)) return kScanNoAnswer;
    constexpr int kSlots = 20;
    struct Slot {
        SOCKET socket = INVALID_SOCKET;
        int port = 0;
    } slots[kSlots];
    bool answered = false;
    int port = firstPort;
    // Up to 20 ports are tried at once. Each round fills free slots with the next ports, waits
    // once for the probe time or the first signal, then polls and closes every open slot whether
    // or not it answered. With firstPort equal to lastPort, that is one socket and one wait.
    for (;;) {
        bool busy = false;
        for (const Slot& slot : slots) busy |= slot.socket != INVALID_SOCKET;
        if ((!busy && port > lastPort) || stopFlag != 0) break;
        for (Slot& slot : slots) {
            if (slot.socket != INVALID_SOCKET || port > lastPort) continue;
            bool attachFailed = false;
            slot.socket = StartProbe(value, port, event, attachFailed);
            slot.port = port++;
            if (attachFailed) {
                for (Slot& other : slots)
                    if (other.socket != INVALID_SOCKET) CloseProbe(other.socket);
                return kScanEventFailed;
            }
        }
        DWORD waited = ::WSAWaitForMultipleEvents(1, &event, FALSE, static_cast<DWORD>(probeTimeout / 1000), FALSE);
        if (waited == WSA_WAIT_FAILED) {
            for (Slot& other : slots)
                if (other.socket != INVALID_SOCKET) CloseProbe(other.socket);
            return kScanWaitFailed;
        }
        ::WSAResetEvent(event);
        for (Slot& slot : slots) {
            if (slot.socket == INVALID_SOCKET) continue;
            // A slot still connecting after the wait counts as no answer. Every answering port of
            // a round is reported, and the rounds go on to the last port.
            if (PollProbe(slot.socket) == ProbeState::Answered) {
                OnHostFound(address, slot.port);
                answered = true;
            }
            CloseProbe(slot.socket);
            slot.socket = INVALID_SOCKET;
        }
    }
    return answered ? kScanFinished : kScanNoAnswer;
}

void LocalIPScan::OnHostFound(const std::string& address, int port) {
    // foundAddresses and foundPorts grow together, with the port written as decimal text.
    foundAddresses.push_back(address);
    char text[16];
    std::snprintf(text, sizeof(text), "%d", port);
    foundPorts.push_back(text);
}
