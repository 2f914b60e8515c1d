// What the engine's end-to-end tests share: a program folder with the migration tools in a
// temp folder, rules files built by the product's own code, tool runs through the product's
// driver, and file helpers.
#pragma once
#include <windows.h>
#include <lmcons.h>
#include <shellapi.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../unit/temp_dir.h"
#include "engine/rules_file.h"
#include "engine/usmt_driver.h"
#include "framework/handles.h"
#include "wizard/show_message.h"

namespace e2e {

inline void DeleteTree(const std::wstring& path) {
    std::wstring from = path + L'\0';
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    ::SHFileOperationW(&op);
}

inline bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline void MakeFolders(const std::wstring& path) {
    size_t slash = path.rfind(L'\\');
    if (!Exists(path) && slash != std::wstring::npos && slash > 2) MakeFolders(path.substr(0, slash));
    ::CreateDirectoryW(path.c_str(), nullptr);
}

inline bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = bytes.empty() || ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
    return ok && written == bytes.size();
}

inline std::string ReadBytes(const std::wstring& path) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(h, buffer, sizeof(buffer), &got, nullptr) && got) bytes.append(buffer, got);
    ::CloseHandle(h);
    return bytes;
}

// A file of pseudo-random bytes (the same for the same seed), written a megabyte at a time.
inline bool WriteNoiseFile(const std::wstring& path, uint64_t size, uint32_t seed) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    std::vector<uint32_t> block(1 << 18);
    uint32_t x = seed | 1;
    bool ok = true;
    for (uint64_t left = size; left > 0 && ok;) {
        for (uint32_t& v : block) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            v = x;
        }
        DWORD chunk = static_cast<DWORD>(left < block.size() * 4 ? left : block.size() * 4);
        DWORD written = 0;
        ok = ::WriteFile(h, block.data(), chunk, &written, nullptr) && written == chunk;
        left -= chunk;
    }
    ::CloseHandle(h);
    return ok;
}

