// The secure channel: the transfer key as it is made, shown and typed; the key exchange
// between the two PCs (matching and wrong keys, damaged messages); the sealed records
// (both ways, damaged, reordered, cut short, from another session); and a deterministic run
// of random and mutated input through both readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

#include <sodium.h>

#include "net/secure_channel.h"

using namespace sc;

namespace {

constexpr size_t kABytes = crypto_secretstream_xchacha20poly1305_ABYTES;

struct Link {
    std::unique_ptr<Channel> sender, receiver;
    std::vector<uint8_t> toReceiver, toSender;  // record bytes already received, not yet fed
};

// Runs both handshakes over an in-memory wire, delivering at most `chunk` bytes per call.
// Returns the two results; on Done, the channels and the leftover bytes.
struct Outcome {
    Step sender = Step::NeedMore, receiver = Step::NeedMore;
    Link link;
};

Outcome Exchange(const std::string& senderKey, const std::string& receiverKey, size_t chunk = SIZE_MAX,
                 std::vector<uint8_t> (*tamperToSender)(std::vector<uint8_t>, int) = nullptr,
                 std::vector<uint8_t> (*tamperToReceiver)(std::vector<uint8_t>, int) = nullptr) {
    Handshake s(Role::Sender, senderKey), r(Role::Receiver, receiverKey);
    Outcome o;
    std::vector<uint8_t> toS, toR;
    int msgToS = 0, msgToR = 0;
    auto deliver = [&](Handshake& h, std::vector<uint8_t>& wire, Step& result) {
        while (!wire.empty() && result == Step::NeedMore) {
            size_t n = std::min(chunk, wire.size());
            result = h.Feed(wire.data(), n);
            wire.erase(wire.begin(), wire.begin() + n);
        }
    };
    for (int round = 0; round < 10; ++round) {
        auto outR = r.TakeOutput();
        if (!outR.empty() && tamperToSender) outR = tamperToSender(outR, msgToS);
        if (!outR.empty()) ++msgToS;
        toS.insert(toS.end(), outR.begin(), outR.end());
        auto outS = s.TakeOutput();
        if (!outS.empty() && tamperToReceiver) outS = tamperToReceiver(outS, msgToR);
        if (!outS.empty()) ++msgToR;
        toR.insert(toR.end(), outS.begin(), outS.end());
        if (toS.empty() && toR.empty()) break;
        if (o.sender == Step::NeedMore) deliver(s, toS, o.sender);
        else if (o.sender == Step::Done) s.Feed(toS.data(), toS.size()), toS.clear();
        else toS.clear();  // a side that failed has closed the connection
        if (o.receiver == Step::NeedMore) deliver(r, toR, o.receiver);
        else if (o.receiver == Step::Done) r.Feed(toR.data(), toR.size()), toR.clear();
        else toR.clear();
    }
    if (o.sender == Step::Done) {
        o.link.sender = s.TakeChannel();
        o.link.toSender = s.TakeLeftover();
        auto more = s.TakeOutput();  // the sender's stream header went out with its confirmation
        EXPECT_TRUE(more.empty());
    }
    if (o.receiver == Step::Done) {
        o.link.receiver = r.TakeChannel();
        o.link.toReceiver = r.TakeLeftover();
        auto header = r.TakeOutput();  // the receiver's stream header, the first bytes of its records
        o.link.toSender.insert(o.link.toSender.end(), header.begin(), header.end());
    }
    return o;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<uint8_t> Seal(Channel& c, const std::vector<uint8_t>& plain) {
    std::vector<uint8_t> out;
    c.Seal(plain.data(), plain.size(), out);
    return out;
}

// Feeds the bytes, optionally in chunks; returns the opened bytes and the channel's answer.
Channel::Open Open(Channel& c, const std::vector<uint8_t>& wire, std::vector<uint8_t>& plain, size_t chunk = SIZE_MAX) {
    Channel::Open result = Channel::Open::Ok;
    for (size_t at = 0; at < wire.size() && result == Channel::Open::Ok;) {
        size_t n = std::min(chunk, wire.size() - at);
        result = c.Feed(wire.data() + at, n, plain);
        at += n;
    }
    return result;
}

// A paired link whose stream headers have both been taken in by the two channels.
Link Paired() {
    Outcome o = Exchange("482915", "482915");
    EXPECT_EQ(o.sender, Step::Done);
    EXPECT_EQ(o.receiver, Step::Done);
    std::vector<uint8_t> none;
    EXPECT_EQ(Open(*o.link.receiver, o.link.toReceiver, none), Channel::Open::Ok);
    EXPECT_EQ(Open(*o.link.sender, o.link.toSender, none), Channel::Open::Ok);
    EXPECT_TRUE(none.empty());
    o.link.toReceiver.clear();
    o.link.toSender.clear();
    return std::move(o.link);
}

}  // namespace

TEST(SecureChannelKey, MadeKeysAreSixDigitsThatParseBackAndVary) {
    std::set<std::wstring> seen;
    for (int i = 0; i < 50; ++i) {
        std::wstring key = MakeTransferKey();
        ASSERT_EQ(key.size(), 6u);
        std::string digits;
        ASSERT_TRUE(ParseTransferKey(GroupTransferKey(key), digits)) << i;
        EXPECT_EQ(std::wstring(digits.begin(), digits.end()), key);
        seen.insert(key);
    }
    // Fifty draws from a million values: a repeat-only source would show as one or two keys.
    EXPECT_GT(seen.size(), 40u);
}

TEST(SecureChannelKey, GroupsSixDigitsAndLeavesAnythingElse) {
    const struct {
        const wchar_t* digits;
        const wchar_t* shown;
    } cases[] = {
        {L"482915", L"482 915"}, {L"000001", L"000 001"}, {L"48291", L"48291"}, {L"48a915", L"48a915"}, {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(GroupTransferKey(c.digits), c.shown) << c.digits;
}

TEST(SecureChannelKey, ParsesWhatTheUserTypes) {
    const struct {
        const wchar_t* typed;
        const char* digits;  // nullptr: refused
    } cases[] = {
        {L"482915", "482915"},
        {L"482 915", "482915"},
        {L" 482 915 ", "482915"},
        {L"482\t915", "482915"},
        {L"4 8 2 9 1 5", "482915"},
        {L"000000", "000000"},
        {L"", nullptr},
        {L"      ", nullptr},
        {L"48291", nullptr},
        {L"4829150", nullptr},
        {L"482 9150", nullptr},
        {L"48a915", nullptr},
        {L"482-915", nullptr},
        {L"482.915", nullptr},
        {L"+482915", nullptr},
        {L"\x0664\x0668\x0662\x0669\x0661\x0665", nullptr},  // digits of another script
        {L"\xFF14\xFF18\xFF12\xFF19\xFF11\xFF15", nullptr},  // full-width digits
    };
    for (const auto& c : cases) {
        std::string digits = "untouched";
        bool ok = ParseTransferKey(c.typed, digits);
        EXPECT_EQ(ok, c.digits != nullptr) << testing::PrintToString(std::wstring(c.typed));
        EXPECT_EQ(digits, c.digits ? c.digits : "untouched");
    }
}

TEST(SecureChannelHandshake, MatchingKeysGiveOneChannelBothWaysWhateverTheReadSizes) {
    for (size_t chunk : {size_t(1), size_t(3), size_t(20), SIZE_MAX}) {
        SCOPED_TRACE(chunk);
        Outcome o = Exchange("031337", "031337", chunk);
        ASSERT_EQ(o.sender, Step::Done);
        ASSERT_EQ(o.receiver, Step::Done);
        ASSERT_TRUE(o.link.sender && o.link.receiver);

        // The first protected block each way, and a file piece, opened by the other side.
        std::vector<uint8_t> block(256), piece(51200);
        for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7);
        for (size_t i = 0; i < piece.size(); ++i) piece[i] = uint8_t(i * 13 + 1);
        auto wireToR = o.link.toReceiver;
        auto b = Seal(*o.link.sender, block);
        auto p = Seal(*o.link.sender, piece);
        wireToR.insert(wireToR.end(), b.begin(), b.end());
        wireToR.insert(wireToR.end(), p.begin(), p.end());
        std::vector<uint8_t> gotR;
        ASSERT_EQ(Open(*o.link.receiver, wireToR, gotR, chunk == SIZE_MAX ? SIZE_MAX : chunk * 997),
                  Channel::Open::Ok);
        std::vector<uint8_t> expectR = block;
        expectR.insert(expectR.end(), piece.begin(), piece.end());
        EXPECT_EQ(gotR, expectR);
        EXPECT_FALSE(o.link.receiver->Pending());

        auto wireToS = o.link.toSender;
        auto back = Seal(*o.link.receiver, block);
        wireToS.insert(wireToS.end(), back.begin(), back.end());
        std::vector<uint8_t> gotS;
        ASSERT_EQ(Open(*o.link.sender, wireToS, gotS, chunk), Channel::Open::Ok);
        EXPECT_EQ(gotS, block);
    }
}

TEST(SecureChannelHandshake, AWrongKeyFailsAtConfirmationOnBothSides) {
    const struct {
        const char* senderKey;
        const char* receiverKey;
    } cases[] = {{"482915", "482916"}, {"482915", "582915"}, {"000000", "999999"}, {"123456", "654321"}};
    for (const auto& c : cases) {
        Outcome o = Exchange(c.senderKey, c.receiverKey);
        EXPECT_EQ(o.sender, Step::WrongKey) << c.receiverKey;
        EXPECT_EQ(o.receiver, Step::WrongKey) << c.receiverKey;
        EXPECT_FALSE(o.link.sender);
        EXPECT_FALSE(o.link.receiver);
    }
}

TEST(SecureChannelHandshake, DamagedMessagesAreRefused) {
    // Which message (0 = first of that direction), which byte, and what each side must say.
    // The receiver's messages: 0 hello (21 bytes), 1 share + confirmation (69). The sender's:
    // 0 nonce + share (53), 1 confirmation (37) followed by its stream header.
    static int s_msg, s_byte;
    const struct {
        bool toSender;
        int msg, byte;
        Step sender, receiver;
    } cases[] = {
        {true, 0, 0, Step::Malformed, Step::NeedMore},   // the hello's magic
        {true, 0, 3, Step::Malformed, Step::NeedMore},   // its version
        {true, 0, 4, Step::Malformed, Step::NeedMore},   // its type
        {true, 0, 10, Step::WrongKey, Step::WrongKey},   // its nonce: the transcripts differ
        {true, 1, 20, Step::WrongKey, Step::WrongKey},   // the receiver's share (when still a point)
        {true, 1, 50, Step::WrongKey, Step::WrongKey},   // the receiver's confirmation
        {false, 0, 4, Step::NeedMore, Step::Malformed},  // the sender's share message type
        {false, 0, 8, Step::WrongKey, Step::WrongKey},   // its nonce
        {false, 1, 20, Step::Done, Step::WrongKey},      // the sender's confirmation
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.toSender ? "to sender" : "to receiver") << " msg " << c.msg << " byte "
                                        << c.byte);
        s_msg = c.msg;
        s_byte = c.byte;
        auto flip = [](std::vector<uint8_t> m, int index) {
            if (index == s_msg) m[s_byte] ^= 0x01;
            return m;
        };
        Outcome o = c.toSender ? Exchange("482915", "482915", SIZE_MAX, +flip, nullptr)
                               : Exchange("482915", "482915", SIZE_MAX, nullptr, +flip);
        // A flipped bit of a share may leave no valid point at all: then the reader calls it malformed.
        if (c.toSender && c.msg == 1 && c.byte == 20 && o.sender == Step::Malformed) {
            EXPECT_NE(o.receiver, Step::Done);
            continue;
        }
        EXPECT_EQ(o.sender, c.sender);
        EXPECT_EQ(o.receiver, c.receiver);
    }
}

