/*
 * Tests the PC information file that two machines exchange: the OS section this PC writes, the
 * compatibility check against the sending PC's OS section, the account and disk sections written
 * for the data selection, the parsing of account entries, and the scanned file count. The helpers
 * Read and WriteSendingOs go straight through the Windows private profile calls, so each test
 * checks or prepares the file independently of the engine's own readers and writers. Every test
 * works in a fresh TempDir, so no file carries over between cases.
 */
#include <gtest/gtest.h>

#include "engine/pc_info.h"
#include "temp_dir.h"

namespace {

std::wstring Read(const std::wstring& path, const wchar_t* section, const wchar_t* key) {
    wchar_t buffer[300] = {};
    ::GetPrivateProfileStringW(section, key, L"<none>", buffer, 300, path.c_str());
    return buffer;
}

// Only non-null values are written, so a case can leave any of the three keys, or the whole [OS]
// section, absent.
void WriteSendingOs(const std::wstring& path, const wchar_t* osver, const wchar_t* lang, const wchar_t* arch) {
    if (osver) ::WritePrivateProfileStringW(L"OS", L"OSVER", osver, path.c_str());
    if (lang) ::WritePrivateProfileStringW(L"OS", L"LANG", lang, path.c_str());
    if (arch) ::WritePrivateProfileStringW(L"OS", L"OSARCI", arch, path.c_str());
}

TEST(PcInfo, WritesTheOsSectionInOrder) {
    TempDir dir;
    // The four values must appear in the file as OSVER, OSSKU, OSARCI and LANG, in that order.
    SystemInfo info{3, 28, 8, 1033};
    WriteOsSection(info, dir / L"PCInfo.txt");
    std::string bytes = dir.Read(L"PCInfo.txt");
    ASSERT_GE(bytes.size(), 2u);
    // The first two bytes are skipped and the rest is read as UTF-16 text, so the file must begin
    // with a two-byte mark; a 100-byte file gives (100 - 2) / 2 = 49 characters.
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    // Matching one substring with its CRLF line ends checks both the values and the order of the
    // keys.
    EXPECT_NE(text.find(L"[OS]\r\nOSVER=3\r\nOSSKU=28\r\nOSARCI=8\r\nLANG=1033\r\n"), std::wstring::npos);
}

struct CompatibilityCase {
    const char* what;
    int thisOs;
    int thisArch;
    const wchar_t* osver;  // null: key missing
    const wchar_t* lang;
    const wchar_t* arch;
    int expected;
};

TEST(PcInfo, CompatibilityCheck) {
    // Version results outrank language and language outranks architecture: "version and language"
    // gives 12 and "language and architecture" gives 11. A missing or unreadable section gives 11,
    // but 12 on a receiver of version 1. "3abc" counts as 3, while a version too large to fit
    // gives 12.
    const CompatibilityCase cases[] = {
        {"same system", 3, 8, L"3", L"1033", L"8", 0},
        {"older sender", 3, 8, L"2", L"1033", L"8", 0},
        {"newer sender", 2, 8, L"3", L"1033", L"8", 12},
        {"XP receiver", 1, 7, L"1", L"1033", L"7", 12},
        {"refused receiver", 5, 7, L"0", L"1033", L"7", 12},
        {"unlisted receiver, sender 1", 0, 8, L"1", L"1033", L"8", 12},
        {"unlisted receiver, sender 0", 0, 8, L"0", L"1033", L"8", 0},
        {"language differs", 3, 8, L"3", L"1042", L"8", 11},
        {"64 to 32", 3, 7, L"3", L"1033", L"8", 10},
        {"32 to 64", 3, 8, L"3", L"1033", L"7", 0},
        {"32 to 32", 3, 7, L"3", L"1033", L"7", 0},
        {"language and architecture", 3, 7, L"3", L"1042", L"8", 11},
        {"version and language", 2, 8, L"3", L"1042", L"8", 12},
        {"no OS section", 3, 8, nullptr, nullptr, nullptr, 11},
        {"no OS section, XP receiver", 1, 8, nullptr, nullptr, nullptr, 12},
        {"garbage", 3, 8, L"x9", L"\u00FF\u00FEzz", L"8x", 11},
        {"huge version", 3, 8, L"99999999999999", L"1033", L"8", 12},
        {"leading digits", 3, 8, L"3abc", L"1033", L"8", 0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::wstring path = dir / L"PCInfo.txt";
        WriteSendingOs(path, c.osver, c.lang, c.arch);
        // Only this PC's OS version and architecture vary; the language is passed to
        // CheckCompatibilityWith as 1033.
        SystemInfo info{c.thisOs, 0, c.thisArch, 0};
        // Streaming the case name makes a failure report which row of the table broke.
        EXPECT_EQ(CheckCompatibilityWith(info, 1033, path), c.expected) << c.what;
    }
}

TEST(PcInfo, CompatibilityUsesThisPcsLanguageAndRecordsIt) {
    TempDir dir;
    std::wstring path = dir / L"PCInfo.txt";
    // Using this machine's real UI language keeps the test valid on any system; CheckCompatibility
    // takes no language, so it must look it up itself and store it in info.uiLanguage.
    LANGID own = ::GetUserDefaultUILanguage();
    WriteSendingOs(path, L"3", std::to_wstring(own).c_str(), L"8");
    SystemInfo info{3, 0, 8, 0};
    EXPECT_EQ(CheckCompatibility(info, path), 0);
    EXPECT_EQ(info.uiLanguage, own);
}

// Every test account gets the domain OLDPC; the full name defaults to empty.
st_Account Account(const wchar_t* name, const wchar_t* full = L"") {
    st_Account a;
    a.domain = L"OLDPC";
    a.name = name;
    a.fullName = full;
    return a;
}

TEST(PcInfo, SelectionInfoWritesFiveAccountsAndTheSystemDriveAllowance) {
    TempDir dir;
    std::wstring path = dir / L"PCInfo.txt";
    AccountList seven;
    // Seven accounts, of which only five are written; the full name holds a comma, and it is
    // written and read back unescaped.
    for (int i = 1; i <= 7; ++i) seven.push_back(Account((L"user" + std::to_wstring(i)).c_str(), L"Full, Name"));
    DriveList drives{{L"Local Disk (C:)", L"c:\\", 1000}, {L"Data (D:)", L"D:\\", 5}, {L"Other (E:)", L"E:\\", 0}};
    WriteSelectionInfoFor(seven, drives, L"C:", path);

    EXPECT_EQ(Read(path, L"ACCOUNT", L"ACCOUNT1"), L"OLDPC,user1,Full, Name");
    EXPECT_EQ(Read(path, L"ACCOUNT", L"ACCOUNT5"), L"OLDPC,user5,Full, Name");
    EXPECT_EQ(Read(path, L"ACCOUNT", L"ACCOUNT6"), L"<none>");
    // The drive whose root "c:\\" matches the system drive "C:" despite the letter case gets
    // 408944640 added: 1000 + 408944640 = 408945640. The other drives keep their values.
    EXPECT_EQ(Read(path, L"DISK", L"VOL1"), L"Local Disk (C:)," + std::to_wstring(1000 + 408944640ll));
    EXPECT_EQ(Read(path, L"DISK", L"VOL2"), L"Data (D:),5");
    EXPECT_EQ(Read(path, L"DISK", L"VOL3"), L"Other (E:),0");

    // A second write replaces both sections whole.
    WriteSelectionInfoFor({Account(L"solo")}, {{L"Data (D:)", L"D:\\", 7}}, L"C:", path);
    // An empty full name still leaves the trailing comma after the user name.
    EXPECT_EQ(Read(path, L"ACCOUNT", L"ACCOUNT1"), L"OLDPC,solo,");
    EXPECT_EQ(Read(path, L"ACCOUNT", L"ACCOUNT2"), L"<none>");
    EXPECT_EQ(Read(path, L"DISK", L"VOL1"), L"Data (D:),7");
    EXPECT_EQ(Read(path, L"DISK", L"VOL2"), L"<none>");
}

TEST(PcInfo, SelectionInfoKeepsNonLatinNames) {
    TempDir dir;
    std::wstring path = dir / L"PCInfo.txt";
    // An empty drive list is accepted; the names must come back through ReadAccountEntries
    // unchanged.
    WriteSelectionInfoFor({Account(L"\uAE40\uCCA0\uC218", L"\u00C9lodie")}, {}, L"C:", path);
    auto entries = ReadAccountEntries(path);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].userName, L"\uAE40\uCCA0\uC218");
    EXPECT_EQ(entries[0].fullName, L"\u00C9lodie");
}

