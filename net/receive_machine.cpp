/*
 * Turns the receiving PC's stream of bytes into file writes and session events. Feed switches
 * between collecting a 256-byte block (state 1) and taking the file bytes that block announces
 * (state 2). OnBlock checks the session order, picks the target file and opens it through
 * StartFile and the sink. TakeFileBytes writes each piece, but first holds back the opening bytes
 * of a resumed store until their checksum matches the local bytes. FinishFile returns to state 1
 * and DispatchCommand reports the event. Every failure goes through Fail to the sink's End, and
 * the caller must report each block it sends through SentBlock while the order is enforced.
 */
#include "net/receive_machine.h"

#include <algorithm>
#include <cwctype>

using namespace proto;

namespace {

// Compares unit by unit after towupper. Strings of different length never match.
bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towupper(a[i]) != std::towupper(b[i])) return false;
    return true;
}

// Builds the "command, name, size, param" text used by the log lines.
std::wstring Numbers(const CmdBlock& b) {
    return b.command + L", " + b.name + L", " + std::to_wstring(b.size) + L", " + std::to_wstring(b.param);
}

// A piece of a file goes to the log only now and then: the first, every 256th (about 10 MB)
// and the last, so the log costs nothing next to the transfer.
constexpr int kPieceLogEvery = 256;

}  // namespace

// In state 2 the rest of the file is clamped to 1..40960. For example, size 100000 with 81920
// received gives 18080. The lower bound of 1 keeps a read from ever asking for zero bytes.
int CReceiveMachine::WantBytes() const {
    if (m_state == 1) return m_collector.Missing();
    int64_t rest = m_block.size - m_received;
    return static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(rest, kReceivePiece)));
}

// Each branch returns how many bytes it used, so one read can carry the end of a file followed by
// the next block.
void CReceiveMachine::Feed(const uint8_t* data, int n) {
    while (n > 0) {
        int used;
        if (m_state == 1) {
            used = m_collector.Add(data, n);
            if (m_collector.Complete()) {
                // The block is copied out and the collector reset before parsing, so the collector
                // is empty for the next block whatever OnBlock goes on to do.
                uint8_t bytes[kBlockBytes];
                std::copy(m_collector.Bytes(), m_collector.Bytes() + kBlockBytes, bytes);
                m_collector.Reset();
                if (!ParseCmdBlock(bytes, m_block)) {
                    m_sink.Log(L"Ignored a malformed block");
                    // A malformed block is cleared so that no later step acts on stale fields.
                    m_block = CmdBlock();
                } else {
                    OnBlock();
                }
            }
        } else {
            used = TakeFileBytes(data, n);
        }
        data += used;
        n -= used;
    }
}

// Closes any open file before clearing the per-file state. m_ordered is left as it is, so
// enforcement carries over to the next connection.
void CReceiveMachine::Reset(int archCode) {
    ConnectionClosed();
    m_archCode = archCode;
    m_state = 1;
    m_collector.Reset();
    m_block = CmdBlock();
    m_received = 0;
    m_resumeOffset = 0;
    m_checkValue = 0;
    m_heldCount = 0;
    m_pieces = 0;
    m_expected = kConnect;
    m_askedOffset = 0;
}

// Any command not in the table, such as "|.FINISH", leaves m_expected empty, so no block is
// accepted until another block is sent. For "|.COPY" the offset asked for is remembered.
void CReceiveMachine::SentBlock(const std::wstring& command, int64_t param) {
    static const struct {
        const wchar_t* sent;
        const wchar_t* answer;
    } kAnswers[] = {{kInit, kCheck}, {kCheck, kDataInfo}, {kScan, kFinishScan}, {kCopy, kCopy}, {kFinishCopy, kFinishCopy}};
    m_expected.clear();
    for (const auto& entry : kAnswers)
        if (command == entry.sent) m_expected = entry.answer;
    if (command == kCopy) m_askedOffset = param;
}

bool CReceiveMachine::AcceptInOrder() {
    if (!m_ordered) return true;
    const CmdBlock& b = m_block;
    // A rejected block's attachment is still consumed through SkipAttachment, so the stream stays
    // in step.
    if (m_expected.empty() || b.command != m_expected) {
        m_sink.Log(L"Ignored block out of the session order: " + b.command);
        SkipAttachment();
        return false;
    }
    m_expected.clear();  // each block of ours is answered once
    // An answer with -1 passes here, and OnBlock then ends the session with 226 without reading a
    // file.
    if (b.command == kCopy && b.param != m_askedOffset && b.param != -1) {
        m_sink.Log(L"The store answer has another offset than the one asked for");
        Fail(226);
        return false;
    }
    if ((b.command == kCheck || b.command == kDataInfo || b.command == kFinishCopy) && b.size > kMaxSmallFile) {
        m_sink.Log(L"Refused file of " + std::to_wstring(b.size) + L" bytes for " + b.command);
        Fail(226);
        return false;
    }
    return true;
}

