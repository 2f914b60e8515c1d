// The receiving PC's stream reader: blocks across partial reads, files written piece by piece,
// the resumed-store check, and what it does with a peer that sends nonsense.
#include <gtest/gtest.h>

#include "memory_receive_sink.h"
#include "net/protocol.h"
#include "net/receive_machine.h"

using namespace proto;

namespace {

std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return v;
}

struct Reader {
    MemoryReceiveSink sink;
    CReceiveMachine machine{sink, 8};

    void Block(const std::wstring& cmd, const std::wstring& name, int64_t size, int64_t param) {
        auto b = FormatCmdBlock(cmd, name, size, param);
        machine.Feed(b.data(), static_cast<int>(b.size()));
    }
    // Feeds bytes the way the socket does: never more than the reader asks for.
    void Stream(const std::vector<uint8_t>& bytes, int maxRead = 1 << 30) {
        size_t pos = 0;
        while (pos < bytes.size()) {
            int n = std::min<int>(std::min(machine.WantBytes(), maxRead), static_cast<int>(bytes.size() - pos));
            machine.Feed(bytes.data() + pos, n);
            pos += static_cast<size_t>(n);
        }
    }
};

}  // namespace

TEST(NetReceiveMachine, ABlockInTwoPiecesIsParsedOnceAfterTheSecond) {
    Reader r;
    auto b = FormatCmdBlock(kConnect, kNoFileName, 0, 0);
    r.machine.Feed(b.data(), 100);
    EXPECT_TRUE(r.sink.dispatched.empty());
    EXPECT_EQ(r.machine.WantBytes(), 156);
    r.machine.Feed(b.data() + 100, 156);
    ASSERT_EQ(r.sink.dispatched.size(), 1u);
    EXPECT_EQ(r.sink.dispatched[0].first, kEvtConnect);
}

TEST(NetReceiveMachine, ReceivesEachFileWhereItBelongs) {
    Reader r;
    auto info = Pattern(700, 1), rules = Pattern(90000, 2), store = Pattern(250000, 3), apps = Pattern(40, 4);
    r.Block(kCheck, kPcInfoName, 700, 0);
    EXPECT_EQ(r.machine.State(), 2);
    r.Stream(info, 33);
    r.Block(kDataInfo, kRulesName, 90000, 0);
    r.Stream(rules);
    r.Block(kFinishScan, kNewName, 0, 250000);
    r.Block(kCopy, kStoreName, 250000, 0);
    EXPECT_EQ(r.machine.WantBytes(), kReceivePiece);  // file bytes in pieces of at most 40960
    r.Stream(store);
    r.Block(kFinishCopy, kAppListName, 40, 17);
    r.Stream(apps);
    EXPECT_EQ(r.sink.files[L"PCInfo.txt"], info);
    EXPECT_EQ(r.sink.files[L"x64\\MigCustom.xml"], rules);
    EXPECT_EQ(r.sink.files[L"USMT\\USMT.MIG"], store);
    EXPECT_EQ(r.sink.files[L"Applist.ini"], apps);
    EXPECT_EQ(r.sink.deletes, 1);
    std::vector<std::pair<int, int64_t>> expected = {
        {kEvtCheck, 0}, {kEvtDataInfo, 0}, {kEvtFinishScan, 250000}, {kEvtCopy, 0}, {kEvtFinishCopy, 17}};
    EXPECT_EQ(r.sink.dispatched, expected);
    EXPECT_TRUE(r.sink.ended.empty());
    EXPECT_FALSE(r.sink.IsOpen());

    // A 32-bit PC keeps the rules file in x86.
    MemoryReceiveSink sink32;
    CReceiveMachine m32(sink32, 7);
    auto b = FormatCmdBlock(kDataInfo, kRulesName, 3, 0);
    m32.Feed(b.data(), 256);
    const uint8_t three[] = {1, 2, 3};
    m32.Feed(three, 3);
    EXPECT_EQ(sink32.files.count(L"x86\\MigCustom.xml"), 1u);

    // A name in another letter case is the same file, written under the protocol's spelling
    // (found by the fuzzer: the block's spelling was used as the path).
    Reader lower;
    lower.Block(kCheck, L"pcinfo.TXT", 3, 0);
    lower.Stream({7, 8, 9});
    EXPECT_EQ(lower.sink.opened, std::vector<std::wstring>{L"PCInfo.txt"});
    EXPECT_EQ(lower.sink.dispatched.size(), 1u);
}

