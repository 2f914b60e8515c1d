// The key exchange (CPace over ristretto255 with key confirmation both ways) and the sealed
// records. Every primitive is libsodium's; docs/secure_channel.md describes the bytes.
#include "net/secure_channel.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace sc {
namespace {

// Bound into the generator, the transcript and the derived keys: a peer of another version
// of this exchange derives nothing in common with us.
constexpr char kVersionText[] = "tessaro-channel-v1";
// libsodium requires a KDF context of exactly crypto_kdf_CONTEXTBYTES characters. The array holds
// these plus the terminator.
constexpr char kKdfContext[crypto_kdf_CONTEXTBYTES + 1] = "TsChan01";

// Every handshake message starts with "TSC", the version byte and its type byte.
constexpr uint8_t kMagic[3] = {'T', 'S', 'C'};
constexpr uint8_t kVersion = 1;
// The head is the three magic bytes, the version byte and the type byte.
constexpr size_t kHead = 5;
constexpr size_t kNonceBytes = 16;
constexpr size_t kPointBytes = crypto_core_ristretto255_BYTES;   // 32
constexpr size_t kScalarBytes = crypto_core_ristretto255_SCALARBYTES;
constexpr size_t kTagBytes = 32;
constexpr size_t kKeyBytes = crypto_kdf_KEYBYTES;                 // 32
constexpr size_t kHeaderBytes = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
constexpr size_t kABytes = crypto_secretstream_xchacha20poly1305_ABYTES;
constexpr size_t kLengthBytes = 4;

// The messages go in this order: hello, the sender's share, the receiver's share with its
// confirmation, and then the sender's confirmation or reject.
enum MsgType : uint8_t {
    kHelloR = 1,   // receiver -> sender: nonce
    kShareS = 2,   // sender -> receiver: nonce, share
    kShareR = 3,   // receiver -> sender: share, confirmation
    kConfirmS = 4, // sender -> receiver: confirmation
    kReject = 15,  // sender -> receiver: the receiver's confirmation was wrong
};
// For example, the hello is 5 head bytes plus a 16-byte nonce, which gives 21.
constexpr size_t kHelloRBytes = kHead + kNonceBytes;                    // 21
constexpr size_t kShareSBytes = kHead + kNonceBytes + kPointBytes;      // 53
constexpr size_t kShareRHeadBytes = kHead + kPointBytes;                // 37 (the part in the transcript)
constexpr size_t kShareRBytes = kShareRHeadBytes + kTagBytes;           // 69
constexpr size_t kConfirmSBytes = kHead + kTagBytes;                    // 37
constexpr size_t kRejectBytes = kHead;                                  // 5

// Subkeys of the session key.
enum KeyId : uint64_t { kConfirmKeyR = 1, kConfirmKeyS = 2, kStreamKeyRtoS = 3, kStreamKeyStoR = 4 };

// A fixed-size secret wiped when it goes.
template <size_t N>
struct Secret {
    std::array<uint8_t, N> b{};
    // The secret is wiped in the destructor, so every exit path, including an early failure
    // return, clears it.
    ~Secret() { sodium_memzero(b.data(), b.size()); }
    uint8_t* data() { return b.data(); }
    const uint8_t* data() const { return b.data(); }
};

// Appends the 5-byte head that HeadIs checks on receipt.
void PutHead(std::vector<uint8_t>& out, MsgType type) {
    out.insert(out.end(), kMagic, kMagic + 3);
    out.push_back(kVersion);
    out.push_back(type);
}

// length-prefixed piece of the generator input (one length byte; every piece is short).
void HashLv(crypto_generichash_state& st, const void* data, size_t n) {
    // Only one length byte is written, so every piece must be under 256 bytes. Here the pieces are
    // the 27-byte label, the 6 digits and 32 bytes of nonces.
    const uint8_t len = static_cast<uint8_t>(n);
    crypto_generichash_update(&st, &len, 1);
    crypto_generichash_update(&st, static_cast<const uint8_t*>(data), n);
}

// The password-dependent generator: hash-to-group of the version, the key and both nonces.
bool MakeGenerator(const std::string& digits, const uint8_t* nonceR, const uint8_t* nonceS, uint8_t* g) {
    static const char dsi[] = "tessaro-channel-v1 CPace255";
    crypto_generichash_state st;
    // A 64-byte output is what crypto_core_ristretto255_from_hash expects.
    crypto_generichash_init(&st, nullptr, 0, crypto_core_ristretto255_HASHBYTES);
    HashLv(st, dsi, sizeof dsi - 1);
    HashLv(st, digits.data(), digits.size());
    // Puts the receiver's nonce first and the sender's second, so both sides hash identical bytes.
    uint8_t sid[2 * kNonceBytes];
    std::memcpy(sid, nonceR, kNonceBytes);
    std::memcpy(sid + kNonceBytes, nonceS, kNonceBytes);
    HashLv(st, sid, sizeof sid);
    Secret<crypto_core_ristretto255_HASHBYTES> h;
    crypto_generichash_final(&st, h.data(), crypto_core_ristretto255_HASHBYTES);
    sodium_memzero(&st, sizeof st);
    crypto_core_ristretto255_from_hash(g, h.data());
    // Any result other than a valid point makes the handshake report Malformed.
    return crypto_core_ristretto255_is_valid_point(g) == 1;
}

}  // namespace

