#include <gtest/gtest.h>

#include "net/local_ip_scan.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> Dotted(const std::vector<uint32_t>& addresses) {
    std::vector<std::string> out;
    for (uint32_t a : addresses) out.push_back(DottedAddress(a));
    return out;
}

TEST(LocalIPScan, CandidateOrderAndRange) {
    const struct {
        const char* address;
        const char* mask;
        size_t count;
        std::vector<std::string> first;  // the first candidates, in order
        std::string last;
    } cases[] = {
        // Nearest first; the own address is never a candidate.
        {"10.0.0.1", "255.255.255.0", 255, {"10.0.0.0", "10.0.0.2", "10.0.0.3", "10.0.0.4"}, "10.0.0.255"},
        {"192.168.1.20", "255.255.255.0", 255, {"192.168.1.19", "192.168.1.21", "192.168.1.18", "192.168.1.22"},
         "192.168.1.255"},
        // Near the top: after .253 and .255 only lower candidates remain.
        {"10.0.0.254", "255.255.255.0", 255, {"10.0.0.253", "10.0.0.255", "10.0.0.252", "10.0.0.251"}, "10.0.0.0"},
        // A /16: only the fourth octet varies, the third stays.
        {"172.16.5.9", "255.255.0.0", 255, {"172.16.5.8", "172.16.5.10", "172.16.5.7"}, "172.16.5.255"},
        // A /25 with .200: the range is .128 to .255, and every host of it is probed.
        {"10.1.2.200", "255.255.255.128", 127, {"10.1.2.199", "10.1.2.201", "10.1.2.198"}, "10.1.2.128"},
        // A /30: the other three addresses of the block.
        {"10.9.9.5", "255.255.255.252", 3, {"10.9.9.4", "10.9.9.6", "10.9.9.7"}, "10.9.9.7"},
        {"10.9.9.5", "255.255.255.255", 0, {}, ""},
    };
    for (const auto& c : cases) {
        SubnetCandidates got = CandidatesFor(c.address, c.mask);
        ASSERT_EQ(got.status, kScanFinished) << c.address << "/" << c.mask;
        std::vector<std::string> dotted = Dotted(got.addresses);
        EXPECT_EQ(dotted.size(), c.count) << c.address << "/" << c.mask;
        for (size_t i = 0; i < c.first.size() && i < dotted.size(); ++i)
            EXPECT_EQ(dotted[i], c.first[i]) << c.address << "/" << c.mask << " #" << i;
        if (!c.last.empty() && !dotted.empty()) {
            EXPECT_EQ(dotted.back(), c.last) << c.address << "/" << c.mask;
        }
        for (const std::string& d : dotted) EXPECT_NE(d, c.address);
    }
}

TEST(LocalIPScan, MalformedMasksAndAddresses) {
    const struct {
        const char* address;
        const char* mask;
        int status;
    } cases[] = {
        {"10.0.0.1", "255.255.255.0 ", kScanBadMask},  // trailing blank
        {"10.0.0.1", " 255.255.255.0", kScanBadMask},
        {"10.0.0.1", "255.0.255.0", kScanBadMask},  // not contiguous
        {"10.0.0.1", "255.255.255.1", kScanBadMask},
        {"10.0.0.1", "256.255.255.0", kScanBadMask},
        {"10.0.0.1", "255.255.255.0.0", kScanBadMask},  // four dots
        {"10.0.0.1", "255.255.-1.0", kScanBadMask},
        {"10.0.0.1", "", kScanBadMask},
        {"10.0.0.1", "99999999999999999999", kScanBadMask},
        {"10.0.0.1", "255.255", kScanBadNumbers},  // a valid prefix, but not four numbers
        {"10.0.0.1", "255.255..0", kScanBadNumbers},
        {"10.0.0", "255.255.255.0", kScanBadNumbers},
        {"", "255.255.255.0", kScanBadNumbers},
        {"a.b.c.d", "255.255.255.0", kScanBadNumbers},
        {"10.0.0.1", "0.0.0.0", kScanFinished},  // all zeros is a mask
    };
    for (const auto& c : cases) {
        SubnetCandidates got = CandidatesFor(c.address, c.mask);
        EXPECT_EQ(got.status, c.status) << "'" << c.address << "' / '" << c.mask << "'";
        if (c.status != kScanFinished) {
            EXPECT_TRUE(got.addresses.empty());
        }
    }
    // ScanSubnet reports the same without touching the network.
    LocalIPScan scan;
    scan.ownAddress = "10.0.0.1";
    scan.ownMask = "255.255.255.0 ";
    EXPECT_EQ(scan.ScanSubnet(), kScanBadMask);
    EXPECT_EQ(scan.status, kScanBadMask);
}

