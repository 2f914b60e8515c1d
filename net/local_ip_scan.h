// The receiving PC's search for a sending PC: it probes the addresses of its own subnet,
// nearest first, for one that accepts a TCP connection on the session port, and stops at the
// first that answers. Nothing but plain connection attempts goes on the wire.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Results of the search and of its steps.
enum ScanStatus : int {
    kScanFinished = 1,       // finished, or an interface was found
    kScanNoAnswer = 2,       // a probed address did not answer
    kScanNoInterface = 3,    // no usable interface
    kScanBadNumbers = 4,     // own address or mask is not four numbers
    kScanBadMask = 5,        // the mask is not a subnet mask
    kScanNoSockets = 8,      // the socket library could not be started
    kScanEventFailed = 9,    // an event could not be attached to a probe socket
    kScanWaitFailed = 10,    // waiting for the probe sockets failed
};

// The addresses a search probes, in the order it probes them (host byte order), for an own
// address and mask given as dotted text. status is kScanFinished, kScanBadNumbers or
// kScanBadMask; the list is empty unless it is kScanFinished.
struct SubnetCandidates {
    int status = kScanFinished;
    std::vector<uint32_t> addresses;
};
SubnetCandidates CandidatesFor(const std::string& ownAddress, const std::string& ownMask);

// True when the text is a subnet mask: digits and at most three dots, no white space, every
// part below 256, and as a 32-bit number a run of one bits followed by zero bits.
bool IsValidMaskText(const std::string& mask);

// "%d.%d.%d.%d" of an address in host byte order.
std::string DottedAddress(uint32_t address);

// What one batch of probes saw of each candidate, in the search order.
enum class ProbeState { Pending, Answered, Failed };
// The winner of a batch: the first candidate in the order that answered, once every candidate
// before it has failed (or, when the wait is over, counts as failed). -1 while undecided or
// when none answered.
int BatchWinner(const std::vector<ProbeState>& states, bool waitIsOver);

class LocalIPScan {
public:
    virtual ~LocalIPScan() = default;

    std::atomic<int> stopFlag{0};   // set by the page to end a search
    std::atomic<int> searching{0};  // searches running on this scanner (a page keeps it at most 1)
    int probeTimeout = 1000000;     // microseconds one batch of probes waits
    int firstPort = 20101;
    int lastPort = 20101;
    int status = kScanFinished;
    std::string ownAddress;         // dotted IPv4 address of the chosen interface
    std::string ownMask;            // its dotted subnet mask
    std::vector<std::string> foundAddresses;
    std::vector<std::string> foundPorts;
    // How many candidates one wait covers: the whole list by default; 1 gives the search
    // that probes one address per wait.
    size_t batchSize = 256;

    // 1 when an interface was found (its address and mask stored), 3 when none.
    int FindLocalInterface();
    // Probes the subnet, nearest addresses first, and stops at the first that answers:
    // status 1, 4, 5 or 8 (also stored in status).
    int ScanSubnet();
    // Probes every port of one address: 1 when one answered, 2 when none did, 9 or 10 on a
    // socket failure.
    int ProbeHost(const std::string& address, WSAEVENT event);
    // Records an answering address and port.
    virtual void OnHostFound(const std::string& address, int port);

private:
    // Probes a batch of candidates at once with one event and at most one wait of the probe
    // time-out; calls OnHostFound for the winner only. 1, 2, 9 or 10 as ProbeHost.
    int ProbeBatch(const std::vector<uint32_t>& candidates, WSAEVENT event);
};