TEST(NetReceiveMachine, ResumedStoreIsCheckedOnItsFirstHundredBytes) {
    auto remote = Pattern(10000, 9);
    struct Case {
        int64_t offset;
        bool corrupt;  // local bytes at the offset differ
        int firstPiece;
        std::vector<int> ended;
    };
    const Case cases[] = {
        {700, true, 1000, {}},      // 1..1024: no check, writing starts at 700
        {5000, false, 60, {}},      // a first piece of 60 bytes does not decide
        {5000, true, 60, {226}},    // mismatch: the file is closed, nothing more written
        {9950, false, 50, {}},      // fewer than 100 bytes in all: those are checked
    };
    for (const Case& c : cases) {
        Reader r;
        std::vector<uint8_t> local(remote.begin(), remote.begin() + std::min<int64_t>(c.offset + 1024, 10000));
        if (c.corrupt) local[static_cast<size_t>(c.offset) + 3] ^= 0x5A;
        r.sink.files[L"USMT\\USMT.MIG"] = local;
        r.Block(kCopy, kStoreName, 10000, c.offset);
        std::vector<uint8_t> rest(remote.begin() + c.offset, remote.end());
        std::vector<uint8_t> first(rest.begin(), rest.begin() + std::min<size_t>(c.firstPiece, rest.size()));
        r.machine.Feed(first.data(), static_cast<int>(first.size()));
        if (c.firstPiece < 100 && c.offset > 1024) {
            EXPECT_TRUE(r.sink.ended.empty());
        }
        std::vector<uint8_t> tail(rest.begin() + static_cast<std::ptrdiff_t>(first.size()), rest.end());
        r.Stream(tail);
        EXPECT_EQ(r.sink.ended, c.ended) << c.offset;
        auto& result = r.sink.files[L"USMT\\USMT.MIG"];
        if (c.ended.empty()) {
            EXPECT_EQ(result, remote) << c.offset;  // unchecked bytes are simply overwritten
            ASSERT_EQ(r.sink.dispatched.size(), 1u);
            EXPECT_EQ(r.sink.dispatched[0].first, kEvtCopy);
        } else {
            EXPECT_EQ(result, local);  // nothing written then or later
            EXPECT_TRUE(r.sink.dispatched.empty());
        }
        EXPECT_FALSE(r.sink.IsOpen());
        EXPECT_EQ(r.machine.State(), 1);
    }
}