bool Init() {
    // sodium_init runs once, and later calls return the saved result.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

std::wstring MakeTransferKey() {
    if (!Init()) return std::wstring();
    // randombytes_uniform picks evenly from 0..999999. The digits are filled from the right, so
    // 4071 becomes "004071".
    const uint32_t n = randombytes_uniform(1000000);
    wchar_t text[8];
    uint32_t v = n;
    for (int i = 5; i >= 0; --i) {
        text[i] = static_cast<wchar_t>(L'0' + v % 10);
        v /= 10;
    }
    text[6] = 0;
    return text;
}

// Groups six digits as "004 071" for display. Any other text comes back unchanged.
std::wstring GroupTransferKey(const std::wstring& digits) {
    if (digits.size() != 6 || !std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
        return digits;
    return digits.substr(0, 3) + L" " + digits.substr(3);
}

bool ParseTransferKey(const std::wstring& typed, std::string& digits) {
    std::string found;
    for (wchar_t c : typed) {
        // Blanks and tabs are skipped, so "004 071" yields "004071". Any other non-digit fails,
        // and a seventh digit fails at once.
        if (c == L' ' || c == L'\t') continue;
        if (c < L'0' || c > L'9') return false;
        found.push_back(static_cast<char>(c));
        if (found.size() > 6) return false;
    }
    if (found.size() != 6) return false;
    digits = found;
    return true;
}

// ---- records ----

struct Channel::State {
    crypto_secretstream_xchacha20poly1305_state push{};
    crypto_secretstream_xchacha20poly1305_state pull{};
    // The pull key waits here because the pull state can only start once the peer's 24-byte header
    // is in.
    Secret<kKeyBytes> pullKey;       // kept until the peer's header arrives
    bool pullReady = false;
    bool broken = false;
    std::vector<uint8_t> pending;    // the header or record received so far
    // When want is 0, pending holds the length bytes of the next record.
    size_t want = 0;                 // bytes of the whole current record (0 = length not known)

    ~State() {
        sodium_memzero(&push, sizeof push);
        sodium_memzero(&pull, sizeof pull);
    }
};

Channel::Channel(std::unique_ptr<State> state) : m_state(std::move(state)) {}
Channel::~Channel() = default;

void Channel::Seal(const uint8_t* data, size_t n, std::vector<uint8_t>& out) {
    do {
        // Input longer than kMaxRecordPlain is split into several records. The do-while still
        // emits one record for zero bytes, so an empty message has a record of its own.
        const size_t part = std::min(n, kMaxRecordPlain);
        const size_t clen = part + kABytes;
        // The 4-byte big-endian ciphertext length goes out in the clear and is also bound as
        // additional data. Changing it in transit makes the pull fail.
        uint8_t len[kLengthBytes] = {static_cast<uint8_t>(clen >> 24), static_cast<uint8_t>(clen >> 16),
                                     static_cast<uint8_t>(clen >> 8), static_cast<uint8_t>(clen)};
        const size_t at = out.size();
        out.resize(at + kLengthBytes + clen);
        std::memcpy(&out[at], len, kLengthBytes);
        crypto_secretstream_xchacha20poly1305_push(&m_state->push, &out[at + kLengthBytes], nullptr, data, part, len,
                                                   kLengthBytes, crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
        data += part;
        n -= part;
    } while (n > 0);
}

Channel::Open Channel::Feed(const uint8_t* data, size_t n, std::vector<uint8_t>& plain) {
    State& s = *m_state;
    // A broken channel stays broken, so every later call fails too.
    if (s.broken) return Open::Broken;
    while (n > 0) {
        if (!s.pullReady) {
            const size_t take = std::min(n, kHeaderBytes - s.pending.size());
            s.pending.insert(s.pending.end(), data, data + take);
            data += take;
            n -= take;
            if (s.pending.size() < kHeaderBytes) break;
            // Once the header is complete the pull state starts, and the stored key is wiped
            // because it is no longer needed.
            if (crypto_secretstream_xchacha20poly1305_init_pull(&s.pull, s.pending.data(), s.pullKey.data()) != 0) {
                s.broken = true;
                return Open::Broken;
            }
            sodium_memzero(s.pullKey.data(), kKeyBytes);
            s.pullReady = true;
            s.pending.clear();
            continue;
        }
        if (s.want == 0) {
            const size_t take = std::min(n, kLengthBytes - s.pending.size());
            s.pending.insert(s.pending.end(), data, data + take);
            data += take;
            n -= take;
            if (s.pending.size() < kLengthBytes) break;
            // For example, the length bytes 00 00 01 00 give clen 256 and a whole record of 260
            // bytes.
            const size_t clen = (size_t(s.pending[0]) << 24) | (size_t(s.pending[1]) << 16) |
                                (size_t(s.pending[2]) << 8) | size_t(s.pending[3]);
            // A length shorter than one authentication overhead, or longer than the largest sealed
            // record, breaks the channel before anything is buffered.
            if (clen < kABytes || clen > kMaxRecordPlain + kABytes) {
                s.broken = true;
                return Open::Broken;
            }
            s.want = kLengthBytes + clen;
            s.pending.reserve(s.want);
            continue;
        }
        const size_t take = std::min(n, s.want - s.pending.size());
        s.pending.insert(s.pending.end(), data, data + take);
        data += take;
        n -= take;
        if (s.pending.size() < s.want) break;
        const size_t clen = s.want - kLengthBytes;
        const size_t at = plain.size();
        // The plain output grows by clen minus kABytes for each record, which is the decrypted
        // size.
        plain.resize(at + clen - kABytes);
        unsigned char tag = 0;
        unsigned long long got = 0;
        // A record that fails authentication, or that carries any tag other than MESSAGE, breaks
        // the channel.
        if (crypto_secretstream_xchacha20poly1305_pull(&s.pull, plain.data() + at, &got, &tag,
                                                       s.pending.data() + kLengthBytes, clen, s.pending.data(),
                                                       kLengthBytes) != 0 ||
            tag != crypto_secretstream_xchacha20poly1305_TAG_MESSAGE) {
            // The partial plaintext is wiped and the output trimmed back, so a failed record
            // leaves nothing behind.
            sodium_memzero(plain.data() + at, clen - kABytes);
            plain.resize(at);
            s.broken = true;
            return Open::Broken;
        }
        s.pending.clear();
        s.want = 0;
    }
    return Open::Ok;
}

// True while part of a header or record is buffered.
bool Channel::Pending() const { return !m_state->broken && !m_state->pending.empty(); }

// ---- the exchange ----

struct Handshake::State {
    Role role;
    std::string digits;
    Step result = Step::NeedMore;
    std::vector<uint8_t> out;
    std::vector<uint8_t> in;          // received, not yet consumed
    // Bytes that arrived after the last handshake message. They start with the peer's stream
    // header and belong to the channel.
    std::vector<uint8_t> leftover;
    std::unique_ptr<Channel> channel;

    uint8_t nonceR[kNonceBytes] = {};
    uint8_t nonceS[kNonceBytes] = {};
    Secret<kScalarBytes> scalar;
    uint8_t share[kPointBytes] = {};  // our share
    crypto_generichash_state transcript{};
    Secret<kKeyBytes> confirmR, confirmS, streamRtoS, streamStoR;
    uint8_t th[32] = {};              // the transcript hash

    ~State() {
        // The digits, transcript state and transcript hash are wiped. The other secrets wipe
        // themselves.
        sodium_memzero(&digits[0], digits.size());
        sodium_memzero(&transcript, sizeof transcript);
        sodium_memzero(th, sizeof th);
    }
};

namespace {

// Our share for the given nonces: a fresh scalar times the key's generator.
bool MakeShare(const std::string& digits, const uint8_t* nonceR, const uint8_t* nonceS, uint8_t* scalar,
               uint8_t* share) {
    uint8_t g[kPointBytes];
    if (!MakeGenerator(digits, nonceR, nonceS, g)) return false;
    // A fresh random scalar times the generator. Only a peer that knows the same digits and nonces
    // can build the matching generator.
    crypto_core_ristretto255_scalar_random(scalar);
    return crypto_scalarmult_ristretto255(share, scalar, g) == 0;
}

// The session key from the shared point and the transcript, and the four subkeys.
bool DeriveKeys(const uint8_t* scalar, const uint8_t* peerShare, const uint8_t* th, Secret<kKeyBytes>& confirmR,
                Secret<kKeyBytes>& confirmS, Secret<kKeyBytes>& streamRtoS, Secret<kKeyBytes>& streamStoR) {
    // The peer's share must be a valid point. A product equal to the identity makes scalarmult
    // fail, and the exchange is refused.
    if (crypto_core_ristretto255_is_valid_point(peerShare) != 1) return false;
    Secret<kPointBytes> k;
    if (crypto_scalarmult_ristretto255(k.data(), scalar, peerShare) != 0) return false;  // the identity
    Secret<kKeyBytes> isk;
    crypto_generichash_state st;
    // The shared point keys a BLAKE2b hash over a label and the transcript hash. Both sides reach
    // the same isk only with identical transcripts.
    crypto_generichash_init(&st, k.data(), kPointBytes, kKeyBytes);
    static const char label[] = "tessaro-channel-v1 ISK";
    crypto_generichash_update(&st, reinterpret_cast<const uint8_t*>(label), sizeof label - 1);
    crypto_generichash_update(&st, th, 32);
    crypto_generichash_final(&st, isk.data(), kKeyBytes);
    sodium_memzero(&st, sizeof st);
    // Four subkeys come from one context with ids 1 to 4: two confirmation keys and one stream key
    // for each direction.
    crypto_kdf_derive_from_key(confirmR.data(), kKeyBytes, kConfirmKeyR, kKdfContext, isk.data());
    crypto_kdf_derive_from_key(confirmS.data(), kKeyBytes, kConfirmKeyS, kKdfContext, isk.data());
    crypto_kdf_derive_from_key(streamRtoS.data(), kKeyBytes, kStreamKeyRtoS, kKdfContext, isk.data());
    crypto_kdf_derive_from_key(streamStoR.data(), kKeyBytes, kStreamKeyStoR, kKdfContext, isk.data());
    return true;
}

void Tag(const Secret<kKeyBytes>& key, const uint8_t* th, uint8_t* tag) {
    // The confirmation is a keyed hash of the transcript hash. It can only be produced by holding
    // the confirmation key.
    crypto_generichash(tag, kTagBytes, th, 32, key.data(), kKeyBytes);
}

bool HeadIs(const uint8_t* m, MsgType type) {
    return std::memcmp(m, kMagic, 3) == 0 && m[3] == kVersion && m[4] == type;
}

}  // namespace

Handshake::Handshake(Role role, const std::string& keyDigits) : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    s.role = role;
    s.digits = keyDigits;
    // An empty key, or a library that failed to start, leaves the handshake Malformed from the
    // start. Every Feed then returns that result.
    if (!Init() || keyDigits.empty()) {
        s.result = Step::Malformed;
        return;
    }
    static const char thLabel[] = "tessaro-channel-v1 transcript";
    // Both roles start the transcript with the same label. It then absorbs, in order, the hello,
    // the sender's share message and the head of the receiver's share message.
    crypto_generichash_init(&s.transcript, nullptr, 0, 32);
    crypto_generichash_update(&s.transcript, reinterpret_cast<const uint8_t*>(thLabel), sizeof thLabel - 1);
    // Only the receiver speaks first. Its hello goes to the output and into the transcript.
    if (role == Role::Receiver) {
        randombytes_buf(s.nonceR, kNonceBytes);
        PutHead(s.out, kHelloR);
        s.out.insert(s.out.end(), s.nonceR, s.nonceR + kNonceBytes);
        crypto_generichash_update(&s.transcript, s.out.data(), s.out.size());
    }
}

Handshake::~Handshake() = default;

// Swapping hands over everything queued so far and leaves the queue empty for the next messages.
std::vector<uint8_t> Handshake::TakeOutput() {
    std::vector<uint8_t> out;
    out.swap(m_state->out);
    return out;
}

// After the move the handshake no longer holds a channel, so this returns it once.
std::unique_ptr<Channel> Handshake::TakeChannel() { return std::move(m_state->channel); }

std::vector<uint8_t> Handshake::TakeLeftover() {
    std::vector<uint8_t> left;
    left.swap(m_state->leftover);
    return left;
}

Step Handshake::Feed(const uint8_t* data, size_t n) {
    State& s = *m_state;
    // Once the handshake is done, later bytes are kept as leftover for the channel.
    if (s.result == Step::Done) {
        s.leftover.insert(s.leftover.end(), data, data + n);
        return s.result;
    }
    // A failed handshake keeps returning its failure.
    if (s.result != Step::NeedMore) return s.result;
    s.in.insert(s.in.end(), data, data + n);

    // Any failure drops the buffered input, and the result stays fixed from then on.
    auto fail = [&](Step why) {
        s.result = why;
        s.in.clear();
        return why;
    };
    // The channel with our push stream; its header goes out as the first bytes of our records.
    auto finish = [&](const Secret<kKeyBytes>& pushKey, const Secret<kKeyBytes>& pullKey, size_t used) {
        // The sender pushes with the sender-to-receiver key and the receiver with the other, so
        // each side's push key matches the peer's pull key.
        auto cs = std::make_unique<Channel::State>();
        uint8_t header[kHeaderBytes];
        crypto_secretstream_xchacha20poly1305_init_push(&cs->push, header, pushKey.data());
        cs->pullKey = pullKey;
        s.out.insert(s.out.end(), header, header + kHeaderBytes);
        s.channel.reset(new Channel(std::move(cs)));
        // The bytes after the last message, counted by used, become leftover.
        s.leftover.assign(s.in.begin() + used, s.in.end());
        s.in.clear();
        s.result = Step::Done;
        return Step::Done;
    };

    // A message is recognised by its head; anything else (an old peer's command block, noise) is malformed.
    if (s.in.size() < kHead) return Step::NeedMore;
    // An all-zero share means no share has been made yet, which tells the step apart without a
    // separate state field.
    const uint8_t* m = s.in.data();
    if (s.role == Role::Sender) {
        // Waiting for the hello (no share made yet) or the receiver's share and confirmation.
        bool haveShare = !sodium_is_zero(s.share, kPointBytes);
        if (!haveShare) {
            if (!HeadIs(m, kHelloR)) return fail(Step::Malformed);
            if (s.in.size() < kHelloRBytes) return Step::NeedMore;
            std::memcpy(s.nonceR, m + kHead, kNonceBytes);
            // The whole hello goes into the transcript before the share message, matching the
            // receiver's order.
            crypto_generichash_update(&s.transcript, m, kHelloRBytes);
            randombytes_buf(s.nonceS, kNonceBytes);
            if (!MakeShare(s.digits, s.nonceR, s.nonceS, s.scalar.data(), s.share)) return fail(Step::Malformed);
            const size_t at = s.out.size();
            PutHead(s.out, kShareS);
            s.out.insert(s.out.end(), s.nonceS, s.nonceS + kNonceBytes);
            s.out.insert(s.out.end(), s.share, s.share + kPointBytes);
            crypto_generichash_update(&s.transcript, s.out.data() + at, kShareSBytes);
            // The hello is consumed. If the receiver's share came in the same read, it is handled
            // right away.
            s.in.erase(s.in.begin(), s.in.begin() + kHelloRBytes);
            if (s.in.size() < kHead) return Step::NeedMore;
            m = s.in.data();
        }
        if (!HeadIs(m, kShareR)) return fail(Step::Malformed);
        if (s.in.size() < kShareRBytes) return Step::NeedMore;
        // Only the head and share of the receiver's message enter the transcript. Its confirmation
        // tag is checked against the hash of that transcript.
        crypto_generichash_update(&s.transcript, m, kShareRHeadBytes);
        crypto_generichash_final(&s.transcript, s.th, 32);
        if (!DeriveKeys(s.scalar.data(), m + kHead, s.th, s.confirmR, s.confirmS, s.streamRtoS, s.streamStoR))
            return fail(Step::Malformed);
        // The scalar is wiped as soon as the keys exist.
        sodium_memzero(s.scalar.data(), kScalarBytes);
        uint8_t expect[kTagBytes];
        Tag(s.confirmR, s.th, expect);
        // crypto_verify_32 compares the tags in constant time. On a mismatch a reject goes out, so
        // the receiver learns the key was wrong.
        if (crypto_verify_32(expect, m + kShareRHeadBytes) != 0) {
            PutHead(s.out, kReject);
            return fail(Step::WrongKey);
        }
        PutHead(s.out, kConfirmS);
        uint8_t tag[kTagBytes];
        Tag(s.confirmS, s.th, tag);
        s.out.insert(s.out.end(), tag, tag + kTagBytes);
        // The whole 69-byte message is consumed before the leftover is taken.
        return finish(s.streamStoR, s.streamRtoS, kShareRBytes);
    }

    // Receiver: the sender's share, then its confirmation (or its refusal of ours).
    bool sentShare = !sodium_is_zero(s.share, kPointBytes);
    if (!sentShare) {
        if (!HeadIs(m, kShareS)) return fail(Step::Malformed);
        if (s.in.size() < kShareSBytes) return Step::NeedMore;
        std::memcpy(s.nonceS, m + kHead, kNonceBytes);
        crypto_generichash_update(&s.transcript, m, kShareSBytes);
        // The receiver makes its share only after the sender's nonce is known, since the generator
        // depends on both nonces.
        if (!MakeShare(s.digits, s.nonceR, s.nonceS, s.scalar.data(), s.share)) return fail(Step::Malformed);
        const size_t at = s.out.size();
        PutHead(s.out, kShareR);
        s.out.insert(s.out.end(), s.share, s.share + kPointBytes);
        crypto_generichash_update(&s.transcript, s.out.data() + at, kShareRHeadBytes);
        crypto_generichash_final(&s.transcript, s.th, 32);
        // The sender's share starts after the head and nonce, that is 21 bytes into its message.
        if (!DeriveKeys(s.scalar.data(), m + kHead + kNonceBytes, s.th, s.confirmR, s.confirmS, s.streamRtoS,
                        s.streamStoR))
            return fail(Step::Malformed);
        sodium_memzero(s.scalar.data(), kScalarBytes);
        uint8_t tag[kTagBytes];
        Tag(s.confirmR, s.th, tag);
        s.out.insert(s.out.end(), tag, tag + kTagBytes);
        // The sender's message is consumed. A confirmation or reject that arrived with it is
        // checked right away.
        s.in.erase(s.in.begin(), s.in.begin() + kShareSBytes);
        if (s.in.size() < kHead) return Step::NeedMore;
        m = s.in.data();
    }
    // A reject means the sender found our confirmation wrong, so both sides report WrongKey.
    if (HeadIs(m, kReject)) return fail(Step::WrongKey);
    if (!HeadIs(m, kConfirmS)) return fail(Step::Malformed);
    if (s.in.size() < kConfirmSBytes) return Step::NeedMore;
    uint8_t expect[kTagBytes];
    Tag(s.confirmS, s.th, expect);
    if (crypto_verify_32(expect, m + kHead) != 0) return fail(Step::WrongKey);
    return finish(s.streamRtoS, s.streamStoR, kConfirmSBytes);
}

}  // namespace sc