// The first comma ends the domain and the second ends the user name; everything after it, commas
// included, is the full name. An empty or absent full name becomes the user name, and an entry
// with no comma is all domain.
TEST(PcInfo, AccountEntryCommaRule) {
    const struct {
        const wchar_t* entry;
        const wchar_t* domain;
        const wchar_t* user;
        const wchar_t* full;
    } cases[] = {
        {L"PC,bob,Bob Smith", L"PC", L"bob", L"Bob Smith"},
        {L"PC,bob,", L"PC", L"bob", L"bob"},
        {L"PC,bob", L"PC", L"bob", L"bob"},
        {L"PC,bob,Smith, Bob, Jr.", L"PC", L"bob", L"Smith, Bob, Jr."},
        {L"PC", L"PC", L"", L""},
        {L"", L"", L"", L""},
    };
    for (const auto& c : cases) {
        AccountEntry a = ParseAccountEntry(c.entry);
        EXPECT_EQ(a.domain, c.domain) << c.entry;
        EXPECT_EQ(a.userName, c.user) << c.entry;
        EXPECT_EQ(a.fullName, c.full) << c.entry;
    }
}

TEST(PcInfo, FileCount) {
    TempDir dir;
    std::wstring path = dir / L"PCInfo.txt";
    // A file that does not exist reads as a count of 0.
    EXPECT_EQ(ReadFileCount(path), 0);
    WriteFileCount(1234, false, path);
    EXPECT_EQ(ReadFileCount(path), 1234);
    // The value is read back the same whichever flag is passed.
    WriteFileCount(7, true, path);
    EXPECT_EQ(ReadFileCount(path), 7);
    ::WritePrivateProfileStringW(L"SCAN", L"FILESNUM", L"many", path.c_str());
    // A value that is not a number reads as 0.
    EXPECT_EQ(ReadFileCount(path), 0);
}

}  // namespace