TEST(LocalIPScan, BatchWinnerIsTheFirstAnswerInSearchOrder) {
    using P = ProbeState;
    const struct {
        const char* what;
        std::vector<P> states;
        bool over;
        int winner;
    } cases[] = {
        {"a nearer candidate still pending holds a farther answer back", {P::Pending, P::Answered}, false, -1},
        {"once the wait is over the pending one counts as silent", {P::Pending, P::Answered}, true, 1},
        {"earlier ones failed: the answer wins at once", {P::Failed, P::Failed, P::Answered, P::Pending}, false, 2},
        {"a nearer candidate that answers later still wins", {P::Answered, P::Answered}, false, 0},
        {"nothing answered", {P::Failed, P::Failed}, true, -1},
        {"still waiting", {P::Failed, P::Pending}, false, -1},
        {"empty batch", {}, true, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(BatchWinner(c.states, c.over), c.winner) << c.what;
}

// A listening socket on a loopback address of the test PC, standing in for a sending PC.
class Listener {
public:
    Listener(const char* address, int port) {
        s_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<u_short>(port));
        at.sin_addr.s_addr = ::inet_addr(address);
        ok_ = ::bind(s_, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0 && ::listen(s_, 5) == 0;
        u_long nonBlocking = 1;
        ::ioctlsocket(s_, FIONBIO, &nonBlocking);
    }
    ~Listener() { ::closesocket(s_); }
    bool ok() const { return ok_; }
    // Connections that reached this listener.
    int Accepted() {
        int n = 0;
        for (SOCKET c; (c = ::accept(s_, nullptr, nullptr)) != INVALID_SOCKET; ++n) ::closesocket(c);
        return n;
    }

private:
    SOCKET s_ = INVALID_SOCKET;
    bool ok_ = false;
};

class LocalIPScanOnLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    void TearDown() override { ::WSACleanup(); }
    static constexpr int kPort = 20917;  // not the session port: nothing else of the tests listens here
};

TEST_F(LocalIPScanOnLoopback, FindsTheNearestAnsweringAddressOnly) {
    // Own address .20: the order is .19, .21, .18, .22, .17, .23, ... so .22 is found
    // before .25, and the own address is never probed.
    Listener own("127.0.0.20", kPort), nearer("127.0.0.22", kPort), farther("127.0.0.25", kPort);
    ASSERT_TRUE(own.ok() && nearer.ok() && farther.ok());
    for (size_t batch : {size_t{256}, size_t{1}}) {
        LocalIPScan scan;
        scan.ownAddress = "127.0.0.20";
        scan.ownMask = "255.255.255.0";
        scan.firstPort = scan.lastPort = kPort;
        scan.batchSize = batch;
        EXPECT_EQ(scan.ScanSubnet(), kScanFinished) << batch;
        ASSERT_EQ(scan.foundAddresses.size(), 1u) << batch;
        EXPECT_EQ(scan.foundAddresses[0], "127.0.0.22") << batch;
        EXPECT_EQ(scan.foundPorts[0], std::to_string(kPort)) << batch;
        ::Sleep(100);
        EXPECT_EQ(own.Accepted(), 0) << batch;
        EXPECT_EQ(nearer.Accepted(), 1) << batch;
        // The whole list goes out in one batch; its other probes are closed when it ends.
        farther.Accepted();
    }
}

TEST_F(LocalIPScanOnLoopback, NothingAnsweringEndsTheSearchCleanly) {
    LocalIPScan scan;
    scan.ownAddress = "127.0.0.20";
    scan.ownMask = "255.255.255.0";
    scan.firstPort = scan.lastPort = kPort + 1;
    EXPECT_EQ(scan.ScanSubnet(), kScanFinished);
    EXPECT_TRUE(scan.foundAddresses.empty());
}

TEST_F(LocalIPScanOnLoopback, StopFlagEndsProbingWithoutTraffic) {
    Listener host("127.0.0.22", kPort);
    ASSERT_TRUE(host.ok());
    LocalIPScan scan;
    scan.firstPort = scan.lastPort = kPort;
    scan.stopFlag = 1;
    WSAEVENT event = ::WSACreateEvent();
    EXPECT_EQ(scan.ProbeHost("127.0.0.22", event), kScanNoAnswer);
    ::WSACloseEvent(event);
    EXPECT_TRUE(scan.foundAddresses.empty());
    ::Sleep(100);
    EXPECT_EQ(host.Accepted(), 0);
}

}  // namespace
