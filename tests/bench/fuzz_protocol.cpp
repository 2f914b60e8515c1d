// Fuzzer of the command block parser and the receiving PC's stream reader: random and mutated
// blocks and byte streams, cut into random reads. Checks that nothing crashes or hangs, that
// only the four files the protocol carries are ever opened, that no file grows beyond the size
// its block announced, that every read asks for 1..40960 bytes, and that a formatted block
// always parses back. Then the secure channel's two readers: mutated and random handshake
// messages never complete a handshake, and mutated, reordered, foreign and random record
// streams never open a byte that was not sealed in that order, with the process's peak memory
// bounded. Not part of the tests (scripts/bench fuzz).
//   fuzz_protocol [inputs] [seed] [channel inputs]
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "net/protocol.h"
#include "net/receive_machine.h"
#include "net/secure_channel.h"

using namespace proto;

namespace {

struct Rng {
    uint64_t s;
    uint64_t Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    uint32_t Below(uint32_t n) { return n ? static_cast<uint32_t>(Next() % n) : 0; }
};

int g_failures = 0;
std::string g_current;  // description of the input under test

void Fail(const char* what) {
    if (++g_failures <= 20) std::printf("FAILURE: %s [%s]\n", what, g_current.c_str());
}

// Files are tracked by length only: offsets from the peer may be huge.
class FuzzSink : public ReceiveSink {
public:
    std::map<std::wstring, int64_t> length;
    int64_t announced = 0;  // size of the block whose file is open
    bool open = false;
    std::wstring path;
    int64_t pos = 0;
    const CReceiveMachine* machine = nullptr;

    bool OpenFile(const std::wstring& p, bool resume) override {
        static const std::wstring allowed[] = {L"PCInfo.txt", L"x64\\MigCustom.xml", L"USMT\\USMT.MIG", L"Applist.ini"};
        bool ok = false;
        for (const auto& a : allowed) ok = ok || a == p;
        if (!ok) {
            g_current += " path " + std::string(p.begin(), p.end());
            Fail("a file outside the protocol's four was opened");
        }
        if (open) Fail("a file was opened while another one is open");
        if (resume && !length.count(p)) return false;
        if (!resume) length[p] = 0;
        path = p;
        pos = 0;
        open = true;
        announced = machine->LastBlock().size;
        return true;
    }
    bool SeekFile(int64_t to) override {
        if (!open) Fail("seek without a file");
        pos = to;
        return to >= 0;
    }
    int ReadFile(uint8_t* data, int n) override {
        int64_t have = length[path] - pos;
        int got = static_cast<int>(have < 0 ? 0 : (have < n ? have : n));
        for (int i = 0; i < got; ++i) data[i] = static_cast<uint8_t>(pos + i);
        pos += got;
        return got;
    }
    bool WriteFile(const uint8_t*, int n) override {
        if (!open) Fail("write without a file");
        if (n <= 0 || n > kReceivePiece + kResumeCheckBytes) Fail("write of a strange size");
        pos += n;
        if (pos > announced) Fail("file grew beyond its announced size");
        if (pos > length[path]) length[path] = pos;
        return true;
    }
    void CloseFile() override { open = false; }
    void MakeStoreFolder() override {}
    void DeleteStoreFiles() override { length.erase(L"USMT\\USMT.MIG"); }
    void Dispatch(int code, int64_t) override {
        if (code != kEvtConnect && code != kEvtCheck && code != kEvtDataInfo && code != kEvtFinishScan &&
            code != kEvtCopy && code != kEvtFinishCopy)
            Fail("unknown dispatch code");
    }
    void End(int reason) override {
        if (reason != 0 && reason != 226) Fail("unexpected end reason");
    }
};

const wchar_t* const kCommands[] = {kConnect, kCheck, kDataInfo, kFinishScan, kCopy, kFinishCopy,
                                    kInit,    kScan,  kFinish,   L"|.copy",   L"|.BOGUS", L""};
const wchar_t* const kNames[] = {kNoFileName, kNewName,   kPcInfoName, kAppListName, kRulesName, kStoreName,
                                 L"..\\x",    L"../x",    L"C:\\x",    L"sub\\x",    L"..",       L"CON",
                                 L"a?b",      L"Tessaro.exe"};

int64_t RandomNumber(Rng& r) {
    switch (r.Below(6)) {
    case 0: return 0;
    case 1: return r.Below(300);
    case 2: return r.Below(200000);
    case 3: return -static_cast<int64_t>(r.Below(3));
    case 4: return static_cast<int64_t>(r.Next());
    default: return static_cast<int64_t>(r.Below(1u << 20)) * 1024;
    }
}

// A plausible session stream: blocks, each followed by up to its announced bytes.
std::vector<uint8_t> SessionStream(Rng& r) {
    std::vector<uint8_t> out;
    int blocks = 1 + static_cast<int>(r.Below(4));
    for (int b = 0; b < blocks; ++b) {
        const wchar_t* cmd = kCommands[r.Below(sizeof(kCommands) / sizeof(*kCommands))];
        const wchar_t* name = kNames[r.Below(sizeof(kNames) / sizeof(*kNames))];
        int64_t size = RandomNumber(r), param = r.Below(3) ? 0 : RandomNumber(r);
        auto block = FormatCmdBlock(cmd, name, size, param);
        out.insert(out.end(), block.begin(), block.end());
        int64_t follow = size > 0 ? (size < 3000 ? size : r.Below(3000)) : 0;
        if (r.Below(4) == 0) follow = r.Below(600);
        for (int64_t i = 0; i < follow; ++i) out.push_back(static_cast<uint8_t>(r.Next()));
    }
    return out;
}

void Mutate(Rng& r, std::vector<uint8_t>& v) {
    int edits = 1 + static_cast<int>(r.Below(8));
    for (int e = 0; e < edits && !v.empty(); ++e) {
        size_t at = r.Below(static_cast<uint32_t>(v.size()));
        switch (r.Below(6)) {
        case 0: v[at] = static_cast<uint8_t>(r.Next()); break;
        case 1: v[at] ^= static_cast<uint8_t>(1u << r.Below(8)); break;
        case 2: v.erase(v.begin() + static_cast<std::ptrdiff_t>(at)); break;
        case 3: v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(r.Next())); break;
        case 4: v.resize(at); break;                                  // cut short
        default: if (at + 1 < v.size()) { v[at] = '?'; v[at + 1] = 0; } break;  // a separator
        }
    }
}

