// A receive sink that keeps its files in memory and records what the reader did, for the
// unit tests and the fuzzer of the receiving state machine.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "net/receive_machine.h"

// Implements ReceiveSink over an in-memory map keyed by relative path, with at most one file open
// at a time and one position shared by reads, writes and seeks.
class MemoryReceiveSink : public ReceiveSink {
public:
    std::map<std::wstring, std::vector<uint8_t>> files;  // relative path -> content
    // Each Dispatch call as a (code, param) pair, in call order.
    std::vector<std::pair<int, int64_t>> dispatched;
    std::vector<int> ended;
    std::vector<std::wstring> opened;
    // When set, OpenFile fails, just as failWrite makes WriteFile fail, so tests can drive the
    // error paths of the machine.
    bool failOpen = false;
    bool failWrite = false;
    int deletes = 0;
    bool keepLog = false;
    std::vector<std::wstring> log;

    bool OpenFile(const std::wstring& path, bool resume) override {
        // A second open while a file is open is refused, so CloseFile has to come first.
        if (failOpen || m_open) return false;
        // Resuming needs a file that already exists; a fresh open creates or empties it; either
        // way the position starts at 0.
        if (resume && !files.count(path)) return false;
        if (!resume) files[path].clear();
        m_path = path;
        m_pos = 0;
        m_open = true;
        opened.push_back(path);
        return true;
    }
    bool SeekFile(int64_t pos) override {
        if (!m_open || pos < 0) return false;
        m_pos = pos;
        return true;
    }
    int ReadFile(uint8_t* data, int n) override {
        if (!m_open) return -1;
        const auto& f = files[m_path];
        int got = 0;
        // Reading stops at the end of the file, so a short count marks the end of the data and a
        // position at or past the end gives 0.
        while (got < n && m_pos + got < static_cast<int64_t>(f.size())) {
            data[got] = f[static_cast<size_t>(m_pos + got)];
            ++got;
        }
        m_pos += got;
        return got;
    }
    bool WriteFile(const uint8_t* data, int n) override {
        if (!m_open || failWrite) return false;
        auto& f = files[m_path];
        // Writing past the end grows the file, and resize zero-fills any gap left by a SeekFile
        // beyond the end.
        if (static_cast<int64_t>(f.size()) < m_pos + n) f.resize(static_cast<size_t>(m_pos + n));
        std::copy(data, data + n, f.begin() + static_cast<std::ptrdiff_t>(m_pos));
        m_pos += n;
        return true;
    }
    void CloseFile() override { m_open = false; }
    void MakeStoreFolder() override {}
    void DeleteStoreFiles() override {
        ++deletes;
        // Only the store file is dropped, so the tests can still inspect the other received files.
        files.erase(L"USMT\\USMT.MIG");
    }
    void Dispatch(int code, int64_t param) override { dispatched.emplace_back(code, param); }
    void End(int reason) override { ended.push_back(reason); }
    void Log(const std::wstring& text) override {
        if (keepLog) log.push_back(text);
    }
    bool IsOpen() const { return m_open; }

private:
    std::wstring m_path;
    int64_t m_pos = 0;
    bool m_open = false;
};
