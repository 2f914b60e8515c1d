/*
 * Tests the list of installed applications: which entries IsExcludedApp drops by name or support
 * address, and how CollectAppListFrom reads display names from uninstall keys into CRLF-ended
 * lines. It also covers how ReadRegText limits the length of a value and how WriteAppList stores
 * the list in Applist.ini. Most tests use a fixture that builds a throw-away uninstall key under
 * HKEY_CURRENT_USER. One test writes into the real HKEY_LOCAL_MACHINE uninstall key of both
 * registry views and cleans up before it checks the result.
 */
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <string>
#include <vector>

#include "engine/app_list.h"
#include "engine/system_info.h"
#include "temp_dir.h"

namespace {

TEST(AppListExclusion, NamesAndSupportAddresses) {
    struct Case {
        const wchar_t* name;
        const wchar_t* url;
        bool excluded;
    } cases[] = {
        {L"Security Update for Windows (KB123)", L"http://support.microsoft.com/?kbid=123", true},
        {L"Security Update for Windows (KB123)", L"http://www.example.com/kb123", false},
        {L"Paint Studio", L"HTTP://Support.Microsoft.com/kb", true},
        {L"Hotfix for Paint Studio", L"", true},
        {L"Paint Studio English mui Pack", L"", true},
        {L"Chinese Simplified Ime", L"", true},
        {L"Visual C++ Runtime 2010", L"", true},  // RUNTIME contains IME
        {L"Office Language Pack - German", L"", false},
        {L"Paint Studio", L"http://www.paintstudio.example/support", false},
        {L"Paint Studio", L"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsExcludedApp(c.name, c.url), c.excluded) << c.name << " / " << c.url;
    // A third argument gives an extra address; a support address that contains it excludes the
    // entry.
    EXPECT_TRUE(IsExcludedApp(L"Paint Studio", L"http://help.vendor.example/a", L"http://help.vendor.example"));
}

// A throw-away uninstall key under the current user, removed afterwards.
class UninstallFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the path keeps concurrent test runs apart; its last part, UnInstall,
        // is the key the tests fill.
        path_ = L"Software\\TessaroTest-" + std::to_wstring(::GetCurrentProcessId()) + L"\\UnInstall";
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                                    nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        ::RegCloseKey(key_);
        // Deleting the parent with SHDeleteKeyW removes the whole tree, including any further key
        // a test made beside UnInstall.
        std::wstring root = path_.substr(0, path_.rfind(L'\\'));
        ::SHDeleteKeyW(HKEY_CURRENT_USER, root.c_str());
    }
    // Creates one subkey and writes only the values that are given, so a null argument leaves that
    // value absent; each string size includes the terminating null.
    void Add(const wchar_t* subkey, const wchar_t* name, const wchar_t* version = nullptr,
             const wchar_t* url = nullptr) {
        HKEY entry = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(key_, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &entry, nullptr),
                  ERROR_SUCCESS);
        auto set = [&](const wchar_t* value, const wchar_t* text) {
            if (text)
                ::RegSetValueExW(entry, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                 static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
        };
        set(L"DisplayName", name);
        set(L"DisplayVersion", version);
        set(L"URLInfoAbout", url);
        ::RegCloseKey(entry);
    }
    HKEY key_ = nullptr;
    std::wstring path_;
};

// Three of the six entries are expected. A2 has a Microsoft support address, A4 has no display
// name and A5's 300-character name reads as empty, so all three are skipped. The others keep their
// enumeration order and their special characters unchanged.
TEST_F(UninstallFixture, ListsNamesInEnumerationOrderWithoutExcludedOrEmptyEntries) {
    Add(L"A1", L"Paint Studio", L"2.1", L"http://www.paintstudio.example");
    Add(L"A2", L"Security Update (KB42)", L"1", L"http://support.microsoft.com/?kbid=42");
    Add(L"A3", L"Office Language Pack - German");
    Add(L"A4", nullptr, L"3.0");                         // no display name
    Add(L"A5", std::wstring(300, L'x').c_str());        // too long: reads as empty
    Add(L"A6", L"Maps & Routes <Pro>");
    EXPECT_EQ(CollectAppListFrom(key_), L"Paint Studio\r\nOffice Language Pack - German\r\nMaps & Routes <Pro>\r\n");
}

// Once the Windows Live suite entry is found, here with an all-lowercase name, a single "Windows
// Live Package" line comes first and the suite's parts are removed. That includes Movie Maker,
// which enumerates before the suite entry. The Hotfix entry is excluded as usual.
TEST_F(UninstallFixture, LiveSuiteReplacesItsPartsByOneLine) {
    Add(L"A0", L"Paint Studio", L"2.1", nullptr);           // before the suite, passes the second pass too
    Add(L"A00", L"Movie Maker", L"14.0.9");                // before the suite, a part of it by version
    Add(L"A1", L"Windows Live Mail", L"14.0.8089.0726");    // a part of the suite
    Add(L"A2", L"Windows Live Remote Service Resources", L"2.0");
    Add(L"A3", L"windows live essentials", L"14.0.8089.0726");
    Add(L"A4", L"Hotfix for Paint Studio", L"1.0");
    Add(L"A5", L"Photo Viewer", L"15.4.1");
    EXPECT_EQ(CollectAppListFrom(key_), L"Windows Live Package\r\nPaint Studio\r\nPhoto Viewer\r\n");
}

// A suite entry without a version still becomes the package line, and the other entries are kept.
TEST_F(UninstallFixture, LiveSuiteWithoutVersionKeepsTheOtherEntries) {
    Add(L"A1", L"Windows Live Essentials");
    Add(L"A2", L"Paint Studio", L"2.1");
    EXPECT_EQ(CollectAppListFrom(key_), L"Windows Live Package\r\nPaint Studio\r\n");
}

// The limit lies between 259 and 260 characters. 259 are read whether or not the stored value ends
// with a null. 260 without a null give an empty string, as do a non-text value and a missing one.
TEST_F(UninstallFixture, ReadRegTextAcceptsOnlyShortText) {
    HKEY entry = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(key_, L"V", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &entry, nullptr), ERROR_SUCCESS);
    std::wstring max(259, L'm'), over(260, L'o');
    ::RegSetValueExW(entry, L"max", 0, REG_SZ, reinterpret_cast<const BYTE*>(max.c_str()),
                     static_cast<DWORD>((max.size() + 1) * 2));
    ::RegSetValueExW(entry, L"unterminated", 0, REG_SZ, reinterpret_cast<const BYTE*>(max.c_str()),
                     static_cast<DWORD>(max.size() * 2));
    ::RegSetValueExW(entry, L"over", 0, REG_SZ, reinterpret_cast<const BYTE*>(over.c_str()),
                     static_cast<DWORD>(over.size() * 2));
    DWORD number = 7;
    ::RegSetValueExW(entry, L"number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    EXPECT_EQ(ReadRegText(entry, L"max"), max);
    EXPECT_EQ(ReadRegText(entry, L"unterminated"), max);
    EXPECT_EQ(ReadRegText(entry, L"over"), L"");
    EXPECT_EQ(ReadRegText(entry, L"number"), L"");
    EXPECT_EQ(ReadRegText(entry, L"missing"), L"");
    ::RegCloseKey(entry);
}

// With two keys read in turn, an entry of the second is listed only if the same name and version
// was not listed already: Paint Studio 2.1 appears once, while Office Suite with two versions
// appears twice.
TEST_F(UninstallFixture, TwoViewsListEachApplicationOnce) {
    // The first key stands for the 64-bit view, a second one for the 32-bit view.
    HKEY second = nullptr;
    const std::wstring secondPath = path_.substr(0, path_.rfind(L'\\')) + L"\\UnInstall32";
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, secondPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &second,
                                nullptr),
              ERROR_SUCCESS);
    Add(L"A1", L"Paint Studio", L"2.1");
    Add(L"A2", L"Office Suite", L"16.0");
    HKEY first = key_;
    // Add writes into key_, so the second key is swapped in for the B entries and the first put
    // back for TearDown to close; the second key lies under the same root and is removed with it.
    key_ = second;
    Add(L"B1", L"Paint Studio", L"2.1");   // the same application in both views
    Add(L"B2", L"Office Suite", L"15.0");  // another version is another application
    Add(L"B3", L"Archiver", L"9");
    key_ = first;
    EXPECT_EQ(CollectAppListFrom(std::vector<HKEY>{first, second}),
              L"Paint Studio\r\nOffice Suite\r\nOffice Suite\r\nArchiver\r\n");
    ::RegCloseKey(second);
}

