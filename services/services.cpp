/*
 * Resolves every file against the running executable's folder, so results never depend on the
 * current folder. On top of that it appends UTF-8 time-stamped lines to the log, checks whether
 * the store file opens and reads its size, and builds size and count texts with unit words from
 * the language table's COMMON section. QuoteArgument escapes one command-line argument on its own.
 */
#include "services/services.h"

#include <cstdio>
#include <cwchar>

#include "services/language.h"

std::wstring GetAppDir() {
    wchar_t path[260] = {};
    DWORD n = ::GetModuleFileNameW(nullptr, path, 260);
    // A truncated path makes the call return 260, so the length is capped at 259 to leave the
    // buffer's terminating null out of the string.
    std::wstring s(path, n < 260 ? n : 259);
    size_t slash = s.rfind(L'\\');
    if (slash != std::wstring::npos) s.resize(slash);
    return s;
}

std::wstring ProgramFileTitle() {
    wchar_t exe[260] = {};
    DWORD n = ::GetModuleFileNameW(nullptr, exe, 260);
    std::wstring name(exe, n < 260 ? n : 259);
    // With no backslash, rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    name = name.substr(name.rfind(L'\\') + 1);
    size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::wstring GetAppPath(const std::wstring& relativeName) { return GetAppDir() + L"\\" + relativeName; }

std::wstring FormatLogLine(const SYSTEMTIME& t, const std::wstring& text) {
    wchar_t stamp[32];
    std::swprintf(stamp, 32, L"[%04d-%02d-%02d %02d:%02d:%02d] ", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    return stamp + text;
}

namespace {
std::string ToUtf8(const std::wstring& s) {
    if (s.empty()) return {};
    // The first call only measures the UTF-8 length; the second fills a string of exactly that
    // size.
    int n = ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}
}  // namespace

void WriteLog(const std::wstring& text) {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    // Binary append: the line end is written as CR LF exactly once. The path is absolute: the
    // process's current folder belongs to whoever starts a tool, never to the log.
    FILE* f = ::_wfopen(GetAppPath(L"JXQ_LOG.txt").c_str(), L"ab");
    if (!f) return;
    std::string line = ToUtf8(FormatLogLine(now, text)) + "\r\n";
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
}

bool DeleteAppFile(const std::wstring& relativeName) {
    return ::DeleteFileW(GetAppPath(relativeName).c_str()) != FALSE;
}

namespace {
HANDLE OpenStoreForReading() {
    // The share flags allow opening the store while another process still has it open for writing.
    return ::CreateFileW(GetAppPath(L"USMT\\USMT.MIG").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
}  // namespace

int CheckStoreFile() {
    HANDLE h = OpenStoreForReading();
    if (h == INVALID_HANDLE_VALUE) return -1;
    ::CloseHandle(h);
    return 0;
}

int64_t GetStoreFileSize() {
    HANDLE h = OpenStoreForReading();
    if (h == INVALID_HANDLE_VALUE) return -1;
    LARGE_INTEGER size{};
    BOOL ok = ::GetFileSizeEx(h, &size);
    ::CloseHandle(h);
    // A failed size query also gives -1, so callers cannot tell it from a missing file.
    return ok ? size.QuadPart : -1;
}

std::wstring FormatSize(uint64_t bytes) {
    wchar_t number[64];
    const wchar_t* unit;
    // Whole bytes stay an integer; from 1024 on, each step divides by 1024 while the value reaches
    // 1024. For example, 1536 bytes gives 1.5 and reads "1.50 " with UNIT2.
    if (bytes < 1024) {
        std::swprintf(number, 64, L"%d ", static_cast<int>(bytes));
        unit = L"UNIT1";
    } else {
        // Single precision on purpose: 1048575 bytes reads 1024.00 KB, as users have always seen.
        float v = static_cast<float>(bytes) / 1024.0f;
        unit = L"UNIT2";
        if (v >= 1024.0f) {
            v /= 1024.0f;
            unit = L"UNIT3";
            if (v >= 1024.0f) {
                v /= 1024.0f;
                unit = L"UNIT4";
            }
        }
        std::swprintf(number, 64, L"%.2f ", static_cast<double>(v));
    }
    return number + LangText(L"COMMON", unit);
}

std::wstring FormatFileCount(int count) {
    wchar_t number[32];
    std::swprintf(number, 32, L"%d ", count);
    return number + LangText(L"COMMON", L"UNIT5");
}

std::wstring QuoteArgument(const std::wstring& text) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : text) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote stand for themselves only when doubled.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        quoted += c;
        backslashes = 0;
    }
    quoted.append(backslashes * 2, L'\\');  // before the closing quote
    quoted += L'"';
    return quoted;
}
