// A fresh folder under the temp folder for one test, removed with everything in it afterwards.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>

// Owns one uniquely named folder for its lifetime: the constructor creates it and the destructor
// deletes it with everything inside.
class TempDir {
public:
    TempDir() {
        wchar_t base[MAX_PATH];
        ::GetTempPathW(MAX_PATH, base);
        static int counter = 0;
        // GetTempPathW ends in a backslash; the process id keeps parallel test processes apart and
        // the static counter keeps folders of one process apart, so names end for example in
        // 4120-1, then 4120-2.
        path_ = std::wstring(base) + L"tessaro-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                std::to_wstring(++counter);
        ::CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~TempDir() {
        // SHFileOperationW takes a list ended by two nulls, here the string's own terminator plus
        // this appended one; the flags delete recursively with no dialogs.
        std::wstring from = path_ + L'\0';  // double-terminated for the shell
        SHFILEOPSTRUCTW op{};
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
        ::SHFileOperationW(&op);
    }
    // Copying is forbidden so that exactly one object deletes the folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

    // Writes UTF-8 text as it is.
    void Write(const std::wstring& name, const std::string& bytes) const {
        // CREATE_ALWAYS replaces an existing file, and the bytes go out with no conversion or
        // byte-order mark.
        HANDLE h = ::CreateFileW((*this / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        ::CloseHandle(h);
    }
    std::string Read(const std::wstring& name) const {
        HANDLE h = ::CreateFileW((*this / name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return {};
        std::string bytes;
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(h, buffer, sizeof(buffer), &got, nullptr) && got) bytes.append(buffer, got);
        ::CloseHandle(h);
        return bytes;
    }

private:
    std::wstring path_;
};