void FeedStream(Rng& r, const std::vector<uint8_t>& stream) {
    FuzzSink sink;
    CReceiveMachine machine(sink, 8);
    sink.machine = &machine;
    size_t pos = 0;
    while (pos < stream.size()) {
        int want = machine.WantBytes();
        if (want < 1 || want > kReceivePiece) Fail("read size out of range");
        int n = r.Below(8) == 0 ? static_cast<int>(1 + r.Below(600)) : want;  // sometimes more than asked
        if (static_cast<size_t>(n) > stream.size() - pos) n = static_cast<int>(stream.size() - pos);
        machine.Feed(stream.data() + pos, n);
        pos += static_cast<size_t>(n);
    }
    machine.ConnectionClosed();
    if (sink.open) Fail("file left open after the connection closed");
}

void ParseBlock(Rng& r, std::vector<uint8_t>& block) {
    CmdBlock parsed;
    if (ParseCmdBlock(block.data(), parsed)) {
        int64_t v;
        if (!ParseInt64(std::to_wstring(parsed.size), v) || v != parsed.size) Fail("number does not round-trip");
    }
    (void)r;
}

void RoundTrip(Rng& r) {
    std::wstring fields[2];
    for (auto& f : fields) {
        int len = 1 + static_cast<int>(r.Below(30));
        for (int i = 0; i < len; ++i) {
            wchar_t c = static_cast<wchar_t>(1 + r.Below(0xD7FF));
            if (c == L'?') c = L'x';
            f.push_back(c);
        }
    }
    int64_t size = RandomNumber(r), param = RandomNumber(r);
    auto block = FormatCmdBlock(fields[0], fields[1], size, param);
    CmdBlock parsed;
    bool fits = CmdBlockText(fields[0], fields[1], size, param).size() <= kBlockUnits;
    bool ok = ParseCmdBlock(block.data(), parsed);
    if (fits && (!ok || parsed.command != fields[0] || parsed.name != fields[1] || parsed.size != size ||
                 parsed.param != param))
        Fail("a formatted block did not parse back");
}

// ---- the secure channel's readers ----

std::vector<uint8_t> RandomBytes(Rng& r, size_t n) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(r.Next());
    return v;
}