void CReceiveMachine::SkipAttachment() {
    // The bytes a block announces still follow it: they are read and dropped.
    const CmdBlock& b = m_block;
    // For "|.COPY" the bytes start at param, because the store is sent from that offset. Nothing
    // is skipped when no bytes follow.
    if (b.name == kNoFileName || b.name == kNewName || b.size <= 0) return;
    int64_t start = b.command == kCopy ? b.param : 0;
    if (start < 0 || start >= b.size) return;
    // With m_fileOk false, TakeFileBytes counts the bytes without writing them, and FinishFile
    // dispatches nothing.
    m_fileOk = false;
    m_resumeOffset = start;
    m_received = start;
    m_checkValue = 0;
    m_pieces = 0;
    m_state = 2;
}

void CReceiveMachine::ConnectionClosed() {
    if (m_fileOk) m_sink.CloseFile();
    m_fileOk = false;
}

void CReceiveMachine::OnBlock() {
    const CmdBlock& b = m_block;
    // The resume offset is zero for every block except "|.COPY", which takes its param.
    m_resumeOffset = 0;
    // This log line matches case-insensitively, so a differently cased command is logged here even
    // though it is ignored later.
    if (EqualsNoCase(b.command, kCopy)) m_sink.Log(L"COPY CMD: " + Numbers(b));
    if (b.command == kCopy) m_resumeOffset = b.param;
    m_sink.Log(L"Getting CMD: " + Numbers(b));
    m_sink.Log(L"Header: " + b.command + L", " + std::to_wstring(b.size) + L", 256");
    if (!AcceptInOrder()) {
        // If SkipAttachment moved to state 2, the offset still marks where the skipped bytes
        // start, so it is kept.
        if (m_state == 1) m_resumeOffset = 0;
        return;
    }

    if (b.command == kConnect) {
        DispatchCommand();
    } else if (b.command == kCheck) {
        StartFile(b.name, true, kPcInfoName);
    } else if (b.command == kDataInfo) {
        // An archCode of 7 gives "x86\MigCustom.xml"; any other value gives "x64\MigCustom.xml".
        StartFile(std::wstring(m_archCode == 7 ? L"x86\\" : L"x64\\") + kRulesName, false, nullptr);
    } else if (b.command == kFinishScan) {
        // "NEW" means no file follows and a fresh store was built, so the local store files are
        // deleted before the event goes out.
        if (b.name == kNewName) m_sink.DeleteStoreFiles();
        DispatchCommand();
    } else if (b.command == kCopy) {
        if (b.param < 0) {
            // The sending PC has no such offset in its store: nothing follows.
            m_resumeOffset = 0;
            Fail(226);
            return;
        }
        // The folder is made before the store is opened inside it.
        m_sink.MakeStoreFolder();
        StartFile(kStorePath, false, nullptr);
    } else if (b.command == kFinishCopy) {
        StartFile(b.name, true, kAppListName);
    } else {
        m_sink.Log(L"Ignored command: " + b.command);
    }
}

void CReceiveMachine::StartFile(const std::wstring& relativePath, bool nameFromBlock, const wchar_t* expectedName) {
    m_heldCount = 0;
    m_pieces = 0;
    m_checkValue = 0;
    // The name must be plain and must equal the expected name, ignoring case. A refused name ends
    // the session, yet state 2 below still reads the announced bytes and drops them.
    if (nameFromBlock && !(IsPlainFileName(relativePath) && EqualsNoCase(relativePath, expectedName))) {
        // Only the file this command carries may be written, and only in the program folder.
        m_sink.Log(L"Refused file name: " + relativePath);
        m_fileOk = false;
        Fail(0);
    } else {
        // A name from a block is written under the protocol's own spelling of it.
        m_fileOk = FileCreate(nameFromBlock ? std::wstring(expectedName) : relativePath);
    }
    // The resume check applies only to the store, and only once it has been opened.
    if (m_fileOk && m_block.command == kCopy) PrepareResumeCheck();
    m_state = 2;
    m_received = m_resumeOffset;
    // When the offset already reaches the size, no bytes follow. An open file finishes at once,
    // and a failed one returns straight to state 1.
    if (m_received >= m_block.size) {
        if (m_fileOk) {
            FinishFile();
        } else {
            m_state = 1;
            m_received = 0;
            m_resumeOffset = 0;
        }
    }
}