TEST(NetReceiveMachine, BadInputFromThePeer) {
    struct Case {
        const char* what;
        std::wstring cmd, name;
        int64_t size, param;
        size_t dataBytes;        // bytes that follow the block
        std::vector<int> ended;  // reasons reported
        size_t filesAfter;       // files that exist afterwards
    };
    const Case cases[] = {
        {"folder part ..\\", kCheck, L"..\\x", 10, 0, 10, {0}, 0},
        {"folder part ../", kFinishCopy, L"../x", 10, 0, 10, {0}, 0},
        {"drive", kCheck, L"C:\\x", 10, 0, 10, {0}, 0},
        {"subfolder", kFinishCopy, L"sub\\x", 10, 0, 10, {0}, 0},
        {"another plain name", kCheck, L"Tessaro.exe", 10, 0, 10, {0}, 0},
        {"size 0", kCheck, kPcInfoName, 0, 0, 0, {0}, 0},
        {"negative size", kFinishCopy, kAppListName, -5, 0, 0, {226}, 0},
        {"param above size", kCopy, kStoreName, 100, 200, 0, {226}, 0},
        {"copy -1", kCopy, kStoreName, 100, -1, 0, {226}, 0},
        {"unknown command", L"|.BOGUS", kPcInfoName, 10, 0, 0, {}, 0},
        {"lower-case command", L"|.check", kPcInfoName, 10, 0, 0, {}, 0},
    };
    for (const Case& c : cases) {
        Reader r;
        r.Block(c.cmd, c.name, c.size, c.param);
        r.Stream(Pattern(c.dataBytes, 5));
        EXPECT_EQ(r.sink.ended, c.ended) << c.what;
        EXPECT_EQ(r.sink.files.size(), c.filesAfter) << c.what;
        EXPECT_TRUE(r.sink.dispatched.empty()) << c.what;
        EXPECT_EQ(r.machine.State(), 1) << c.what;  // still in step: the next block is read
        r.Block(kConnect, kNoFileName, 0, 0);
        ASSERT_EQ(r.sink.dispatched.size(), 1u) << c.what;
    }

    // Malformed blocks (two fields, words for numbers) are ignored; the stream stays in step.
    Reader r;
    std::vector<uint8_t> garbage(256, 0);
    const std::wstring twoFields = L"HEADER?|.CHECK";
    for (size_t i = 0; i < twoFields.size(); ++i) garbage[2 * i] = static_cast<uint8_t>(twoFields[i]);
    r.machine.Feed(garbage.data(), 256);
    std::vector<uint8_t> words(256, 0);
    const std::wstring wordy = L"HEADER?|.CHECK?PCInfo.txt?ten?zero";
    for (size_t i = 0; i < wordy.size(); ++i) words[2 * i] = static_cast<uint8_t>(wordy[i]);
    r.machine.Feed(words.data(), 256);
    auto noise = Pattern(256, 77);
    r.machine.Feed(noise.data(), 256);
    EXPECT_TRUE(r.sink.ended.empty());
    EXPECT_TRUE(r.sink.files.empty());
    r.Block(kConnect, kNoFileName, 0, 0);
    EXPECT_EQ(r.sink.dispatched.size(), 1u);
}

TEST(NetReceiveMachine, FailuresWhileWriting) {
    {  // the file cannot be created: its bytes are read and dropped, the next block is read
        Reader r;
        r.sink.failOpen = true;
        r.Block(kCheck, kPcInfoName, 5000, 0);
        r.Stream(Pattern(5000, 1));
        EXPECT_EQ(r.sink.ended, std::vector<int>{0});
        EXPECT_TRUE(r.sink.dispatched.empty());
        r.Block(kConnect, kNoFileName, 0, 0);
        EXPECT_EQ(r.sink.dispatched.size(), 1u);
    }
    {  // a write fails: reported once, the file is not taken as received
        Reader r;
        r.Block(kCopy, kStoreName, 100000, 0);
        r.sink.failWrite = true;
        r.Stream(Pattern(100000, 1));
        EXPECT_EQ(r.sink.ended, std::vector<int>{0});
        EXPECT_TRUE(r.sink.dispatched.empty());
        EXPECT_FALSE(r.sink.IsOpen());
    }
    {  // the connection closes in the middle of a file: the file is closed
        Reader r;
        r.Block(kCopy, kStoreName, 100000, 0);
        auto half = Pattern(50000, 1);
        r.Stream(half);
        r.machine.ConnectionClosed();
        EXPECT_FALSE(r.sink.IsOpen());
        EXPECT_EQ(r.sink.files[L"USMT\\USMT.MIG"], half);
    }
}

namespace {

// One step of a session as the receiving PC sees it: a block this PC sent (sent = true), or a
// block (with its file) that arrives from the sending PC.
struct OrderStep {
    bool sent;
    const wchar_t* command;
    const wchar_t* name;
    int64_t size;
    int64_t param;
};

struct OrderCase {
    const char* what;
    std::vector<OrderStep> steps;
    std::vector<int> dispatched;       // event codes acted on, in order
    std::vector<int> ended;            // reasons the session ended with
    std::vector<std::wstring> files;   // files written
};

void Play(const OrderCase& c, Reader& r) {
    r.machine.EnforceOrder(true);
    r.machine.Reset(8);
    for (const auto& s : c.steps) {
        if (s.sent) {
            r.machine.SentBlock(s.command, s.param);
            continue;
        }
        r.Block(s.command, s.name, s.size, s.param);
        const bool carries = std::wstring(s.name) != kNoFileName && std::wstring(s.name) != kNewName;
        int64_t start = std::wstring(s.command) == kCopy ? std::max<int64_t>(s.param, 0) : 0;
        if (carries && s.size > start && s.size < (1 << 20)) r.Stream(Pattern(static_cast<size_t>(s.size - start), 3));
    }
}

}  // namespace

