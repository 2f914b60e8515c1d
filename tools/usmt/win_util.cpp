/*
 * Win32 helpers shared by the tools: the system's text for an error number, long-path prefixing,
 * loops that move a whole buffer, and case-blind comparisons built on one upper-casing routine. No
 * function keeps state.
 */
#include "win_util.h"

std::wstring SystemMessage(DWORD error) {
    wchar_t* text = nullptr;
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                   FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // FormatMessageW returns the character count without the terminator and allocates the text,
    // which is freed with LocalFree; a number with no system text becomes "error " followed by the
    // number.
    std::wstring message = n && text ? std::wstring(text, n) : L"error " + std::to_wstring(error);
    if (text) ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return message;
}

std::wstring LongPath(const std::wstring& path) {
    // Prefixed paths pass as they are; relative paths and those with no drive or UNC start are
    // returned unchanged.
    if (path.compare(0, 4, L"\\\\?\\") == 0) return path;
    const bool drive = path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    const bool unc = path.compare(0, 2, L"\\\\") == 0;
    if (!drive && !unc) return path;
    // The prefix turns off the system's own tidying of the path, so it is done first: a
    // doubled backslash (such as "E:\" + "\JXQ"), "." and ".." parts and forward slashes are
    // taken as the system takes them without the prefix.
    std::wstring full(MAX_PATH, L'\0');
    DWORD n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    // GetFullPathNameW returns the length without the terminator when the path fits, and the size
    // needed with it when it does not, so n equal to the buffer size means too small.
    if (n >= full.size()) {  // a long path: n is the room it needs
        full.assign(n + 1, L'\0');
        n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    // A failed call (n is 0) prefixes the untidied path. Example: "C:/a/../b" becomes \\?\C:\b,
    // and \\srv\share\x becomes \\?\UNC\srv\share\x.
    std::wstring tidy = n > 0 && n < full.size() ? full.substr(0, n) : path;
    if (tidy.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + tidy.substr(2);
    return L"\\\\?\\" + tidy;
}

bool ReadExact(HANDLE file, void* buffer, DWORD size) {
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        DWORD got = 0;
        // A read that succeeds with zero bytes is the end of the file, so the loop stops instead
        // of spinning.
        if (!::ReadFile(file, p, size, &got, nullptr) || got == 0) return false;
        p += got;
        size -= got;
    }
    return true;
}

bool WriteAll(HANDLE file, const void* data, DWORD size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        DWORD written = 0;
        if (!::WriteFile(file, p, size, &written, nullptr)) return false;
        // A zero-byte write with no failure would loop forever; it is reported as
        // ERROR_WRITE_FAULT so the caller still finds a reason in GetLastError().
        if (written == 0) {
            ::SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        p += written;
        size -= written;
    }
    return true;
}

std::wstring Upper(std::wstring text) {
    if (!text.empty()) ::CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b) { return Upper(a) == Upper(b); }

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}