TEST(SecureChannelHandshake, InvalidSharesAndForeignStreamsAreMalformed) {
    // A plain command block where the hello belongs (a peer without the channel).
    {
        Handshake s(Role::Sender, "482915");
        s.TakeOutput();
        std::vector<uint8_t> block(256, 0);
        const char* text = "HEADER?|.CONNECT";
        for (size_t i = 0; text[i]; ++i) block[2 * i] = uint8_t(text[i]);
        EXPECT_EQ(s.Feed(block.data(), block.size()), Step::Malformed);
        EXPECT_TRUE(s.TakeOutput().empty());
        EXPECT_EQ(s.Feed(block.data(), 1), Step::Malformed);  // it stays failed
    }
    // The receiver's share replaced by the identity, by a non-canonical encoding, by all ones.
    std::vector<uint8_t> shares[3];
    shares[0].assign(32, 0x00);
    shares[1].assign(32, 0xFF);
    shares[2].assign(32, 0x00);
    shares[2][0] = 0x01;  // not the encoding of any point
    for (auto& share : shares) {
        Handshake s(Role::Sender, "482915"), r(Role::Receiver, "482915");
        auto hello = r.TakeOutput();
        ASSERT_EQ(s.Feed(hello.data(), hello.size()), Step::NeedMore);
        auto m2 = s.TakeOutput();
        ASSERT_EQ(r.Feed(m2.data(), m2.size()), Step::NeedMore);
        auto m3 = r.TakeOutput();
        ASSERT_EQ(m3.size(), 69u);
        std::copy(share.begin(), share.end(), m3.begin() + 5);
        EXPECT_EQ(s.Feed(m3.data(), m3.size()), Step::Malformed);
        EXPECT_TRUE(s.TakeOutput().empty());  // nothing confirmed, no stream header
        EXPECT_FALSE(s.TakeChannel());
    }
}