// The session order: each block is acted on only when the order expects it from the sending
// PC after the last block this PC sent; others are ignored (their files read and dropped), and
// the store answer and the small files are checked before a byte is written.
TEST(NetReceiveMachine, OnlyTheBlockTheSessionOrderExpectsIsActedOn) {
    const int64_t big = CReceiveMachine::kMaxSmallFile + 1;
    const OrderCase cases[] = {
        {"the whole order",
         {{false, kConnect, kNoFileName, 0, 0},
          {true, kInit, kNoFileName, 0, 0},
          {false, kCheck, kPcInfoName, 300, 0},
          {true, kCheck, kNoFileName, 0, 0},
          {false, kDataInfo, kRulesName, 200, 0},
          {true, kAccount, kNoFileName, 0, 0},
          {true, kScan, kNoFileName, 0, 0},
          {false, kFinishScan, kNewName, 0, 5000},
          {true, kCopy, kNoFileName, 0, 0},
          {false, kCopy, L"USMT.MIG", 5000, 0},
          {true, kFinishCopy, kNoFileName, 0, 0},
          {false, kFinishCopy, kAppListName, 100, 7}},
         {kEvtConnect, kEvtCheck, kEvtDataInfo, kEvtFinishScan, kEvtCopy, kEvtFinishCopy},
         {},
         {kPcInfoName, L"x64\\MigCustom.xml", kStorePath, kAppListName}},
        {"a store before it was asked for, then the next blocks still in step",
         {{false, kConnect, kNoFileName, 0, 0},
          {true, kInit, kNoFileName, 0, 0},
          {false, kCopy, L"USMT.MIG", 3000, 0},
          {false, kCheck, kPcInfoName, 300, 0}},
         {kEvtConnect, kEvtCheck},
         {},
         {kPcInfoName}},
        {"an unasked store result and a second connect",
         {{false, kConnect, kNoFileName, 0, 0},
          {false, kConnect, kNoFileName, 0, 0},
          {false, kFinishScan, kNewName, 0, 5000}},
         {kEvtConnect},
         {},
         {}},
        {"the information file before the connect",
         {{false, kCheck, kPcInfoName, 300, 0}, {false, kConnect, kNoFileName, 0, 0}},
         {kEvtConnect},
         {},
         {}},
        {"a store answer with another offset than the one asked for",
         {{false, kConnect, kNoFileName, 0, 0},
          {true, kScan, kNoFileName, 0, 0},
          {false, kFinishScan, kNoFileName, 0, 5000},
          {true, kCopy, kNoFileName, 0, 2048},
          {false, kCopy, L"USMT.MIG", 5000, 1024}},
         {kEvtConnect, kEvtFinishScan},
         {226},
         {}},
        {"the application list over the bound",
         {{false, kConnect, kNoFileName, 0, 0},
          {true, kFinishCopy, kNoFileName, 0, 0},
          {false, kFinishCopy, kAppListName, big, 7}},
         {kEvtConnect},
         {226},
         {}},
        {"the information file over the bound",
         {{false, kConnect, kNoFileName, 0, 0},
          {true, kInit, kNoFileName, 0, 0},
          {false, kCheck, kPcInfoName, big, 0}},
         {kEvtConnect},
         {226},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reader r;
        Play(c, r);
        std::vector<int> codes;
        for (const auto& d : r.sink.dispatched) codes.push_back(d.first);
        EXPECT_EQ(codes, c.dispatched);
        EXPECT_EQ(r.sink.ended, c.ended);
        EXPECT_EQ(r.sink.opened, c.files);
    }
}
