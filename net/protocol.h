// The command protocol between the two PCs of a network run: the fixed-size command block,
// the command vocabulary, the store's resume rule and the numbers around a transfer. Pure
// functions only, so every rule tests without sockets or windows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace proto {

// The block is 256 bytes of UTF-16LE text; it is formatted in a buffer of 260 code units.
constexpr int kBlockBytes = 256;
constexpr int kBlockUnits = kBlockBytes / 2;
constexpr int kFormatUnits = 260;
constexpr unsigned short kPort = 20101;

// Commands (compared case-sensitively as whole strings, except where noted).
extern const wchar_t kConnect[];     // "|.CONNECT"
extern const wchar_t kInit[];        // "|.INIT"
extern const wchar_t kCheck[];       // "|.CHECK"
extern const wchar_t kDataInfo[];    // "|.DATAINFO"
extern const wchar_t kAccount[];     // "|.ACCOUNT"
extern const wchar_t kScan[];        // "|.SCAN"
extern const wchar_t kFinishScan[];  // "|.FINISHSCAN"
extern const wchar_t kCopy[];        // "|.COPY"
extern const wchar_t kFinishCopy[];  // "|.FINISHCOPY"
extern const wchar_t kFinish[];      // "|.FINISH"

// Marker names of the name field.
extern const wchar_t kNoFileName[];  // " \"\" ": no file follows
extern const wchar_t kNewName[];     // "NEW": no file follows; a fresh store was built

// Files the receiving PC keeps, relative to its program folder.
extern const wchar_t kPcInfoName[];     // "PCInfo.txt"
extern const wchar_t kAppListName[];    // "Applist.ini"
extern const wchar_t kRulesName[];      // "MigCustom.xml"
extern const wchar_t kStoreName[];      // "USMT.MIG"
extern const wchar_t kStoreFolder[];    // "USMT"
extern const wchar_t kStorePath[];      // "USMT\USMT.MIG"

struct CmdBlock {
    std::wstring command;
    std::wstring name;
    int64_t size = 0;
    int64_t param = 0;
};

// The 256 bytes of a block: "HEADER?command?name?size?param", zero-filled; a text of more
// than 127 code units is cut at byte 256 without its terminator.
std::vector<uint8_t> FormatCmdBlock(const std::wstring& command, const std::wstring& name, int64_t size,
                                    int64_t param);
// The block's text as it was formatted (for the log).
std::wstring CmdBlockText(const std::wstring& command, const std::wstring& name, int64_t size, int64_t param);

// Parses 256 received bytes. The text ends at the first zero unit (or after 128 units); it is
// split at "?" with runs of "?" counting as one separator, the first field is skipped and the
// next four are command, name, size and param. A block with fewer than five fields or with
// anything but a signed 64-bit decimal in size or param is malformed: the result is false and
// the block must be ignored like an unknown command (the reader stays in step, since a block
// is always 256 bytes).
bool ParseCmdBlock(const uint8_t* bytes, CmdBlock& out);
// A signed 64-bit decimal: an optional "-" and 1 to 19 digits, no blanks, no overflow.
bool ParseInt64(const std::wstring& text, int64_t& value);

// Collects one block across partial reads.
class BlockCollector {
public:
    // How many bytes are still missing from the block.
    int Missing() const { return kBlockBytes - m_count; }
    // Appends up to Missing() bytes; returns how many were taken. Complete() says when the
    // block is whole; Reset() starts the next one.
    int Add(const uint8_t* data, int n);
    bool Complete() const { return m_count == kBlockBytes; }
    const uint8_t* Bytes() const { return m_bytes; }
    void Reset();

private:
    uint8_t m_bytes[kBlockBytes] = {};
    int m_count = 0;
};

// The 16-bit Internet checksum (RFC 1071) over little-endian words; an odd last byte is added
// as a value 0..255.
uint16_t BlockChecksum(const uint8_t* data, int n);

// True when a name from a block is a plain file name: not empty, no "\", "/", ":" or "..".
bool IsPlainFileName(const std::wstring& name);

// Resume of the store on the receiving PC.
// The RESUME question is asked only when a local store can be read (localLength >= 0).
bool AsksResumeQuestion(int64_t localLength);
struct ResumeChoice {
    int reason = 0;      // 0, or 226 when the local store is longer than the sending PC's
    int64_t offset = 0;  // where the transfer starts
};
// answer: the result of the question (6 = Yes); not used without a local store.
ResumeChoice ChooseResumeOffset(int64_t localLength, int answer, int64_t storeLength);
// True when the first 100 received bytes are checked against the local bytes at the offset.
bool ChecksResumedBytes(int64_t offset);
constexpr int kResumeCheckBytes = 100;
constexpr int64_t kResumeOverlap = 1024;

struct DiskCheck {
    float needKB = 0;  // 1.5 x the kilobytes still to come
    float freeKB = 0;
    bool enough = true;
};
DiskCheck CheckDiskSpace(int64_t storeLength, int64_t offset, uint64_t freeBytes);

// The sending thread's plan for one file: the block's numbers, where the data starts and how
// it is cut into pieces. The first piece travels with the block in one call.
constexpr int64_t kSendPiece = 51200;
constexpr int kReceivePiece = 40960;
struct SendPlan {
    int64_t length = 0;      // the file's length (the block's size)
    int64_t blockParam = 0;  // the block's param (-1: an offset the file does not have)
    int64_t start = 0;       // first byte sent
    int64_t firstBytes = 0;  // bytes sent with the block (0: the block goes alone)
};
// isCopy: the store transfer, whose param is the offset asked for.
SendPlan MakeSendPlan(bool isCopy, int64_t length, int64_t param);
// The piece that follows position pos (0 when the file is done).
int64_t NextPiece(const SendPlan& plan, int64_t pos);
// Every piece of the plan in order, the first one being the one with the block.
std::vector<int64_t> PlanPieces(const SendPlan& plan);

// The sending PC's transfer clock, ticked once a second while the store goes out.
class TransferClock {
public:
    void Reset() { *this = TransferClock(); }
    // With the bytes sent so far and the file's length: false when nothing has gone out yet
    // (no message then); else percent and the estimated seconds remaining (at least 1).
    bool Tick(uint64_t bytesSent, uint64_t fileLength, uint64_t& percent, uint64_t& remaining);

private:
    uint64_t m_ticks = 0;
    uint64_t m_lastSent = 0;
    uint64_t m_remaining = 0;
};

// "%02d:%02d:%02d" of seconds as hours, minutes, seconds; hours may take more digits.
std::wstring FormatRemainingTime(uint64_t seconds);
// A run's elapsed time: hours within the day, minutes and seconds, two digits each.
std::wstring FormatElapsed(int64_t seconds);

}  // namespace proto
