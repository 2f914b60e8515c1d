/*
 * Holds the session's wire rules for command blocks, which carry "HEADER?command?name?size?param"
 * as 16-bit little-endian units in a fixed block. FormatCmdBlock writes a block, ParseCmdBlock
 * reads it back, BlockCollector gathers one from arriving pieces, and BlockChecksum sums bytes.
 * The rest are pure decisions for the transfer code: whether and where a store file resumes,
 * whether the disk has room, how a file is cut into pieces of kSendPiece bytes, and how progress
 * and times are shown.
 */
#include "net/protocol.h"

#include <algorithm>
#include <cstring>

namespace proto {

const wchar_t kConnect[] = L"|.CONNECT";
const wchar_t kInit[] = L"|.INIT";
const wchar_t kCheck[] = L"|.CHECK";
const wchar_t kDataInfo[] = L"|.DATAINFO";
const wchar_t kAccount[] = L"|.ACCOUNT";
const wchar_t kScan[] = L"|.SCAN";
const wchar_t kFinishScan[] = L"|.FINISHSCAN";
const wchar_t kCopy[] = L"|.COPY";
const wchar_t kFinishCopy[] = L"|.FINISHCOPY";
const wchar_t kFinish[] = L"|.FINISH";

const wchar_t kNoFileName[] = L" \"\" ";
const wchar_t kNewName[] = L"NEW";

const wchar_t kPcInfoName[] = L"PCInfo.txt";
const wchar_t kAppListName[] = L"Applist.ini";
const wchar_t kRulesName[] = L"MigCustom.xml";
const wchar_t kStoreName[] = L"USMT.MIG";
const wchar_t kStoreFolder[] = L"USMT";
const wchar_t kStorePath[] = L"USMT\\USMT.MIG";

std::wstring CmdBlockText(const std::wstring& command, const std::wstring& name, int64_t size, int64_t param) {
    return L"HEADER?" + command + L"?" + name + L"?" + std::to_wstring(size) + L"?" + std::to_wstring(param);
}

std::vector<uint8_t> FormatCmdBlock(const std::wstring& command, const std::wstring& name, int64_t size,
                                    int64_t param) {
    // Formatted into a zeroed buffer of 260 units; the first 256 bytes travel.
    wchar_t buffer[kFormatUnits] = {};
    std::wstring text = CmdBlockText(command, name, size, param);
    // Text beyond the buffer is cut, and only the first kBlockUnits units travel, each written low
    // byte first. Units past the text stay zero, which ends the text for the reader.
    size_t units = std::min<size_t>(text.size(), kFormatUnits - 1);
    for (size_t i = 0; i < units; ++i) buffer[i] = text[i];
    std::vector<uint8_t> block(kBlockBytes);
    for (int i = 0; i < kBlockUnits; ++i) {
        uint16_t u = static_cast<uint16_t>(buffer[i]);
        block[2 * i] = static_cast<uint8_t>(u & 0xFF);
        block[2 * i + 1] = static_cast<uint8_t>(u >> 8);
    }
    return block;
}

bool ParseInt64(const std::wstring& text, int64_t& value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == L'-') {
        negative = true;
        ++i;
    }
    // At most 19 digits keeps the magnitude below 10^19, so it cannot overflow 64 unsigned bits.
    // The limit then allows -9223372036854775808 but not its positive. A plus sign, an empty text
    // or a lone minus is refused.
    if (i == text.size() || text.size() - i > 19) return false;
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c < L'0' || c > L'9') return false;
        magnitude = magnitude * 10 + static_cast<uint64_t>(c - L'0');
    }
    const uint64_t limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
    if (magnitude > limit) return false;
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

bool ParseCmdBlock(const uint8_t* bytes, CmdBlock& out) {
    out = CmdBlock();
    // The text as the receiver sees it in its zeroed 512-byte copy: at most 128 units.
    std::wstring text;
    for (int i = 0; i < kBlockUnits; ++i) {
        wchar_t c = static_cast<wchar_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        if (c == 0) break;
        text.push_back(c);
    }
    std::vector<std::wstring> fields;
    size_t pos = 0;
    while (pos < text.size() && fields.size() < 5) {
        size_t sep = text.find(L'?', pos);
        if (sep == std::wstring::npos) sep = text.size();
        if (sep > pos) fields.push_back(text.substr(pos, sep - pos));
        pos = sep + 1;
    }
    if (fields.size() < 5) return false;
    int64_t size = 0, param = 0;
    if (!ParseInt64(fields[3], size) || !ParseInt64(fields[4], param)) return false;
    out.command = fields[1];
    out.name = fields[2];
    out.size = size;
    out.param = param;
    return true;
}

int BlockCollector::Add(const uint8_t* data, int n) {
    // Takes no more than the block still misses and returns how many bytes it took, so the caller
    // passes the rest of its data on to the next block.
    int take = std::min(n, Missing());
    if (take <= 0) return 0;
    std::memcpy(m_bytes + m_count, data, static_cast<size_t>(take));
    m_count += take;
    return take;
}

void BlockCollector::Reset() {
    std::memset(m_bytes, 0, sizeof(m_bytes));
    m_count = 0;
}

