// The receiving PC's reader of the session stream: blocks collected across partial reads,
// the files that follow some of them written straight to disk piece by piece, the resumed
// store checked against the bytes already held. It knows nothing of sockets or windows: the
// socket feeds it bytes, and everything it does to files and to its owner goes through a sink,
// so the same code runs against real files and in memory (tests and the fuzzer).
#pragma once
#include <cstdint>
#include <string>

#include "net/protocol.h"

class ReceiveSink {
public:
    virtual ~ReceiveSink() = default;
    // Opens relativePath (below the program folder). resume: an existing file for reading and
    // writing; else a new, empty file. False on failure (the sink logs the system error).
    virtual bool OpenFile(const std::wstring& relativePath, bool resume) = 0;
    virtual bool SeekFile(int64_t pos) = 0;
    // Bytes read at the current position, -1 on failure.
    virtual int ReadFile(uint8_t* data, int n) = 0;
    virtual bool WriteFile(const uint8_t* data, int n) = 0;
    virtual void CloseFile() = 0;
    // Creates the store folder; a folder that exists already is fine.
    virtual void MakeStoreFolder() = 0;
    // "NEW": the local store and the apply progress file go.
    virtual void DeleteStoreFiles() = 0;
    // A whole block (with its file) arrived: session event code and the block's param.
    virtual void Dispatch(int code, int64_t param) = 0;
    // The session ends with a reason (WM_ENDMIGRATION to the controller).
    virtual void End(int reason) = 0;
    virtual void Log(const std::wstring& /*text*/) {}
};

// Session event codes of the receiving side.
enum ClientEvent : int {
    kEvtConnect = 331,
    kEvtCheck = 332,
    kEvtDataInfo = 334,
    kEvtMapping = 337,
    kEvtFinishCopy = 339,
    kEvtFinishScan = 342,
    kEvtCopy = 343,
};

class CReceiveMachine {
public:
    // archCode 7 keeps the rules file in x86\, anything else in x64\.
    CReceiveMachine(ReceiveSink& sink, int archCode) : m_sink(sink), m_archCode(archCode) {}

    // Starts over for a new connection (a file still open is closed).
    void Reset(int archCode);

    // How many bytes the next read should ask for: the rest of a block, or up to one piece
    // (40960 bytes) of the file, never beyond the file's end.
    int WantBytes() const;
    // Takes received bytes (any count; more than WantBytes() is handled too).
    void Feed(const uint8_t* data, int n);
    // The connection closed: a file being written is closed.
    void ConnectionClosed();

    // With the order on, a block is acted on only when the session order expects it from the
    // sending PC now (after Reset: "|.CONNECT"; then what answers the last block sent, told
    // by SentBlock); any other block is logged and ignored, and a file after it is read and
    // dropped. The "|.COPY" answer must carry the offset asked for (or -1), and the small
    // files may not exceed kMaxSmallFile: else the session ends with 226 before a byte is written.
    void EnforceOrder(bool on) { m_ordered = on; }
    void SentBlock(const std::wstring& command, int64_t param);
    static constexpr int64_t kMaxSmallFile = 16 * 1024 * 1024;

    int State() const { return m_state; }
    const proto::CmdBlock& LastBlock() const { return m_block; }
    int64_t BytesReceived() const { return m_received; }

private:
    void OnBlock();
    void StartFile(const std::wstring& relativePath, bool nameFromBlock, const wchar_t* expectedName);
    bool FileCreate(const std::wstring& relativePath);
    void PrepareResumeCheck();
    int TakeFileBytes(const uint8_t* data, int n);
    void WriteOut(const uint8_t* data, int n);
    void FinishFile();
    void DispatchCommand();
    void Fail(int reason);
    bool AcceptInOrder();
    void SkipAttachment();

    ReceiveSink& m_sink;
    int m_archCode;
    int m_state = 1;  // 1 expecting a block, 2 file bytes
    proto::BlockCollector m_collector;
    proto::CmdBlock m_block;
    int64_t m_received = 0;      // position reached in the file
    int64_t m_resumeOffset = 0;  // where the file starts
    bool m_fileOk = false;       // the file is open and every byte so far is wanted
    uint16_t m_checkValue = 0;   // checksum of the local bytes at the offset; 0: no check
    uint8_t m_held[proto::kResumeCheckBytes] = {};
    int m_heldCount = 0;
    int m_pieces = 0;  // pieces of the current file (for the log)
    bool m_ordered = false;
    std::wstring m_expected = proto::kConnect;  // the sending PC's next block ("" = none now)
    int64_t m_askedOffset = 0;  // the offset of the "|.COPY" this PC sent
};