TEST(SecureChannelRecords, EachConnectionHasFreshKeys) {
    Link a = Paired(), b = Paired();
    auto plain = Bytes("HEADER?|.CONNECT?x?0?0");
    auto ra = Seal(*a.sender, plain), rb = Seal(*b.sender, plain);
    ASSERT_EQ(ra.size(), rb.size());
    EXPECT_NE(ra, rb);
    std::vector<uint8_t> got;
    EXPECT_EQ(Open(*a.receiver, ra, got), Channel::Open::Ok);
    EXPECT_EQ(got, plain);
}

TEST(SecureChannelRecords, DamagedOutOfOrderAndForeignRecordsBreakTheChannel) {
    auto one = Bytes("first block"), two = Bytes("second block");
    const struct {
        const char* what;
        std::vector<uint8_t> (*wire)(Link& l, Link& other, const std::vector<uint8_t>& one,
                                     const std::vector<uint8_t>& two);
        size_t goodBytes;  // plain bytes opened before the channel broke
    } cases[] = {
        {"a flipped length byte",
         [](Link& l, Link&, const std::vector<uint8_t>& a, const std::vector<uint8_t>&) {
             auto w = Seal(*l.sender, a);
             w[3] ^= 0x04;  // a shorter length: the tag is read from the wrong bytes
             return w;
         },
         0},
        {"a flipped ciphertext byte",
         [](Link& l, Link&, const std::vector<uint8_t>& a, const std::vector<uint8_t>&) {
             auto w = Seal(*l.sender, a);
             w[6] ^= 0x80;
             return w;
         },
         0},
        {"a flipped authentication byte",
         [](Link& l, Link&, const std::vector<uint8_t>& a, const std::vector<uint8_t>&) {
             auto w = Seal(*l.sender, a);
             w.back() ^= 0x01;
             return w;
         },
         0},
        {"two records swapped",
         [](Link& l, Link&, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
             auto w1 = Seal(*l.sender, a), w2 = Seal(*l.sender, b);
             w2.insert(w2.end(), w1.begin(), w1.end());
             return w2;
         },
         0},
        {"a record played twice",
         [](Link& l, Link&, const std::vector<uint8_t>& a, const std::vector<uint8_t>&) {
             auto w = Seal(*l.sender, a);
             auto twice = w;
             twice.insert(twice.end(), w.begin(), w.end());
             return twice;
         },
         11},
        {"a record dropped",
         [](Link& l, Link&, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
             Seal(*l.sender, a);
             return Seal(*l.sender, b);
         },
         0},
        {"a record of another session with the same key",
         [](Link&, Link& other, const std::vector<uint8_t>& a, const std::vector<uint8_t>&) {
             return Seal(*other.sender, a);
         },
         0},
        {"the receiver's own record sent back to it",
         [](Link& l, Link&, const std::vector<uint8_t>& a, const std::vector<uint8_t>&) {
             return Seal(*l.receiver, a);
         },
         0},
        {"a length over the bound",
         [](Link&, Link&, const std::vector<uint8_t>&, const std::vector<uint8_t>&) {
             const size_t clen = kMaxRecordPlain + kABytes + 1;
             return std::vector<uint8_t>{uint8_t(clen >> 24), uint8_t(clen >> 16), uint8_t(clen >> 8), uint8_t(clen)};
         },
         0},
        {"a length under the authentication tag",
         [](Link&, Link&, const std::vector<uint8_t>&, const std::vector<uint8_t>&) {
             return std::vector<uint8_t>{0, 0, 0, 16};
         },
         0},
        {"a good record, then one with a flipped byte",
         [](Link& l, Link&, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
             auto w = Seal(*l.sender, a), w2 = Seal(*l.sender, b);
             w2[10] ^= 0x04;
             w.insert(w.end(), w2.begin(), w2.end());
             return w;
         },
         11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Link l = Paired(), other = Paired();
        auto wire = c.wire(l, other, one, two);
        std::vector<uint8_t> got;
        EXPECT_EQ(Open(*l.receiver, wire, got), Channel::Open::Broken);
        EXPECT_EQ(got.size(), c.goodBytes);
        // Broken for good: even the right next record is refused now.
        auto next = Seal(*l.sender, two);
        EXPECT_EQ(Open(*l.receiver, next, got), Channel::Open::Broken);
        EXPECT_EQ(got.size(), c.goodBytes);
    }
}

TEST(SecureChannelRecords, ACutShortRecordGivesNothingAndStaysPending) {
    Link l = Paired();
    auto plain = Bytes("HEADER?|.FINISHCOPY?x?0?0");
    auto wire = Seal(*l.sender, plain);
    for (size_t cut : {size_t(1), size_t(4), size_t(5), wire.size() - 1}) {
        Link fresh = Paired();
        auto w = Seal(*fresh.sender, plain);
        std::vector<uint8_t> got;
        EXPECT_EQ(Open(*fresh.receiver, std::vector<uint8_t>(w.begin(), w.begin() + cut), got), Channel::Open::Ok);
        EXPECT_TRUE(got.empty()) << cut;
        EXPECT_TRUE(fresh.receiver->Pending()) << cut;
    }
    std::vector<uint8_t> got;
    EXPECT_FALSE(l.receiver->Pending());
    EXPECT_EQ(Open(*l.receiver, wire, got), Channel::Open::Ok);
    EXPECT_EQ(got, plain);
    EXPECT_FALSE(l.receiver->Pending());
}

TEST(SecureChannelRecords, LongBuffersAreSplitIntoBoundedRecords) {
    Link l = Paired();
    const size_t sizes[] = {0, 1, kMaxRecordPlain, kMaxRecordPlain + 1, 3 * kMaxRecordPlain + 5};
    for (size_t n : sizes) {
        std::vector<uint8_t> plain(n);
        for (size_t i = 0; i < n; ++i) plain[i] = uint8_t(i ^ (i >> 8));
        auto wire = Seal(*l.sender, plain);
        const size_t records = n == 0 ? 1 : (n + kMaxRecordPlain - 1) / kMaxRecordPlain;
        EXPECT_EQ(wire.size(), n + records * (4 + kABytes)) << n;
        std::vector<uint8_t> got;
        ASSERT_EQ(Open(*l.receiver, wire, got, 7001), Channel::Open::Ok) << n;
        EXPECT_EQ(got, plain) << n;
    }
}

// Random and mutated bytes through both readers: nothing crashes, nothing opens that was not
// sealed, and a reader never accepts more plain bytes than it was fed. The long run is the
// fuzz benchmark; this one is small and repeatable.
TEST(SecureChannelFuzz, RandomAndMutatedInputNeverOpensForgedBytes) {
    std::mt19937 rng(20261215);
    auto randomBytes = [&](size_t n) {
        std::vector<uint8_t> v(n);
        for (auto& b : v) b = uint8_t(rng());
        return v;
    };
    Link base = Paired();
    std::vector<uint8_t> good;
    for (int i = 0; i < 4; ++i) {
        auto r = Seal(*base.sender, randomBytes(1 + rng() % 300));
        good.insert(good.end(), r.begin(), r.end());
    }
    for (int round = 0; round < 3000; ++round) {
        // Records: a fresh link (its header already taken), fed a mutated or random stream.
        Link l = Paired();
        std::vector<uint8_t> sealed = Seal(*l.sender, randomBytes(rng() % 600));
        std::vector<uint8_t> input = round % 3 == 0 ? randomBytes(rng() % 2000) : sealed;
        if (round % 3 == 1) {
            int flips = 1 + rng() % 4;
            for (int f = 0; f < flips && !input.empty(); ++f) input[rng() % input.size()] ^= uint8_t(1 + rng() % 255);
        } else if (round % 3 == 2) {
            input.insert(input.begin() + rng() % (input.size() + 1), good.begin(), good.end());
        }
        std::vector<uint8_t> got;
        auto result = Open(*l.receiver, input, got, 1 + rng() % 97);
        EXPECT_LE(got.size(), input.size());
        if (round % 3 == 0) {
            EXPECT_TRUE(got.empty()) << round;  // random bytes never open
        }
        // A changed stream breaks the channel, or (a length made longer) waits for bytes that never come.
        if (round % 3 != 0 && input != sealed) {
            EXPECT_TRUE(result == Channel::Open::Broken || l.receiver->Pending()) << round;
        }

        // Handshake: random bytes, or a real first message with bytes changed or added.
        Handshake h(round % 2 ? Role::Sender : Role::Receiver, "482915");
        Handshake peer(round % 2 ? Role::Receiver : Role::Sender, "482915");
        std::vector<uint8_t> msg = peer.TakeOutput();
        if (msg.empty()) {  // the sender speaks second: answer a receiver's hello
            Handshake r(Role::Receiver, "482915");
            auto hello = r.TakeOutput();
            peer.Feed(hello.data(), hello.size());
            msg = peer.TakeOutput();
        }
        if (rng() % 2) msg = randomBytes(rng() % 200);
        for (int f = 0; f < 2 && !msg.empty(); ++f) msg[rng() % msg.size()] ^= uint8_t(1 + rng() % 255);
        Step step = Step::NeedMore;
        for (size_t at = 0; at < msg.size() && step == Step::NeedMore;) {
            size_t n = std::min(msg.size() - at, size_t(1 + rng() % 40));
            step = h.Feed(msg.data() + at, n);
            at += n;
        }
        EXPECT_NE(step, Step::Done);
        EXPECT_FALSE(h.TakeChannel());
    }
}
