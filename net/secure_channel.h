// The secure channel under the network session: the two PCs prove to each other that they
// know the same six-digit transfer key (shown on the old PC, typed on the new one) without
// sending it, agree on fresh keys for this one connection, and then carry the session's byte
// stream in sealed records, one authenticated stream per direction.
//
// Everything here comes from libsodium; nothing in this file is a primitive of its own. The
// wire format is described in docs/secure_channel.md.
//
// Use: both sides call Init() once (the key is made with the library's random source). Each side makes a Handshake, sends TakeOutput() after the
// constructor and after every Feed(), and feeds it every received byte until Feed() says Done
// (then TakeChannel() and TakeLeftover(), the bytes that already belong to records) or
// WrongKey / Malformed (then send TakeOutput() once more, which tells a peer with the wrong key
// so, and close the connection: one connection is one guess of the key). The receiver speaks
// first; the sender sends nothing until the receiver's hello, so a connection that closes
// before it (a search probe) is no guess at all.
// Sealing and opening are pure byte work, so the same code runs over sockets, in memory and
// in the fuzzer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sc {

// A record carries at most this many plain bytes (a file piece is 51,200 bytes, a block 256).
constexpr size_t kMaxRecordPlain = 65536;

// Prepares the library once (thread safe, may be called again); false = it cannot be used,
// and no channel may be made.
bool Init();

// Six random decimal digits, e.g. L"482915" (uniform; a leading zero is allowed).
std::wstring MakeTransferKey();
// The key as it is shown to the user: L"482 915". Anything but six digits comes back as it is.
std::wstring GroupTransferKey(const std::wstring& digits);
// The key as the user typed it: six digits, with blanks (space, tab) allowed anywhere around
// and between them ("482915", "482 915", " 482 915 "). On success digits holds the six ASCII
// digits; anything else (fewer or more digits, letters, other signs) gives false.
bool ParseTransferKey(const std::wstring& typed, std::string& digits);

// Sender = the old PC (listens, shows the key); Receiver = the new PC (connects, types it).
enum class Role { Sender, Receiver };
enum class Step {
    NeedMore,   // send TakeOutput() and feed more received bytes
    Done,       // both sides proved the key; TakeChannel() and TakeLeftover()
    WrongKey,   // the peer does not know the key (or is not the peer it claims): close
    Malformed,  // the peer sent something that is no handshake of ours: close
};

class Channel;

class Handshake {
public:
    // keyDigits: the six ASCII digits from ParseTransferKey / the made key.
    Handshake(Role role, const std::string& keyDigits);
    ~Handshake();
    Handshake(const Handshake&) = delete;
    Handshake& operator=(const Handshake&) = delete;

    // Bytes to send now (after the constructor and after each Feed); empties the buffer.
    std::vector<uint8_t> TakeOutput();
    // Received bytes. Bytes after the end of the handshake are kept for TakeLeftover().
    // Once a result other than NeedMore was given, every later call gives the same result.
    Step Feed(const uint8_t* data, size_t n);
    // After Done: the channel (once; later calls give nullptr).
    std::unique_ptr<Channel> TakeChannel();
    // After Done: received bytes that already belong to records (feed them to the channel).
    std::vector<uint8_t> TakeLeftover();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// One sealed stream per direction. A record that fails its check, comes out of order, belongs
// to another session or another direction, is longer than the bound, or follows a final
// record makes the channel Broken for good.
class Channel {
public:
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Appends one record carrying the n bytes to out (n <= kMaxRecordPlain; a longer buffer is
    // split into several records).
    void Seal(const uint8_t* data, size_t n, std::vector<uint8_t>& out);
    enum class Open { Ok, Broken };
    // Received bytes; the plain bytes of every record completed by them are appended to plain.
    Open Feed(const uint8_t* data, size_t n, std::vector<uint8_t>& plain);
    // A record has begun but is not complete yet (a connection closed now was cut short).
    bool Pending() const;

private:
    friend class Handshake;
    struct State;
    explicit Channel(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

}  // namespace sc