bool CReceiveMachine::FileCreate(const std::wstring& relativePath) {
    m_sink.Log(L"FileCreate");
    // A size of 0 is refused with reason 0. An offset beyond the size is refused with 226. A
    // non-zero offset opens the existing file for resuming.
    if (m_block.size == 0) {
        Fail(0);
        return false;
    }
    if (m_block.size < m_resumeOffset) {
        Fail(226);
        return false;
    }
    if (!m_sink.OpenFile(relativePath, m_resumeOffset != 0)) {
        Fail(0);
        return false;
    }
    return true;
}

void CReceiveMachine::PrepareResumeCheck() {
    m_checkValue = 0;
    if (m_resumeOffset == 0) return;
    m_sink.SeekFile(m_resumeOffset);
    // The local bytes at the offset are read (up to 100) and their checksum is stored. The file is
    // then sought back, so the incoming bytes overwrite from the offset.
    if (!ChecksResumedBytes(m_resumeOffset)) return;
    uint8_t local[kResumeCheckBytes] = {};
    int got = m_sink.ReadFile(local, kResumeCheckBytes);
    m_checkValue = BlockChecksum(local, got < 0 ? 0 : got);
    m_sink.SeekFile(m_resumeOffset);
}

int CReceiveMachine::TakeFileBytes(const uint8_t* data, int n) {
    int64_t rest = m_block.size - m_received;
    // k never exceeds the rest of the file, so any bytes beyond it go back to Feed for the next
    // block.
    int k = static_cast<int>(std::min<int64_t>(n, rest));
    m_received += k;
    ++m_pieces;
    bool last = m_received >= m_block.size;
    if (m_pieces == 1 || last || m_pieces % kPieceLogEvery == 0)
        m_sink.Log(L"Data: " + m_block.command + L", " + std::to_wstring(m_block.size) + L", " +
                   std::to_wstring(m_received) + L", " + std::to_wstring(k));
    if (m_fileOk) {
        int used = 0;
        if (m_checkValue != 0) {
            // The first bytes of a resumed store must match the bytes already held there.
            int target = static_cast<int>(std::min<int64_t>(kResumeCheckBytes, m_block.size - m_resumeOffset));
            int take = std::min(k, target - m_heldCount);
            std::copy(data, data + take, m_held + m_heldCount);
            m_heldCount += take;
            used = take;
            if (m_heldCount == target) {
                if (BlockChecksum(m_held, m_heldCount) != m_checkValue) {
                    m_sink.Log(L"Resumed data does not match the local store");
                    m_sink.CloseFile();
                    m_fileOk = false;
                    // After a mismatch, the remaining bytes of the file are still counted and
                    // dropped.
                    Fail(226);
                } else {
                    m_checkValue = 0;
                    WriteOut(m_held, m_heldCount);
                }
            }
        }
        // Covers bytes past the held part of this piece, and every byte once no check is pending.
        if (m_fileOk && m_checkValue == 0 && used < k) WriteOut(data + used, k - used);
    }
    if (last) FinishFile();
    return k;
}

void CReceiveMachine::WriteOut(const uint8_t* data, int n) {
    // A failed write closes the file and ends the session with 0. The file's remaining bytes are
    // then dropped.
    if (m_sink.WriteFile(data, n)) return;
    // A file that cannot be written is not complete: the run cannot go on with it.
    m_sink.Log(L"파일 쓰기 에러!");
    m_sink.CloseFile();
    m_fileOk = false;
    Fail(0);
}

void CReceiveMachine::FinishFile() {
    // The result is captured before the file state is cleared, so the event goes out only for a
    // file that stayed good.
    bool ok = m_fileOk;
    if (m_fileOk) m_sink.CloseFile();
    m_fileOk = false;
    m_resumeOffset = 0;
    m_state = 1;
    m_received = 0;
    // A file that failed has already ended the session; its command is not acted on.
    if (ok) DispatchCommand();
}

void CReceiveMachine::DispatchCommand() {
    static const struct {
        const wchar_t* command;
        int code;
    } kTable[] = {{kConnect, kEvtConnect},       {kCheck, kEvtCheck}, {kDataInfo, kEvtDataInfo},
                  {kFinishScan, kEvtFinishScan}, {kCopy, kEvtCopy},   {kFinishCopy, kEvtFinishCopy}};
    // A command not in the table dispatches nothing but still returns to state 1.
    for (const auto& entry : kTable)
        if (m_block.command == entry.command) {
            m_sink.Dispatch(entry.code, m_block.param);
            break;
        }
    m_state = 1;
    m_received = m_resumeOffset;
}

// Only reports to the sink. The callers set the state that follows.
void CReceiveMachine::Fail(int reason) { m_sink.End(reason); }