uint16_t BlockChecksum(const uint8_t* data, int n) {
    uint32_t sum = 0;
    int i = 0;
    // Adds 16-bit little-endian words, with an odd last byte added as a low byte, folds the
    // carries back twice and inverts: bytes 01 02 sum to 0x0201 and give 0xFDFE.
    for (; i + 1 < n; i += 2) sum += static_cast<uint32_t>(data[i] | (data[i + 1] << 8));
    if (n % 2 == 1) sum += data[n - 1];
    uint32_t s = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~(s + (s >> 16)) & 0xFFFF);
}

bool IsPlainFileName(const std::wstring& name) {
    if (name.empty()) return false;
    // Separators and a colon are refused, and so is any "..", even inside a name like "a..b".
    if (name.find_first_of(L"\\/:") != std::wstring::npos) return false;
    return name.find(L"..") == std::wstring::npos;
}

bool AsksResumeQuestion(int64_t localLength) { return localLength >= 0; }

ResumeChoice ChooseResumeOffset(int64_t localLength, int answer, int64_t storeLength) {
    ResumeChoice choice;
    // A negative local length or any answer other than 6 gives the default choice; a local file
    // longer than the store gives reason 226.
    if (localLength < 0 || answer != 6) return choice;
    if (localLength > storeLength) {
        choice.reason = 226;
        return choice;
    }
    // Resumes kResumeOverlap bytes before the local end, so those bytes arrive again; a local file
    // no longer than that starts at 0.
    choice.offset = localLength > kResumeOverlap ? localLength - kResumeOverlap : 0;
    return choice;
}

bool ChecksResumedBytes(int64_t offset) { return offset > kResumeOverlap; }

DiskCheck CheckDiskSpace(int64_t storeLength, int64_t offset, uint64_t freeBytes) {
    DiskCheck check;
    // Needs half again as much as the bytes still to come, so 10240 KB left needs 15360 KB. Free
    // space is counted in whole KB, rounded down.
    float need = static_cast<float>(storeLength - offset) / 1024.0f;
    check.needKB = 1.5f * need;
    check.freeKB = static_cast<float>(freeBytes / 1024);
    check.enough = !(check.freeKB < check.needKB);
    return check;
}

SendPlan MakeSendPlan(bool isCopy, int64_t length, int64_t param) {
    SendPlan plan;
    plan.length = length;
    if (isCopy) {
        // An offset the file does not have (also a negative one) answers -1 with no data.
        if (param < 0 || param >= length) {
            plan.blockParam = -1;
            plan.start = length;
            return plan;
        }
        plan.start = param;
    }
    plan.blockParam = param;
    int64_t rest = length - plan.start;
    plan.firstBytes = rest < kSendPiece ? rest : kSendPiece;
    return plan;
}

int64_t NextPiece(const SendPlan& plan, int64_t pos) {
    // Only a first piece of a whole 51200 bytes is followed by more pieces.
    if (plan.firstBytes < kSendPiece || pos >= plan.length) return 0;
    return std::min(plan.length - pos, kSendPiece);
}

// A copy of a 120000-byte file from param 0 gives pieces of 51200, 51200 and 17600. From param
// 100000 it gives a single piece of 20000, after which NextPiece stops. An offset the file lacks
// gives no pieces.
std::vector<int64_t> PlanPieces(const SendPlan& plan) {
    std::vector<int64_t> pieces;
    if (plan.firstBytes == 0) return pieces;
    pieces.push_back(plan.firstBytes);
    int64_t pos = plan.start + plan.firstBytes;
    for (int64_t n; (n = NextPiece(plan, pos)) > 0; pos += n) pieces.push_back(n);
    return pieces;
}

bool TransferClock::Tick(uint64_t bytesSent, uint64_t fileLength, uint64_t& percent, uint64_t& remaining) {
    if (bytesSent == 0 || fileLength == 0) return false;
    percent = bytesSent * 100 / fileLength;
    ++m_ticks;
    if (bytesSent != m_lastSent) {
        m_lastSent = bytesSent;
        // Scales the tick count by the share of the file sent so far: 10 ticks for a quarter of
        // the file estimate 40 in all, leaving 30. The figure holds until more bytes are sent and
        // never goes below 1.
        uint64_t estimate = m_ticks * fileLength / bytesSent;
        m_remaining = estimate > m_ticks ? estimate - m_ticks : 1;
    }
    remaining = m_remaining;
    return true;
}

std::wstring FormatRemainingTime(uint64_t seconds) {
    auto two = [](uint64_t v) {
        std::wstring t = std::to_wstring(v);
        return t.size() < 2 ? L"0" + t : t;
    };
    // Hours are not wrapped, and every part has at least two digits: 3725 gives "01:02:05".
    return two(seconds / 3600) + L":" + two((seconds % 3600) / 60) + L":" + two(seconds % 60);
}

std::wstring FormatElapsed(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    // Only the time within a day is shown: 90000 seconds gives "01:00:00".
    int64_t withinDay = seconds % 86400;
    return FormatRemainingTime(static_cast<uint64_t>(withinDay));
}

}  // namespace proto