// The real uninstall key of this PC: an application registered only in the 64-bit view.
TEST(AppListViews, ApplicationsOfThe64BitViewAreListed) {
    if (NativeArchCode() != 8) GTEST_SKIP() << "a 32-bit PC has one view";
    const std::wstring id = std::to_wstring(::GetCurrentProcessId());
    const std::wstring only64 = L"TessaroTest 64-bit only " + id, only32 = L"TessaroTest 32-bit only " + id;
    // One name lives only in the 64-bit view, one only in the 32-bit view, and one in both under
    // the same subkey and name.
    struct Entry {
        REGSAM view;
        std::wstring subkey, name;
    } entries[] = {{KEY_WOW64_64KEY, L"TessaroTest64-" + id, only64},
                   {KEY_WOW64_32KEY, L"TessaroTest32-" + id, only32},
                   {KEY_WOW64_64KEY, L"TessaroTestBoth-" + id, L"TessaroTest both " + id},
                   {KEY_WOW64_32KEY, L"TessaroTestBoth-" + id, L"TessaroTest both " + id}};
    // A fresh PC may have no uninstall key in a view yet: the test makes it, and removes it
    // again if it made it.
    std::vector<REGSAM> madeViews;
    // Writing under HKEY_LOCAL_MACHINE needs administrator rights; each key is opened with its
    // view's KEY_WOW64 flag so the entry lands in that view.
    for (const Entry& e : entries) {
        HKEY uninstall = nullptr, entry = nullptr;
        DWORD disposition = 0;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kUninstallKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS | e.view,
                                    nullptr, &uninstall, &disposition),
                  ERROR_SUCCESS);
        // Only uninstall keys that this test created are recorded for removal.
        if (disposition == REG_CREATED_NEW_KEY) madeViews.push_back(e.view);
        ASSERT_EQ(::RegCreateKeyExW(uninstall, e.subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | e.view, nullptr,
                                    &entry, nullptr),
                  ERROR_SUCCESS);
        ::RegSetValueExW(entry, L"DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(e.name.c_str()),
                         static_cast<DWORD>((e.name.size() + 1) * sizeof(wchar_t)));
        ::RegSetValueExW(entry, L"DisplayVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"1.0"), 8);
        ::RegCloseKey(entry);
        ::RegCloseKey(uninstall);
    }
    // The list is collected and the test keys are removed before any check, so a failed
    // expectation leaves no test entries behind.
    const std::wstring list = CollectAppList();
    for (const Entry& e : entries) {
        HKEY uninstall = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKeyPath, 0, KEY_ALL_ACCESS | e.view, &uninstall) ==
            ERROR_SUCCESS) {
            ::RegDeleteKeyW(uninstall, e.subkey.c_str());
            ::RegCloseKey(uninstall);
        }
    }
    // Removes each uninstall key this test created by deleting it from its parent key in the same
    // view.
    for (REGSAM view : madeViews) {
        HKEY parent = nullptr;
        std::wstring path = kUninstallKeyPath;
        const size_t slash = path.rfind(L'\\');
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.substr(0, slash).c_str(), 0, KEY_ALL_ACCESS | view, &parent) ==
            ERROR_SUCCESS) {
            ::RegDeleteKeyW(parent, path.substr(slash + 1).c_str());
            ::RegCloseKey(parent);
        }
    }
    auto count = [&](const std::wstring& name) {
        int n = 0;
        // Counts the lines that end with the name, searching on from one past each match.
        for (size_t at = list.find(name + L"\r\n"); at != std::wstring::npos; at = list.find(name + L"\r\n", at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(only64), 1) << "an application of the 64-bit view is missing";
    EXPECT_EQ(count(only32), 1);
    EXPECT_EQ(count(L"TessaroTest both " + id), 1) << "the same application in both views is listed once";
}

// WriteAppList fully replaces an older, longer file. It writes a UTF-16LE byte order mark and then
// the text with no null terminator. "Aé\r\n中\r\n" is 7 characters, so the file is 2 + 14 = 16
// bytes, with 中 stored as 2D 4E.
TEST(AppListFile, ByteOrderMarkThenLittleEndianTextWithoutTerminator) {
    TempDir dir;
    dir.Write(L"Applist.ini", std::string(5000, 'z'));  // an older, longer list
    WriteAppList(L"A\u00E9\r\n\u4E2D\r\n", dir.path());
    EXPECT_EQ(dir.Read(L"Applist.ini"), std::string("\xFF\xFE" "A\0\xE9\0\r\0\n\0\x2D\x4E\r\0\n\0", 16));
    // Empty text leaves only the two byte order mark bytes.
    WriteAppList(L"", dir.path());
    EXPECT_EQ(dir.Read(L"Applist.ini"), "\xFF\xFE");
}

// When the target folder does not exist, no list file appears there.
TEST(AppListFile, UncreatableFileLeavesNoList) {
    TempDir dir;
    WriteAppList(L"Paint Studio\r\n", dir / L"no such folder");
    EXPECT_EQ(::GetFileAttributesW((dir / L"no such folder\\Applist.ini").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