// Runs both sides of a handshake to the end with the given key; the channels come back paired,
// each having taken in the other's stream header.
bool Pair(std::unique_ptr<sc::Channel>& sender, std::unique_ptr<sc::Channel>& receiver) {
    sc::Handshake s(sc::Role::Sender, "482915"), rcv(sc::Role::Receiver, "482915");
    sc::Step ss = sc::Step::NeedMore, rs = sc::Step::NeedMore;
    for (int round = 0; round < 4 && (ss == sc::Step::NeedMore || rs == sc::Step::NeedMore); ++round) {
        auto toS = rcv.TakeOutput();
        if (!toS.empty()) ss = s.Feed(toS.data(), toS.size());
        auto toR = s.TakeOutput();
        if (!toR.empty()) rs = rcv.Feed(toR.data(), toR.size());
    }
    if (ss != sc::Step::Done || rs != sc::Step::Done) return false;
    sender = s.TakeChannel();
    receiver = rcv.TakeChannel();
    std::vector<uint8_t> none;
    auto left = rcv.TakeLeftover();
    auto header = rcv.TakeOutput();
    auto leftS = s.TakeLeftover();
    leftS.insert(leftS.end(), header.begin(), header.end());
    return receiver->Feed(left.data(), left.size(), none) == sc::Channel::Open::Ok &&
           sender->Feed(leftS.data(), leftS.size(), none) == sc::Channel::Open::Ok && none.empty();
}

// One input of the record reader: a few sealed records, then (mostly) damaged, cut, moved,
// taken from another session, or replaced by random bytes or a random length; fed in random reads.
void FuzzRecords(Rng& r) {
    std::unique_ptr<sc::Channel> sender, receiver;
    if (!Pair(sender, receiver)) {
        Fail("a handshake with the right key did not complete");
        return;
    }
    std::vector<uint8_t> plain, stream;
    std::vector<size_t> ends;  // where each sealed record ends in the stream
    std::vector<size_t> plainEnds;  // where each record's bytes end in the plain text
    const int records = 1 + static_cast<int>(r.Below(4));
    for (int i = 0; i < records; ++i) {
        auto piece = RandomBytes(r, r.Below(4) == 0 ? r.Below(70000) : r.Below(300));
        sender->Seal(piece.data(), piece.size(), stream);
        // A piece longer than a record goes out as several records: each ends a whole record.
        for (size_t at = sc::kMaxRecordPlain; at < piece.size(); at += sc::kMaxRecordPlain)
            plainEnds.push_back(plain.size() + at);
        plain.insert(plain.end(), piece.begin(), piece.end());
        ends.push_back(stream.size());
        plainEnds.push_back(plain.size());
    }
    auto input = stream;
    switch (r.Below(6)) {
    case 0: input = RandomBytes(r, r.Below(3000)); break;
    case 1: {  // a random length prefix, up to the largest the field holds
        uint32_t len = r.Below(2) ? static_cast<uint32_t>(r.Next()) : r.Below(70000);
        uint8_t head[4] = {uint8_t(len >> 24), uint8_t(len >> 16), uint8_t(len >> 8), uint8_t(len)};
        size_t at = r.Below(2) ? 0 : ends[0];
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), head, head + 4);
        break;
    }
    case 2: {  // a record of another session with the same key
        std::unique_ptr<sc::Channel> otherSender, otherReceiver;
        if (!Pair(otherSender, otherReceiver)) {
            Fail("a handshake with the right key did not complete");
            return;
        }
        auto foreign = RandomBytes(r, r.Below(300));
        std::vector<uint8_t> sealed;
        otherSender->Seal(foreign.data(), foreign.size(), sealed);
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(r.Below(2) ? 0 : ends[0]), sealed.begin(), sealed.end());
        break;
    }
    case 3: {  // the first record moved to the end (or played twice)
        std::vector<uint8_t> first(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(ends[0]));
        if (r.Below(2)) input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(ends[0]));
        input.insert(input.end(), first.begin(), first.end());
        break;
    }
    default: Mutate(r, input); break;
    }
    std::vector<uint8_t> opened;
    sc::Channel::Open result = sc::Channel::Open::Ok;
    for (size_t pos = 0; pos < input.size() && result == sc::Channel::Open::Ok;) {
        size_t n = r.Below(4) == 0 ? 1 + r.Below(20) : 1 + r.Below(80000);
        if (n > input.size() - pos) n = input.size() - pos;
        result = receiver->Feed(input.data() + pos, n, opened);
        pos += n;
    }
    // What opened must be a prefix of what was sealed, ending at a record boundary.
    if (opened.size() > plain.size() || std::memcmp(opened.data(), plain.data(), opened.size()) != 0) {
        Fail("a record opened bytes that were never sealed in that order");
        return;
    }
    bool atBoundary = opened.empty();
    for (size_t e : plainEnds) atBoundary = atBoundary || e == opened.size();
    if (!atBoundary) Fail("a record opened only in part");
    if (input == stream && (result != sc::Channel::Open::Ok || opened != plain)) Fail("the untouched stream did not open");
}

