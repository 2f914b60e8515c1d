/*
 * Writes the progress log. Open creates the file, and Line stamps each entry with local time,
 * converts it to the ANSI code page and writes it in one WriteFile call. TotalSize and Progress
 * add the fixed size and percentage keys, and End writes the closing message and code. Without an
 * open file, lines are dropped, but End still prints its message to stderr.
 */
#include "progress_log.h"

#include <cstdio>

ProgressLog::~ProgressLog() {
    if (m_file != INVALID_HANDLE_VALUE) ::CloseHandle(m_file);
}

void ProgressLog::Open(const std::wstring& path) {
    if (path.empty()) return;
    // Shared for reading and writing: the product polls the log while it grows.
    m_file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_file == INVALID_HANDLE_VALUE)
        std::fwprintf(stderr, L"cannot create the progress log %ls (error %lu)\n", path.c_str(), ::GetLastError());
}

void ProgressLog::Line(const std::wstring& key, const std::wstring& value) {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    wchar_t stamp[40];
    std::swprintf(stamp, 40, L"%04u-%02u-%02u, %02u:%02u:%02u, ", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    std::wstring line = stamp + key + L", " + value;
    if (m_file == INVALID_HANDLE_VALUE) return;
    line += L"\r\n";
    // The first conversion call only measures the bytes needed, and the second fills the buffer of
    // that size.
    int n = ::WideCharToMultiByte(CP_ACP, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, line.data(), static_cast<int>(line.size()), bytes.data(), n, nullptr, nullptr);
    DWORD written = 0;
    ::WriteFile(m_file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void ProgressLog::TotalSize(uint64_t bytes) {
    wchar_t megabytes[32];
    // Bytes are shown in MiB with two decimals: 1572864 bytes gives "1.50".
    std::swprintf(megabytes, 32, L"%.2f", static_cast<double>(bytes) / (1024.0 * 1024.0));
    Line(L"totalSizeInMBToTransfer", megabytes);
}

void ProgressLog::Progress(uint64_t doneBytes, uint64_t totalBytes) {
    // A total of 0 counts as 100 percent. Integer division rounds down, so 999 of 1000 gives 99.
    int percent = totalBytes == 0 ? 100 : static_cast<int>(doneBytes * 100 / totalBytes);
    // m_lastPercent starts at -1, so the first call always writes, even at 0. A repeated or
    // smaller percentage writes nothing.
    if (percent <= m_lastPercent) return;
    m_lastPercent = percent;
    Line(L"totalPercentageCompleted", std::to_wstring(percent));
}

int ProgressLog::End(int code, const std::wstring& message) {
    if (!message.empty()) {
        Line(L"errorMessage", message);
        std::fwprintf(stderr, L"%ls\n", message.c_str());
    }
    // The code is always the last line, after the message when there is one.
    Line(L"errorCode", std::to_wstring(code));
    return code;
}