// Byte-for-byte comparison, streamed.
inline bool SameContent(const std::wstring& a, const std::wstring& b) {
    HANDLE ha = ::CreateFileW(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE hb = ::CreateFileW(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    bool same = ha != INVALID_HANDLE_VALUE && hb != INVALID_HANDLE_VALUE;
    std::vector<char> ba(1 << 20), bb(1 << 20);
    while (same) {
        DWORD ga = 0, gb = 0;
        same = ::ReadFile(ha, ba.data(), static_cast<DWORD>(ba.size()), &ga, nullptr) &&
               ::ReadFile(hb, bb.data(), static_cast<DWORD>(bb.size()), &gb, nullptr) && ga == gb &&
               std::equal(ba.begin(), ba.begin() + ga, bb.begin());
        if (ga == 0) break;
    }
    if (ha != INVALID_HANDLE_VALUE) ::CloseHandle(ha);
    if (hb != INVALID_HANDLE_VALUE) ::CloseHandle(hb);
    return same;
}

// Every file below a folder, as paths relative to it.
inline void ListFiles(const std::wstring& folder, const std::wstring& prefix, std::vector<std::wstring>& out) {
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ListFiles(folder + L"\\" + name, prefix + name + L"\\", out);
        else out.push_back(prefix + name);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
}

inline std::wstring UserName() {
    wchar_t name[UNLEN + 1];
    DWORD n = UNLEN + 1;
    return ::GetUserNameW(name, &n) ? name : L"";
}

inline std::wstring ComputerName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
    return ::GetComputerNameW(name, &n) ? name : L"PC";
}

inline std::wstring ProfilesFolder() {
    wchar_t path[MAX_PATH];
    DWORD n = ::GetEnvironmentVariableW(L"USERPROFILE", path, MAX_PATH);
    std::wstring profile(path, n);
    return profile.substr(0, profile.rfind(L'\\'));
}

// A program folder in a temp folder: the rules template beside the program and the tools in x64\.
class TestProgram {
public:
    TestProgram() {
        const std::wstring dist = GetAppDir() + L"\\..\\..\\dist";
        m_tools = m_root.path() + L"\\x64";
        ::CreateDirectoryW(m_tools.c_str(), nullptr);
        ::CopyFileW((dist + L"\\MigCustom.xml").c_str(), (m_root.path() + L"\\MigCustom.xml").c_str(), FALSE);
        for (const wchar_t* file : {L"scanstate.exe", L"loadstate.exe", L"migapp.xml", L"config.xml"})
            ::CopyFileW((dist + L"\\x64\\" + file).c_str(), (m_tools + L"\\" + file).c_str(), FALSE);
    }
    TestProgram(const TestProgram&) = delete;
    TestProgram& operator=(const TestProgram&) = delete;
    const std::wstring& path() const { return m_root.path(); }
    const std::wstring& tools() const { return m_tools; }
    bool Ready() const { return Exists(m_tools + L"\\scanstate.exe") && Exists(m_tools + L"\\loadstate.exe"); }

    // The tool folder's rules file made as the wizard makes it: template, file rules, folder rules.
    void BuildRules(const std::vector<std::wstring>& files, const std::vector<std::wstring>& folders,
                    std::vector<int>* results = nullptr) const {
        const std::wstring rules = m_tools + L"\\MigCustom.xml";
        ::CopyFileW((m_root.path() + L"\\MigCustom.xml").c_str(), rules.c_str(), FALSE);
        fw::CComInit com(COINIT_APARTMENTTHREADED);
        fw::CComPtr<IXMLDOMDocument> doc;
        CreateRulesDocument(&doc);
        LoadRules(rules, doc.get());
        for (const std::wstring& file : files) {
            int added = AddPatternRule(kRuleFile, file, doc.get());
            if (results) results->push_back(added);
        }
        for (const std::wstring& folder : folders) {
            int added = AddPatternRule(kRuleFolder, folder, doc.get());
            if (results) results->push_back(added);
        }
        SaveRules(rules, doc.get());
    }
    void WriteRules(const std::string& xml) const { WriteBytes(m_tools + L"\\MigCustom.xml", xml); }

    // Runs a tool as the wizard does: command from the driver, started in the tool folder.
    int Scan(const std::wstring& storeFolder) {
        BuildScanCommand(driver, storeFolder, path());
        RunCommand(driver.commandLine, m_tools);
        return ReadScanResult(path());
    }
    int Load(const std::wstring& storeFolder, const std::wstring& mappingArgs) {
        BuildLoadCommand(driver, storeFolder, mappingArgs, path());
        RunCommand(driver.commandLine, m_tools);
        return ReadLoadResult(path());
    }
    std::string ScanLog() const { return ReadBytes(m_root / L"progress.txt"); }
    std::string LoadLog() const { return ReadBytes(m_root / L"progress_load.txt"); }

    UsmtDriver driver;

private:
    TempDir m_root;
    std::wstring m_tools;
};

// Whether scripts/test found that this machine cannot mount a disk at all (and said so): only
// then may a full-disk case be skipped.
inline bool SmallDiskImpossibleHere() {
    wchar_t value[8] = {};
    return ::GetEnvironmentVariableW(L"TESSARO_NO_SMALL_DISK", value, 8) && value[0] == L'1';
}

// The small disk mounted for the tests (empty when there is none).
inline std::wstring SmallDisk() {
    wchar_t disk[MAX_PATH] = {};
    // The marker is read through the file API, which sees the disk as the Wine server does.
    if (!::GetEnvironmentVariableW(L"TESSARO_SMALL_DISK", disk, MAX_PATH) ||
        ReadBytes(std::wstring(disk) + L"\\small-disk.marker") != "small\n")
        return {};
    return disk;
}

// Fills a disk with one file, then gives back `room` bytes of it; the file is deleted with the
// object.
class DiskFiller {
public:
    DiskFiller(const std::wstring& disk, LONGLONG room)
        : m_path(disk + L"\\filler-" + std::to_wstring(::GetCurrentProcessId())) {
        HANDLE fill = ::CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (fill == INVALID_HANDLE_VALUE) return;
        std::string block(256 * 1024, 'f');
        DWORD written = 0;
        LONGLONG filled = 0;
        while (::WriteFile(fill, block.data(), static_cast<DWORD>(block.size()), &written, nullptr) && written)
            filled += written;
        // Then in ever smaller pieces, so the disk is full to the byte.
        for (DWORD step = 4096; step > 0; step /= 8)
            while (::WriteFile(fill, block.data(), step, &written, nullptr) && written) filled += written;
        LARGE_INTEGER keep{};
        keep.QuadPart = filled > room ? filled - room : 0;
        ::SetFilePointerEx(fill, keep, nullptr, FILE_BEGIN);
        ::SetEndOfFile(fill);
        ::CloseHandle(fill);
        m_ok = true;
    }
    ~DiskFiller() { ::DeleteFileW(m_path.c_str()); }
    DiskFiller(const DiskFiller&) = delete;
    DiskFiller& operator=(const DiskFiller&) = delete;
    bool ok() const { return m_ok; }

private:
    std::wstring m_path;
    bool m_ok = false;
};

// The store file below a store folder.
inline std::wstring StoreFile(const std::wstring& storeFolder) { return storeFolder + L"\\USMT\\USMT.MIG"; }

}  // namespace e2e