// One input of the handshake reader: the peer's real messages, damaged, or random bytes, fed to
// a fresh side in random reads. A damaged exchange must never end in Done.
void FuzzHandshake(Rng& r) {
    const bool senderSide = r.Below(2) == 0;
    sc::Handshake me(senderSide ? sc::Role::Sender : sc::Role::Receiver, "482915");
    const bool rightKey = r.Below(2) == 0;
    sc::Handshake peer(senderSide ? sc::Role::Receiver : sc::Role::Sender, rightKey ? "482915" : "482916");
    std::vector<uint8_t> wire;
    if (r.Below(3) != 0) {
        // The real exchange, each message of the peer damaged or not on its way to us. We may
        // end in Done only where the peer, which sees our messages untouched, does too, and
        // never with the wrong key.
        std::vector<uint8_t> toPeer = me.TakeOutput();
        sc::Step mine = sc::Step::NeedMore, theirs = sc::Step::NeedMore;
        for (int round = 0; round < 4; ++round) {
            if (!toPeer.empty() && theirs == sc::Step::NeedMore) theirs = peer.Feed(toPeer.data(), toPeer.size());
            auto out = peer.TakeOutput();
            if (out.empty()) break;
            if (r.Below(2) == 0) Mutate(r, out);
            if (mine == sc::Step::NeedMore) mine = me.Feed(out.data(), out.size());
            toPeer = me.TakeOutput();
        }
        if (mine == sc::Step::Done && (!rightKey || theirs != sc::Step::Done))
            Fail("a damaged or wrong-key exchange completed on one side");
        if (mine == sc::Step::Done && me.TakeChannel() == nullptr) Fail("Done without a channel");
        return;
    }
    wire = RandomBytes(r, r.Below(200));
    sc::Step step = sc::Step::NeedMore;
    for (size_t pos = 0; pos < wire.size() && step == sc::Step::NeedMore;) {
        size_t n = 1 + r.Below(64);
        if (n > wire.size() - pos) n = wire.size() - pos;
        step = me.Feed(wire.data() + pos, n);
        pos += n;
    }
    if (step == sc::Step::Done) Fail("random bytes completed a handshake");
}

}  // namespace

int main(int argc, char** argv) {
    const long long inputs = argc > 1 ? std::atoll(argv[1]) : 10000000LL;
    Rng r{argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0x5EEDULL};
    if (r.s == 0) r.s = 1;
    DWORD start = ::GetTickCount();
    long long kinds[4] = {};
    for (long long i = 0; i < inputs; ++i) {
        g_current = "input " + std::to_string(i);
        switch (r.Below(4)) {
        case 0: {  // a random or mutated single block
            std::vector<uint8_t> block(kBlockBytes);
            if (r.Below(2)) {
                for (auto& b : block) b = static_cast<uint8_t>(r.Next());
            } else {
                block = FormatCmdBlock(kCommands[r.Below(12)], kNames[r.Below(14)], RandomNumber(r), RandomNumber(r));
                Mutate(r, block);
                block.resize(kBlockBytes, 0);
            }
            ParseBlock(r, block);
            break;
        }
        case 1: RoundTrip(r); break;
        case 2: {  // a session stream, mutated
            auto stream = SessionStream(r);
            Mutate(r, stream);
            FeedStream(r, stream);
            break;
        }
        default: {  // random bytes
            std::vector<uint8_t> stream(r.Below(2000));
            for (auto& b : stream) b = static_cast<uint8_t>(r.Next());
            FeedStream(r, stream);
            break;
        }
        }
        ++kinds[i % 4];
    }
    std::printf("fuzz: %lld inputs in %.1f s, %d failures\n", inputs, (::GetTickCount() - start) / 1000.0, g_failures);

    // The secure channel's readers (each input makes real keys, so they are counted apart).
    const long long channelInputs = argc > 3 ? std::atoll(argv[3]) : 1000000LL;
    if (!sc::Init()) {
        std::printf("FAILURE: the crypto library cannot be used\n");
        return 1;
    }
    start = ::GetTickCount();
    const int before = g_failures;
    for (long long i = 0; i < channelInputs; ++i) {
        g_current = "channel input " + std::to_string(i);
        if (r.Below(2)) FuzzRecords(r);
        else FuzzHandshake(r);
    }
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof pmc;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &pmc, sizeof pmc);
    // Every record is bounded (64 KiB and its tag): a reader that trusted a length would need gigabytes.
    const double peakMb = pmc.PeakWorkingSetSize / 1048576.0;
    if (peakMb > 256) Fail("the readers' memory was not bounded");
    std::printf("fuzz channel: %lld inputs in %.1f s, %d failures, peak working set %.1f MB\n", channelInputs,
                (::GetTickCount() - start) / 1000.0, g_failures - before, peakMb);
    return g_failures ? 1 : 0;
}
