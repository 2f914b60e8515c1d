/*
 * Writes the captured-file list as UTF-16LE text after a byte-order mark: each path ends in CR LF,
 * and every wchar_t is stored low byte first. Bytes are buffered and written in pieces of about 64
 * KiB. A failed write deletes the partial file and returns false.
 */
#include "file_list.h"

#include <windows.h>

#include "win_util.h"

bool WriteFileList(const std::wstring& path, const std::vector<std::wstring>& files) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string bytes = "\xFF\xFE";
    bool ok = true;
    auto flush = [&] {
        ok = ok && WriteAll(file, bytes.data(), static_cast<DWORD>(bytes.size()));
        bytes.clear();
    };
    for (const std::wstring& line : files) {
        for (wchar_t c : line + L"\r\n") {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
        }
        // Once ok is false it stays false, so later flushes only empty the buffer.
        if (bytes.size() >= (1u << 16)) flush();
    }
    flush();
    ::CloseHandle(file);
    if (!ok) ::DeleteFileW(path.c_str());
    return ok;
}
