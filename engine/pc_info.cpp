/*
 * Reads and writes the profile file PCInfo.txt that carries system data, chosen accounts, drive
 * sizes and the scanned file count between the two PCs. Values go through the Windows profile
 * functions, and every write first makes sure the file exists with a UTF-16LE byte-order mark.
 * CheckCompatibilityWith compares the OS section stored in the file with this PC's values and
 * returns 12, 11, 10 or 0. Accounts are stored as "domain,name,full name" under ACCOUNT1, ACCOUNT2
 * and onward and are read back in order until the first empty key.
 */
#include "engine/pc_info.h"

#include <cwchar>
#include <cwctype>

#include "services/services.h"

namespace {

std::wstring ReadValue(const wchar_t* section, const wchar_t* key, DWORD room, const std::wstring& path) {
    std::wstring buffer(room + 1, L'\0');
    // room is the number of characters kept; the extra one is for the terminator, and the string
    // is cut to the count returned, so with room 4 a stored "123456" reads as "1234".
    DWORD n = ::GetPrivateProfileStringW(section, key, L"", buffer.data(), room + 1, path.c_str());
    buffer.resize(n);
    return buffer;
}

// A new file starts with the UTF-16LE byte-order mark, so the profile functions keep account
// and drive names in any script instead of the ANSI code page.
void CreateUnicodeFileIfMissing(const std::wstring& path) {
    // CREATE_NEW fails on an existing file, so an existing file's content and encoding are never
    // touched.
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    const BYTE bom[2] = {0xFF, 0xFE};
    DWORD written = 0;
    ::WriteFile(h, bom, 2, &written, nullptr);
    ::CloseHandle(h);
}

void WriteValue(const wchar_t* section, const wchar_t* key, const std::wstring& value, const std::wstring& path) {
    CreateUnicodeFileIfMissing(path);
    ::WritePrivateProfileStringW(section, key, value.c_str(), path.c_str());
}

// Leading decimal digits as a number; 0 when there are none.
int LeadingNumber(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    // Whitespace, then one sign, are skipped: " -42x" gives -42, and "abc" or "" gives 0.
    bool negative = i < text.size() && text[i] == L'-';
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) ++i;
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;  // garbage saturates instead of overflowing
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

std::wstring PcInfoPath() { return GetAppPath(L"PCInfo.txt"); }

void WriteOsSection(const SystemInfo& info, const std::wstring& path) {
    WriteValue(L"OS", L"OSVER", std::to_wstring(info.osCode), path);
    WriteValue(L"OS", L"OSSKU", std::to_wstring(info.editionCode), path);
    WriteValue(L"OS", L"OSARCI", std::to_wstring(info.archCode), path);
    WriteValue(L"OS", L"LANG", std::to_wstring(info.uiLanguage), path);
}

int CheckCompatibility(SystemInfo& info, const std::wstring& path) {
    info.uiLanguage = ::GetUserDefaultUILanguage();
    return CheckCompatibilityWith(info, info.uiLanguage, path);
}

int CheckCompatibilityWith(const SystemInfo& info, LANGID thisLanguage, const std::wstring& path) {
    // All three tests run; the most serious failure wins.
    std::wstring sendingVersion = ReadValue(L"OS", L"OSVER", 4, path);
    // A missing OSVER reads as 0, so then only this PC's codes 1 and 5 fail; with a stored 7, any
    // code below 7 fails too.
    bool versionFails = info.osCode == 1 || info.osCode == 5 || info.osCode < LeadingNumber(sendingVersion);

    std::wstring sendingLanguage = ReadValue(L"OS", L"LANG", 19, path);
    // The stored LANG is compared as text with this PC's language number in decimal; a missing
    // value never matches and fails.
    bool languageFails = ::lstrcmpiW(sendingLanguage.c_str(), std::to_wstring(thisLanguage).c_str()) != 0;

    std::wstring sendingArch = ReadValue(L"OS", L"OSARCI", 4, path);
    // Fails only when the file records "8" and this PC's architecture is kArch32; a missing value
    // passes.
    bool archFails = ::lstrcmpiW(sendingArch.c_str(), L"8") == 0 && info.archCode == kArch32;

    // Both version and architecture failing, for example, returns 12.
    if (versionFails) return 12;
    if (languageFails) return 11;
    if (archFails) return 10;
    return 0;
}

void WriteSelectionInfo(const AccountList& accounts, const DriveList& drives, const std::wstring& path) {
    WriteSelectionInfoFor(accounts, drives, GetSystemDrive(), path);
}

void WriteSelectionInfoFor(const AccountList& accounts, const DriveList& drives, const std::wstring& systemDrive,
                           const std::wstring& path) {
    ::WritePrivateProfileStringW(L"ACCOUNT", nullptr, nullptr, path.c_str());
    for (size_t i = 0; i < accounts.size() && i < kMaxAccountKeys; ++i) {
        const st_Account& a = accounts[i];
        WriteValue(L"ACCOUNT", (L"ACCOUNT" + std::to_wstring(i + 1)).c_str(),
                   a.domain + L"," + a.name + L"," + a.fullName, path);
    }

    ::WritePrivateProfileStringW(L"DISK", nullptr, nullptr, path.c_str());
    std::wstring systemRoot = systemDrive + L"\\";
    for (size_t i = 0; i < drives.size(); ++i) {
        int64_t bytes = drives[i].selectedBytes;
        // The system drive also receives the settings and the profiles of every account.
        if (::lstrcmpiW(drives[i].rootPath.c_str(), systemRoot.c_str()) == 0)
            bytes += kSystemDriveAllowance + kPerAccountAllowance * static_cast<int64_t>(accounts.size());
        WriteValue(L"DISK", (L"VOL" + std::to_wstring(i + 1)).c_str(),
                   drives[i].displayName + L"," + std::to_wstring(bytes), path);
    }
}

void WriteFileCount(int count, bool deleteFirst, const std::wstring& path) {
    // Deleting the key first makes the write replace it rather than update it in place.
    if (deleteFirst) ::WritePrivateProfileStringW(L"SCAN", L"FILESNUM", nullptr, path.c_str());
    WriteValue(L"SCAN", L"FILESNUM", std::to_wstring(count), path);
}

// A missing or non-numeric count reads as 0.
int ReadFileCount(const std::wstring& path) { return LeadingNumber(ReadValue(L"SCAN", L"FILESNUM", 19, path)); }

AccountEntry ParseAccountEntry(const std::wstring& entry) {
    AccountEntry a;
    size_t first = entry.find(L',');
    // "PC,bob" gives domain PC, user and full name bob; text without a comma is all domain, and
    // the third field keeps any later commas.
    if (first == std::wstring::npos) {
        a.domain = entry;
    } else {
        a.domain = entry.substr(0, first);
        size_t second = entry.find(L',', first + 1);
        if (second == std::wstring::npos) {
            a.userName = entry.substr(first + 1);
        } else {
            a.userName = entry.substr(first + 1, second - first - 1);
            a.fullName = entry.substr(second + 1);
        }
    }
    if (a.fullName.empty()) a.fullName = a.userName;
    return a;
}

std::vector<AccountEntry> ReadAccountEntries(const std::wstring& path) {
    std::vector<AccountEntry> entries;
    for (int i = 1; i <= kMaxAccountKeys; ++i) {
        std::wstring value = ReadValue(L"ACCOUNT", (L"ACCOUNT" + std::to_wstring(i)).c_str(), 259, path);
        // An empty key ends the list, so entries after a gap are never read.
        if (value.empty()) break;
        entries.push_back(ParseAccountEntry(value));
    }
    return entries;
}
