// Windows XP (osCode 1) as the old PC, with the facts an XP system would give fed in: the data
// page's check boxes, the "Documents and Settings" profile folders, the account pictures, the
// wireless test of an adapter and the refusal of XP as the new PC.
#include <gtest/gtest.h>

#include <iphlpapi.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/pc_info.h"
#include "pages/connect/ip_list.h"
#include "pages/choose/accounts.h"
#include "temp_dir.h"

namespace {

// osCode: 1 XP SP2/SP3, 2 Vista, 3 Windows 7, 0 a later (unlisted) system.
constexpr int kXp = 1, kVista = 2, kSeven = 3, kLater = 0;

TEST(WindowsXp, DataPageShowsFivePositionsAndMapsItsFourCategoryBoxes) {
    const struct {
        int osCode;
        int shown;
        int categories[8];  // of positions 0 (the system box) to 7; -1: none
    } cases[] = {
        {kXp, 5, {-1, 0, 3, 4, 5, -1, -1, -1}},
        {kVista, 8, {-1, 0, 1, 2, 3, 4, 5, 6}},
        {kSeven, 8, {-1, 0, 1, 2, 3, 4, 5, 6}},
        {kLater, 8, {-1, 0, 1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "osCode " << c.osCode);
        EXPECT_EQ(ShownCheckPositions(c.osCode), c.shown);
        for (int position = 0; position < 8; ++position)
            EXPECT_EQ(CategoryOfCheckPosition(c.osCode, position), c.categories[position]) << "position " << position;
        // Out of range: nothing.
        EXPECT_EQ(CategoryOfCheckPosition(c.osCode, -1), -1);
        EXPECT_EQ(CategoryOfCheckPosition(c.osCode, 8), -1);
    }
    // The check box 1203 (position 2) toggles DOCUMENT on XP; every shown box stands for a
    // category XP offers, and each category XP offers has exactly one box.
    EXPECT_STREQ(CategoryKey(CategoryOfCheckPosition(kXp, 2)), L"DOCUMENT");
    std::map<int, int> boxes;
    for (int position = 1; position < ShownCheckPositions(kXp); ++position) {
        const int category = CategoryOfCheckPosition(kXp, position);
        EXPECT_TRUE(CategoryOffered(category, kXp)) << "position " << position;
        ++boxes[category];
    }
    for (int category = 0; category < kCategoryCount; ++category)
        EXPECT_EQ(boxes[category], CategoryOffered(category, kXp) ? 1 : 0) << CategoryKey(category);
}

// The shell folders of the current user as XP gives them: everything below "Documents and
// Settings", music, pictures and videos inside My Documents, mail below Local Settings.
std::wstring XpFolderOf(const std::wstring& user, int category) {
    const std::wstring profile = L"C:\\Documents and Settings\\" + user;
    static const wchar_t* const below[kCategoryCount] = {
        L"\\Favorites",
        L"\\My Documents\\My Music",
        L"\\My Documents\\My Pictures",
        L"\\My Documents",
        L"\\Desktop",
        L"\\Local Settings\\Application Data\\Microsoft\\Outlook",
        L"\\My Documents\\My Videos",
    };
    return profile + below[category];
}

TEST(WindowsXp, CategoryFoldersOfEachAccountLieInDocumentsAndSettings) {
    const std::wstring profileName = L"Owner";
    auto currentUser = [&](int category) { return XpFolderOf(profileName, category); };
    std::vector<std::wstring> measured;
    auto measure = [&](const std::wstring& folder) {
        measured.push_back(folder);
        return static_cast<int64_t>(1000 * measured.size());
    };
    for (const std::wstring name : {L"Owner", L"anna", L"Kim Lee"}) {
        SCOPED_TRACE(testing::Message() << std::string(name.begin(), name.end()));
        st_Account account;
        account.name = name;
        measured.clear();
        const std::vector<std::wstring> found = DiscoverCategories(account, profileName, kXp, currentUser, measure);
        // Favourites, documents, desktop and mail of the account's own profile, in category order.
        const std::vector<std::wstring> expected = {XpFolderOf(name, 0), XpFolderOf(name, 3), XpFolderOf(name, 4),
                                                    XpFolderOf(name, 5)};
        EXPECT_EQ(found, expected);
        EXPECT_EQ(measured, expected) << "only the offered folders are measured";
        for (int position = 1; position < ShownCheckPositions(kXp); ++position) {
            const int category = CategoryOfCheckPosition(kXp, position);
            EXPECT_EQ(account.categoryPath[category], XpFolderOf(name, category)) << "box at position " << position;
            EXPECT_GT(account.categoryBytes[category], 0);
        }
        for (int category : {1, 2, 6}) {
            EXPECT_TRUE(account.categoryPath[category].empty()) << CategoryKey(category);
            EXPECT_EQ(account.categoryBytes[category], 0);
        }
        for (int category = 0; category < kCategoryCount; ++category) EXPECT_EQ(account.categoryChecked[category], 1);
    }
}

TEST(WindowsXp, AccountPicturesComeFromAllUsers) {
    const std::wstring folder =
        L"C:\\Documents and Settings\\All Users\\Application Data\\Microsoft\\User Account Pictures\\";
    const struct {
        int state;  // of the account's own picture: -1 missing, 0 empty, 1 content
        bool fullName;
        std::wstring expected;
    } cases[] = {
        {1, false, folder + L"ann.bmp"},
        {1, true, folder + L"ann.bmp"},
        {0, true, folder + L"Administrator.bmp"},
        {-1, false, folder + L"Administrator.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.fullName);
        st_Account ann;
        ann.name = L"ann";
        ann.domain = L"OLDPC";
        if (c.fullName) ann.fullName = L"Ann Example";
        std::vector<std::wstring> asked;
        auto state = [&](const std::wstring& file) {
            asked.push_back(file);
            return file == folder + L"ann.bmp" ? c.state : 1;
        };
        EXPECT_EQ(AccountPicturePath(5, ann, state), c.expected);
        // XP has no ProgramData and no Users folder: nothing there is looked at.
        for (const std::wstring& file : asked) EXPECT_EQ(file.rfind(folder, 0), 0u) << "asked for elsewhere";
    }
}

// An adapter's network connection key, made for the test under the local machine and removed
// again.
class ConnectionKey {
public:
    explicit ConnectionKey(const std::wstring& adapter)
        : path_(L"SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\" + adapter) {
        ok_ = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, (path_ + L"\\Connection").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &key_, nullptr) == ERROR_SUCCESS;
    }
    ~ConnectionKey() {
        if (key_) ::RegCloseKey(key_);
        HKEY parent = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path_.c_str(), 0, KEY_ALL_ACCESS, &parent) == ERROR_SUCCESS) {
            ::RegDeleteKeyW(parent, L"Connection");
            ::RegCloseKey(parent);
        }
        const size_t slash = path_.rfind(L'\\');
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path_.substr(0, slash).c_str(), 0, KEY_ALL_ACCESS, &parent) ==
            ERROR_SUCCESS) {
            ::RegDeleteKeyW(parent, path_.substr(slash + 1).c_str());
            ::RegCloseKey(parent);
        }
    }
    bool ok() const { return ok_; }
    void Set(DWORD type, const std::vector<BYTE>& data) {
        ::RegSetValueExW(key_, L"MediaSubType", 0, type, data.data(), static_cast<DWORD>(data.size()));
    }

