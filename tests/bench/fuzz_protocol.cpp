// Fuzzer of the command block parser and the receiving PC's stream reader: random and mutated
// blocks and byte streams, cut into random reads. Checks that nothing crashes or hangs, that
// only the four files the protocol carries are ever opened, that no file grows beyond the size
// its block announced, that every read asks for 1..40960 bytes, and that a formatted block
// always parses back. Not part of the tests (scripts/bench fuzz).
//   fuzz_protocol [inputs] [seed]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "net/protocol.h"
#include "net/receive_machine.h"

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
    return g_failures ? 1 : 0;
}
