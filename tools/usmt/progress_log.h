// The progress log the product reads while a tool runs: one line per event,
// "date, time, key, value" with a comma and a blank before each field, in the system's ANSI
// code page. Each line is written whole, so a reader never sees half a line.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

class ProgressLog {
public:
    ProgressLog() = default;
    ~ProgressLog();
    ProgressLog(const ProgressLog&) = delete;
    ProgressLog& operator=(const ProgressLog&) = delete;

    // Starts a new log at the path; without one the lines are dropped, and only the final
    // error message reaches the console.
    void Open(const std::wstring& path);
    void Line(const std::wstring& key, const std::wstring& value);

    // "totalSizeInMBToTransfer, 30.67"
    void TotalSize(uint64_t bytes);
    // "totalPercentageCompleted, N" whenever the whole percentage grows.
    void Progress(uint64_t doneBytes, uint64_t totalBytes);
    // "errorMessage, ..." when there is a message, then "errorCode, N" as the last line.
    int End(int code, const std::wstring& message);

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
    int m_lastPercent = -1;
};