private:
    std::wstring path_;
    HKEY key_ = nullptr;
    bool ok_ = false;
};

TEST(WindowsXp, WirelessAdapterNeedsAReadableMediaSubtypeAndAWirelessName) {
    const std::wstring id = std::to_wstring(::GetCurrentProcessId());
    const struct {
        const char* what;
        int media;  // -1: no connection key; 0: key without the value; else the value's size in bytes
        const wchar_t* description;
        const wchar_t* onXp;
        const wchar_t* onSeven;
    } cases[] = {
        {"a wireless card with its media subtype", 4, L"Intel(R) PRO/Wireless 2200BG", L"Wireless", L"Wired"},
        {"an 802.11 card", 4, L"Abc 802.11g PCI card", L"Wireless", L"Wired"},
        {"a wired card with a media subtype", 4, L"Realtek RTL8139 Family", L"Wired", L"Wired"},
        {"a wireless card without the value", 0, L"Intel(R) PRO/Wireless 2200BG", L"Wired", L"Wired"},
        {"a wireless card without its connection key", -1, L"WiFi Link 5100", L"Wired", L"Wired"},
        {"a value of 32 bytes", 32, L"Wireless LAN", L"Wireless", L"Wired"},
        {"a value too long to read into 32 bytes", 40, L"Wireless LAN", L"Wired", L"Wired"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring adapter = L"{7E57AD00-0000-4000-8000-" + id + L"-" + std::to_wstring(++n) + L"}";
        std::unique_ptr<ConnectionKey> key;
        if (c.media >= 0) {
            key = std::make_unique<ConnectionKey>(adapter);
            ASSERT_TRUE(key->ok()) << "the test cannot write the local machine's registry";
            if (c.media > 0) key->Set(c.media == 4 ? REG_DWORD : REG_BINARY, std::vector<BYTE>(c.media, 1));
        }
        const bool media = HasMediaSubType(adapter);
        EXPECT_EQ(media, c.media > 0 && c.media <= 32);
        EXPECT_EQ(ConnectionTypeFor(MIB_IF_TYPE_ETHERNET, true, media, c.description), c.onXp);
        EXPECT_EQ(ConnectionTypeFor(MIB_IF_TYPE_ETHERNET, false, media, c.description), c.onSeven);
    }
}

TEST(WindowsXp, AsTheNewPcItIsRefusedWith12WhateverTheOldPc) {
    const struct {
        const wchar_t* osver;
        const wchar_t* lang;
        const wchar_t* arch;
    } senders[] = {
        {L"1", L"1033", L"7"},  // another XP of the same language
        {L"0", L"1033", L"7"},  // an unlisted system
        {L"2", L"1033", L"7"},  {L"3", L"1033", L"8"},
        {L"1", L"1042", L"7"},  // language differs too: still 12
        {L"1", L"1033", L"8"},  // architecture differs too: still 12
        {nullptr, nullptr, nullptr},  // no OS section at all
    };
    for (const auto& s : senders) {
        TempDir dir;
        const std::wstring path = dir / L"PCInfo.txt";
        if (s.osver) {
            ::WritePrivateProfileStringW(L"OS", L"OSVER", s.osver, path.c_str());
            ::WritePrivateProfileStringW(L"OS", L"LANG", s.lang, path.c_str());
            ::WritePrivateProfileStringW(L"OS", L"OSARCI", s.arch, path.c_str());
        }
        SCOPED_TRACE(testing::Message() << "old PC " << (&s - senders));
        for (int arch : {7, 8}) {
            const SystemInfo xp{kXp, 0, arch, 1033};
            EXPECT_EQ(CheckCompatibilityWith(xp, 1033, path), 12) << "archCode " << arch;
        }
    }
    // XP as the old PC is welcome on a later system of its language and architecture.
    TempDir dir;
    const std::wstring path = dir / L"PCInfo.txt";
    ::WritePrivateProfileStringW(L"OS", L"OSVER", L"1", path.c_str());
    ::WritePrivateProfileStringW(L"OS", L"LANG", L"1033", path.c_str());
    ::WritePrivateProfileStringW(L"OS", L"OSARCI", L"7", path.c_str());
    for (int receiver : {kVista, kSeven}) EXPECT_EQ(CheckCompatibilityWith(SystemInfo{receiver, 0, 7, 1033}, 1033, path), 0);
}

}  // namespace
