// The command block, the checksum, the resume rule, the sending piece plan and the transfer
// clock of the network protocol.
#include <gtest/gtest.h>

#include <cstring>

#include "net/protocol.h"

using namespace proto;

namespace {

// Lays text out as a zero-filled block of little-endian UTF-16 units, cut at kBlockUnits, so the
// parser can be fed texts that FormatCmdBlock would never produce.
std::vector<uint8_t> RawText(const std::wstring& text) {
    std::vector<uint8_t> block(kBlockBytes, 0);
    for (size_t i = 0; i < text.size() && i < kBlockUnits; ++i) {
        block[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
        block[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    return block;
}

}  // namespace

TEST(NetProtocol, FormatsTheBlockAsZeroFilledUtf16) {
    auto block = FormatCmdBlock(kCopy, kStoreName, 5000000, -1);
    ASSERT_EQ(block.size(), 256u);
    std::wstring expected = L"HEADER?|.COPY?USMT.MIG?5000000?-1";
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(block[2 * i], expected[i] & 0xFF);
        EXPECT_EQ(block[2 * i + 1], expected[i] >> 8);
    }
    // Every byte after the text is zero, and that zero also ends the text.
    for (size_t i = 2 * expected.size(); i < block.size(); ++i) ASSERT_EQ(block[i], 0) << i;
    CmdBlock parsed;
    ASSERT_TRUE(ParseCmdBlock(block.data(), parsed));
    EXPECT_EQ(parsed.command, kCopy);
    EXPECT_EQ(parsed.name, kStoreName);
    EXPECT_EQ(parsed.size, 5000000);
    EXPECT_EQ(parsed.param, -1);
}

TEST(NetProtocol, A127UnitTextIsTerminatedInsideTheBlock) {
    // "HEADER?|.CHECK?" + name + "?12?34" padded to exactly 127 units.
    std::wstring head = L"HEADER?|.CHECK?";
    std::wstring tail = L"?12?34";
    // 127 units take 254 bytes, which leaves the last unit of the 256-byte block free for the zero
    // terminator.
    std::wstring name(127 - head.size() - tail.size(), L'n');
    auto block = FormatCmdBlock(kCheck, name, 12, 34);
    ASSERT_EQ(CmdBlockText(kCheck, name, 12, 34).size(), 127u);
    EXPECT_EQ(block[254], 0);
    EXPECT_EQ(block[255], 0);
    CmdBlock parsed;
    ASSERT_TRUE(ParseCmdBlock(block.data(), parsed));
    EXPECT_EQ(parsed.name, name);
    EXPECT_EQ(parsed.size, 12);
    EXPECT_EQ(parsed.param, 34);

    // One unit more: cut at byte 256 without terminator; the receiver reads the 128 units.
    auto longer = FormatCmdBlock(kCheck, name + L"n", 12, 345);
    EXPECT_NE(longer[254], 0);
    ASSERT_TRUE(ParseCmdBlock(longer.data(), parsed));
    EXPECT_EQ(parsed.param, 34);  // the last digit did not fit
}

TEST(NetProtocol, ParsesFieldRunsAndRejectsMalformedBlocks) {
    struct Case {
        std::wstring text;
        bool ok;
        std::wstring command, name;
        int64_t size, param;
    };
    // As the cases show, a run of '?' counts as one separator, the first field is skipped whatever
    // it holds, and fields past the fifth are ignored; size and param must be plain signed decimal
    // within int64, with no blank, plus sign or hex prefix.
    const Case cases[] = {
        {L"HEADER?|.INIT? \"\" ?0?0", true, L"|.INIT", L" \"\" ", 0, 0},
        {L"??HEADER???|.INIT?? \"\" ???0??7???", true, L"|.INIT", L" \"\" ", 0, 7},
        {L"?|.INIT?x?y?2?3", true, L"x", L"y", 2, 3},  // the first field is skipped unseen
        {L"HEADER?|.FINISHSCAN?NEW?0?-9223372036854775808", true, L"|.FINISHSCAN", L"NEW", 0, INT64_MIN},
        {L"HEADER?|.COPY?USMT.MIG?10?5?extra?fields", true, L"|.COPY", L"USMT.MIG", 10, 5},
        {L"HEADER?|.INIT", false},                      // two fields
        {L"HEADER?|.INIT?name?0", false},               // four fields
        {L"", false},
        {L"HEADER?|.COPY?USMT.MIG?ten?0", false},       // words where numbers belong
        {L"HEADER?|.COPY?USMT.MIG?10?0x10", false},
        {L"HEADER?|.COPY?USMT.MIG? 10?0", false},
        {L"HEADER?|.COPY?USMT.MIG?+10?0", false},
        {L"HEADER?|.COPY?USMT.MIG?-?0", false},
        {L"HEADER?|.COPY?USMT.MIG?9223372036854775808?0", false},  // overflow
        {L"HEADER?|.COPY?USMT.MIG?99999999999999999999?0", false},
    };
    for (const Case& c : cases) {
        auto raw = RawText(c.text);
        CmdBlock b;
        bool ok = ParseCmdBlock(raw.data(), b);
        ASSERT_EQ(ok, c.ok) << std::string(c.text.begin(), c.text.end());
        // The fields of a refused block are not checked.
        if (!c.ok) continue;
        EXPECT_EQ(b.command, c.command);
        EXPECT_EQ(b.name, c.name);
        EXPECT_EQ(b.size, c.size);
        EXPECT_EQ(b.param, c.param);
    }
}

TEST(NetProtocol, CollectsABlockAcrossPartialReads) {
    auto block = FormatCmdBlock(kInit, kNoFileName, 0, 0);
    BlockCollector c;
    EXPECT_EQ(c.Missing(), 256);
    // Add takes at most Missing() bytes and returns how many it took, so bytes beyond the block
    // are not consumed.
    EXPECT_EQ(c.Add(block.data(), 100), 100);
    EXPECT_FALSE(c.Complete());
    EXPECT_EQ(c.Missing(), 156);
    std::vector<uint8_t> more(block.begin() + 100, block.end());
    more.resize(300, 0xAB);  // bytes beyond the block are not taken
    EXPECT_EQ(c.Add(more.data(), 300), 156);
    ASSERT_TRUE(c.Complete());
    EXPECT_EQ(0, std::memcmp(c.Bytes(), block.data(), 256));
    // Reset readies the collector for the next block.
    c.Reset();
    EXPECT_EQ(c.Missing(), 256);
}

TEST(NetProtocol, BlockChecksumIsTheInternetChecksumOverLittleEndianWords) {
    const uint8_t abc[] = {'a', 'b', 'c'};
    // Bytes pair into little-endian 16-bit words and an odd last byte stands alone: 0x6261 +
    // 0x0063 = 0x62C4, whose one's complement is 0x9D3B.
    EXPECT_EQ(BlockChecksum(abc, 3), 0x9D3B);
    // No bytes give a sum of 0, which complements to 0xFFFF.
    EXPECT_EQ(BlockChecksum(abc, 0), 0xFFFF);
    uint8_t ones[100];
    std::memset(ones, 0xFF, sizeof(ones));
    // 50 words of 0xFFFF fold to 0xFFFF, whose complement is 0.
    EXPECT_EQ(BlockChecksum(ones, 100), 0x0000);  // carries fold back in
    const uint8_t w[] = {0x01, 0x00, 0xFE, 0xFF};  // 0x0001 + 0xFFFE = 0xFFFF
    EXPECT_EQ(BlockChecksum(w, 4), 0x0000);
}

TEST(NetProtocol, PlainFileNames) {
    // A drive, a separator of either kind, or '..' anywhere in the name gets it refused, as does
    // an empty name; single dots inside a name are allowed.
    for (const wchar_t* bad : {L"..\\x", L"../x", L"C:\\x", L"sub\\x", L"a/b", L"c:x", L"..", L"x..y", L""})
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
    for (const wchar_t* good : {L"PCInfo.txt", L"Applist.ini", L"a.b.c"}) EXPECT_TRUE(IsPlainFileName(good)) << good;
}

TEST(NetProtocol, ResumeOffsetRule) {
    struct Case {
        int64_t local;  // -1: no local store
        int answer;
        int64_t store;
        int reason;
        int64_t offset;
        bool question, check;
    };
    // For local length L and answer 6, the resume offset is L - 1024 when L is above 1024 and not
    // above the store, so the last 1024 bytes are sent again; resent bytes are checked only when
    // the offset is above 1024; a local store longer than the remote one gives reason 226.
    const Case cases[] = {
        {-1, 6, 5000, 0, 0, false, false},        // no local store: no question
        {2048, 6, 5000, 0, 1024, true, false},    // L - 1024, no checksum check
        {2049, 6, 5000, 0, 1025, true, true},     // above 1024: the check
        {6000, 6, 5000, 226, 0, true, false},     // local longer than remote
        {5000, 6, 5000, 0, 3976, true, true},     // equal length: the last 1024 again
        {1024, 6, 5000, 0, 0, true, false},       // not above 1024: from the start
        {700, 6, 5000, 0, 0, true, false},
        {4000, 7, 5000, 0, 0, true, false},       // "No": from the start
        {4000, 2, 5000, 0, 0, true, false},       // any other answer as well
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AsksResumeQuestion(c.local), c.question) << c.local;
        ResumeChoice r = ChooseResumeOffset(c.local, c.answer, c.store);
        EXPECT_EQ(r.reason, c.reason) << c.local;
        EXPECT_EQ(r.offset, c.offset) << c.local;
        EXPECT_EQ(ChecksResumedBytes(r.offset), c.check) << c.local;
    }
}

TEST(NetProtocol, DiskCheckWantsOneAndAHalfTimesWhatIsMissing) {
    // The need is 1.5 times the missing size in KB: (1,024,000 - 0) / 1024 = 1000 KB, and 1000 x
    // 1.5 = 1500 KB, which equals the free 1500 KB and counts as enough.
    DiskCheck d = CheckDiskSpace(1024 * 1000, 0, 1024 * 1500);
    EXPECT_FLOAT_EQ(d.needKB, 1500.0f);
    EXPECT_FLOAT_EQ(d.freeKB, 1500.0f);
    EXPECT_TRUE(d.enough);
    EXPECT_FALSE(CheckDiskSpace(1024 * 1000, 0, 1024 * 1499).enough);
    EXPECT_TRUE(CheckDiskSpace(1024 * 1000, 1024 * 500, 1024 * 750).enough);  // only the rest counts
}

TEST(NetProtocol, SendPiecePlan) {
    struct Case {
        bool copy;
        int64_t length, param;
        int64_t blockParam, start;
        std::vector<int64_t> pieces;
    };
    // Without copy the whole file goes out in pieces of kSendPiece, 51,200 bytes as the cases
    // show, and the param is passed on to the block; with copy the plan starts at the param, and
    // an offset at or past the length, or a negative one, becomes -1 and starts at the end.
    const Case cases[] = {
        {false, 51199, 0, 0, 0, {51199}},
        {false, 51200, 0, 0, 0, {51200}},
        {false, 102401, 7, 7, 0, {51200, 51200, 1}},
        {false, 0, 0, 0, 0, {}},  // an empty file: the block alone
        {true, 3000000, 1000000, 1000000, 1000000, {}},
        {true, 3000000, 3000000, -1, 3000000, {}},  // offset = length: -1, nothing follows
        {true, 3000000, 4000000, -1, 3000000, {}},
        {true, 3000000, -5, -1, 3000000, {}},       // a negative offset is no offset
        {true, 5000000, 4000000, 4000000, 4000000, {}},
    };
    for (const Case& c : cases) {
        SendPlan p = MakeSendPlan(c.copy, c.length, c.param);
        EXPECT_EQ(p.length, c.length);
        EXPECT_EQ(p.blockParam, c.blockParam) << c.length << " " << c.param;
        EXPECT_EQ(p.start, c.start);
        auto pieces = PlanPieces(p);
        if (!c.pieces.empty()) {
            EXPECT_EQ(pieces, c.pieces);
        }
        int64_t total = 0;
        // Every piece but the last is full, and the pieces add up to the bytes after the start.
        for (size_t i = 0; i < pieces.size(); ++i) {
            total += pieces[i];
            EXPECT_LE(pieces[i], kSendPiece);
            if (i + 1 < pieces.size()) {
                EXPECT_EQ(pieces[i], kSendPiece);
            }
        }
        EXPECT_EQ(total, c.length - c.start) << c.length << " " << c.param;
    }
    // Offset 1,000,000 of 3,000,000: the first 51,200 bytes go with the block.
    SendPlan p = MakeSendPlan(true, 3000000, 1000000);
    // With copy, the first piece goes out together with the command block, and NextPiece gives the
    // size of the piece that starts at a given file position.
    EXPECT_EQ(p.firstBytes, 51200);
    EXPECT_EQ(NextPiece(p, 1000000 + 51200), 51200);
    EXPECT_EQ(PlanPieces(p).size(), 40u);  // 2,000,000 = 39 x 51,200 + 3,200
    EXPECT_EQ(PlanPieces(p).back(), 3200);
}

TEST(NetProtocol, TransferClockAndTimeTexts) {
    TransferClock clock;
    uint64_t percent = 0, remaining = 0;
    // Tick returns false while no bytes have gone out.
    EXPECT_FALSE(clock.Tick(0, 1000, percent, remaining));  // nothing gone out yet
    ASSERT_TRUE(clock.Tick(100, 1000, percent, remaining));
    EXPECT_EQ(percent, 10u);
    EXPECT_EQ(remaining, 9u);  // 1 tick x 1000 / 100 = 10 in all, 1 gone
    ASSERT_TRUE(clock.Tick(100, 1000, percent, remaining));
    EXPECT_EQ(remaining, 9u);  // no new bytes: the previous estimate again
    ASSERT_TRUE(clock.Tick(600, 1000, percent, remaining));
    EXPECT_EQ(percent, 60u);
    EXPECT_EQ(remaining, 2u);  // 3 x 1000 / 600 = 5, minus 3
    // On the fourth tick the estimate would be 4 x 1000 / 1000 - 4 = 0, which is raised to 1.
    ASSERT_TRUE(clock.Tick(1000, 1000, percent, remaining));
    EXPECT_EQ(percent, 100u);
    EXPECT_EQ(remaining, 1u);  // never 0

    // 3725 seconds is 1 hour, 2 minutes and 5 seconds.
    EXPECT_EQ(FormatRemainingTime(3725), L"01:02:05");
    EXPECT_EQ(FormatRemainingTime(1), L"00:00:01");
    // Hours are not wrapped, so 360000 seconds shows as 100 hours.
    EXPECT_EQ(FormatRemainingTime(360000), L"100:00:00");
    EXPECT_EQ(FormatElapsed(0), L"00:00:00");
    EXPECT_EQ(FormatElapsed(86400 + 3725), L"01:02:05");  // whole days are not shown
}
