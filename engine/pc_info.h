// The PC information file PCInfo.txt: this PC's operating-system facts, the sending PC's
// accounts and selected data per drive, and the number of captured files. Read and written
// only through the private-profile functions. Every function takes the file's path, which
// is the program folder's PCInfo.txt unless a caller says otherwise.
#pragma once
#include <string>

#include "engine/system_info.h"
#include "services/selection_types.h"

std::wstring PcInfoPath();

constexpr int kMaxAccountKeys = 5;
constexpr int64_t kSystemDriveAllowance = 262144000;  // 250 MiB
constexpr int64_t kPerAccountAllowance = 20971520;    // 20 MiB

// Writes OSVER, OSSKU, OSARCI and LANG of section OS.
void WriteOsSection(const SystemInfo& info, const std::wstring& path = PcInfoPath());

// Compares the sending PC's OS section with this PC: 0 compatible, 12 system version,
// 11 interface language, 10 architecture (first failing test in that order). Updates
// info.uiLanguage with this PC's interface language.
int CheckCompatibility(SystemInfo& info, const std::wstring& path = PcInfoPath());
// The same with this PC's interface language given.
int CheckCompatibilityWith(const SystemInfo& info, LANGID thisLanguage, const std::wstring& path);

// Rewrites sections ACCOUNT (at most five) and DISK (with the system-drive allowance).
void WriteSelectionInfo(const AccountList& accounts, const DriveList& drives,
                        const std::wstring& path = PcInfoPath());
void WriteSelectionInfoFor(const AccountList& accounts, const DriveList& drives,
                           const std::wstring& systemDrive, const std::wstring& path);

// Writes FILESNUM of section SCAN; deleteFirst removes the old key before writing.
void WriteFileCount(int count, bool deleteFirst, const std::wstring& path = PcInfoPath());
// FILESNUM of section SCAN, 0 when missing or not a number.
int ReadFileCount(const std::wstring& path = PcInfoPath());

// One account as the receiving PC reads it from an ACCOUNT key.
struct AccountEntry {
    std::wstring domain;
    std::wstring userName;
    std::wstring fullName;  // the user name when the entry has none
};
// Splits "domain,user,full name": at the first comma, then the next; the rest is the full name.
AccountEntry ParseAccountEntry(const std::wstring& entry);
// ACCOUNT1 .. ACCOUNT5, stopping at the first missing key.
std::vector<AccountEntry> ReadAccountEntries(const std::wstring& path = PcInfoPath());
