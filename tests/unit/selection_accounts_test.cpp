// The accounts of the data selection page: which are listed and in what order, the category
// folders of other accounts, the categories offered on XP and the account pictures.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <map>

#include "pages/choose/accounts.h"

// Every case spelling of ASPNET, and HelpAssistant, updatususer and HomeGroupUser$, are dropped,
// while HomeGroupUser without the dollar sign stays. The current user "ann" matches "Ann"
// regardless of letter case and moves to the front; the others keep the order in which they were
// reported.
TEST(SelectionAccounts, SkippedNamesLeaveAndTheCurrentUserComesFirst) {
    std::vector<AccountRecord> records = {
        {L"ASPNET", L"", L"PC"},      {L"bob", L"Bob B", L"PC"},     {L"aspnet", L"", L"PC"},
        {L"HelpAssistant", L"", L"PC"}, {L"Ann", L"Ann A", L"PC"}, {L"updatususer", L"", L"PC"},
        {L"carl", L"", L"PC"},        {L"HomeGroupUser$", L"", L"PC"}, {L"HomeGroupUser", L"", L"PC"},
    };
    AccountList accounts = OrderAccounts(records, L"ann");
    std::vector<std::wstring> names;
    for (const st_Account& a : accounts) names.push_back(a.name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Ann", L"bob", L"carl", L"HomeGroupUser"}));
    // The full name and domain of each record carry over into the account.
    EXPECT_EQ(accounts[0].fullName, L"Ann A");
    EXPECT_EQ(accounts[1].domain, L"PC");

    // A current user missing from the list (a domain account): the order stays as reported.
    names.clear();
    for (const st_Account& a : OrderAccounts(records, L"dora")) names.push_back(a.name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"bob", L"Ann", L"carl", L"HomeGroupUser"}));
    // An empty record list yields an empty account list.
    EXPECT_TRUE(OrderAccounts({}, L"ann").empty());
}

// RewriteForAccount swaps the path part equal to the profile name, whatever its letter case, for
// the account name. A path without that part, or an empty profile name, comes back unchanged.
TEST(SelectionAccounts, CategoryFoldersOfAnotherAccount) {
    struct Case {
        std::wstring path, profile, account, expected;
    } cases[] = {
        {L"C:\\Users\\ann\\Documents", L"ann", L"bob", L"C:\\Users\\bob\\Documents"},
        {L"C:\\Users\\ANN\\AppData\\Local\\Microsoft\\Outlook", L"ann", L"bob",
         L"C:\\Users\\bob\\AppData\\Local\\Microsoft\\Outlook"},
        // Only whole path parts: a profile named "Data" does not rename AppData.
        {L"C:\\Users\\Data\\AppData\\Local", L"Data", L"eve", L"C:\\Users\\eve\\AppData\\Local"},
        {L"C:\\Documents and Settings\\an\\My Documents", L"an", L"bob",
         L"C:\\Documents and Settings\\bob\\My Documents"},
        {L"D:\\Shared\\Music", L"ann", L"bob", L"D:\\Shared\\Music"},
        {L"C:\\Users\\ann\\Documents", L"", L"bob", L"C:\\Users\\ann\\Documents"},
    };
    for (const Case& c : cases) {
        // The wide path is narrowed character by character for the trace, which suffices for these
        // ASCII paths.
        SCOPED_TRACE(testing::Message() << std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(RewriteForAccount(c.path, c.profile, c.account), c.expected);
    }
}

TEST(SelectionAccounts, DiscoveryOnSevenAndOnXp) {
    // Category 2 resolves to an empty folder; each other category gets a folder under ann's
    // profile.
    auto folderOf = [](int category) -> std::wstring {
        if (category == 2) return L"";  // a shell folder that cannot be resolved
        return L"C:\\Users\\ann\\Cat" + std::to_wstring(category);
    };
    std::map<std::wstring, int64_t> sizes;
    // Each newly measured folder gets a different size, so a byte count can be matched to the
    // folder it came from.
    auto measure = [&](const std::wstring& folder) {
        sizes[folder] = 100 + static_cast<int64_t>(sizes.size());
        return sizes[folder];
    };
    st_Account bob;
    bob.name = L"bob";
    // With version 3 and ann as the current profile, bob's folders are rewritten to his name. The
    // unresolved category 2 is left out of the six folders found and keeps an empty path and 0
    // bytes, yet every category, that one included, is checked.
    std::vector<std::wstring> found = DiscoverCategories(bob, L"ann", 3, folderOf, measure);
    EXPECT_EQ(found.size(), 6u);
    EXPECT_EQ(bob.categoryPath[3], L"C:\\Users\\bob\\Cat3");
    EXPECT_TRUE(bob.categoryPath[2].empty());
    EXPECT_EQ(bob.categoryBytes[2], 0);
    EXPECT_EQ(bob.categoryBytes[3], sizes[L"C:\\Users\\bob\\Cat3"]);
    for (int c = 0; c < kCategoryCount; ++c) EXPECT_EQ(bob.categoryChecked[c], 1);

    st_Account xp;
    xp.name = L"ann";
    // With version 1 only categories 0, 3, 4 and 5 are discovered; 1, 2 and 6 stay empty at 0
    // bytes. Since the account is the current user, the paths stay under ann.
    found = DiscoverCategories(xp, L"ann", 1, folderOf, measure);
    EXPECT_EQ(found, (std::vector<std::wstring>{L"C:\\Users\\ann\\Cat0", L"C:\\Users\\ann\\Cat3",
                                                L"C:\\Users\\ann\\Cat4", L"C:\\Users\\ann\\Cat5"}));
    for (int c : {1, 2, 6}) {
        EXPECT_TRUE(xp.categoryPath[c].empty());
        EXPECT_EQ(xp.categoryBytes[c], 0);
    }
    // CategoryKey gives the key name stored for a category index.
    EXPECT_STREQ(CategoryKey(3), L"DOCUMENT");
    EXPECT_STREQ(CategoryKey(5), L"MAIL");
}

// Another account's folders come from its own profile folder as the system lists it: a
// renamed account (folder "User", name "Anna") gets the folders that exist.
TEST(SelectionAccounts, OtherAccountsFoldersFollowTheirProfileFolder) {
    struct Case {
        const char* name;
        std::wstring folder, currentProfile, accountProfile, profileName, account, expected;
    } cases[] = {
        {"a renamed account", L"C:\\Users\\ann\\Documents", L"C:\\Users\\ann", L"C:\\Users\\User", L"ann", L"Anna",
         L"C:\\Users\\User\\Documents"},
        {"the mail folder deep below the profile", L"C:\\Users\\ann\\AppData\\Local\\Microsoft\\Outlook",
         L"C:\\Users\\ann", L"D:\\Profiles\\bob.PC", L"ann", L"bob",
         L"D:\\Profiles\\bob.PC\\AppData\\Local\\Microsoft\\Outlook"},
        {"letter case of the profile folder differs", L"c:\\users\\ANN\\Desktop", L"C:\\Users\\ann",
         L"C:\\Users\\bob\\", L"ann", L"bob", L"C:\\Users\\bob\\Desktop"},
        {"an XP profile", L"C:\\Documents and Settings\\an\\Favorites", L"C:\\Documents and Settings\\an",
         L"C:\\Documents and Settings\\Owner", L"an", L"Dad", L"C:\\Documents and Settings\\Owner\\Favorites"},
        {"an account that never logged on: the name rewrite", L"C:\\Users\\ann\\Documents", L"C:\\Users\\ann",
         L"", L"ann", L"bob", L"C:\\Users\\bob\\Documents"},
        {"a folder outside the profile: the name rewrite", L"D:\\Music", L"C:\\Users\\ann", L"C:\\Users\\User",
         L"ann", L"Anna", L"D:\\Music"},
        {"a folder beside the profile of a longer name", L"C:\\Users\\annex\\Documents", L"C:\\Users\\ann",
         L"C:\\Users\\User", L"ann", L"Anna", L"C:\\Users\\annex\\Documents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder under the current profile, matched without regard to case and only as whole
        // path parts, has that prefix swapped for the account's profile folder; a trailing
        // backslash there is tolerated. An empty account profile, or a folder outside the current
        // profile, falls back to the name rewrite.
        EXPECT_EQ(AccountCategoryFolder(c.folder, c.currentProfile, c.accountProfile, c.profileName, c.account),
                  c.expected);
    }

    // Discovery asks the profile list by the account's name.
    const ProfileFolders profiles{L"C:\\Users\\ann", [](const std::wstring& name) {
                                      return name == L"Anna" ? std::wstring(L"C:\\Users\\User") : std::wstring();
                                  }};
    st_Account anna;
    anna.name = L"Anna";
    DiscoverCategories(
        anna, L"ann", 3, [](int c) { return L"C:\\Users\\ann\\Cat" + std::to_wstring(c); },
        [](const std::wstring&) { return int64_t{0}; }, &profiles);
    EXPECT_EQ(anna.categoryPath[3], L"C:\\Users\\User\\Cat3");
}

// The system's profile list names this PC's current user's profile folder.
TEST(SelectionAccounts, TheProfileListHoldsTheCurrentUsersFolder) {
    // Room for a 255-character user name plus its terminator.
    wchar_t user[256] = {};
    DWORD size = 256;
    ASSERT_TRUE(::GetUserNameW(user, &size));
    const std::wstring own = CurrentProfileFolder();
    ASSERT_FALSE(own.empty());
    const std::wstring listed = ProfileFolderOfAccount(user);
    // The test is skipped rather than failed when the system lists no profile for the user.
    if (listed.empty()) GTEST_SKIP() << "this system keeps no profile list entry for its user";
    // Profile paths are compared without regard to letter case.
    EXPECT_EQ(::lstrcmpiW(listed.c_str(), own.c_str()), 0);
    EXPECT_TRUE(ProfileFolderOfAccount(L"no-such-account-9").empty());
}

TEST(SelectionAccounts, AccountPictures) {
    const std::wstring pictures = L"C:\\ProgramData\\Microsoft\\User Account Pictures\\";
    const std::wstring fallback = pictures + L"user.bmp";
    const std::wstring plain = L"C:\\Users\\bob\\AppData\\Local\\Temp\\bob.bmp";
    const std::wstring withDomain = L"C:\\users\\bob\\AppData\\Local\\Temp\\PC+bob.bmp";
    struct Case {
        int data;  // the .dat file: -1 missing, 0 empty, 1 content
        bool fullName;
        int picture;  // state of the picture file asked for
        std::wstring expected;
    } cases[] = {
        {-1, true, 1, fallback},  {1, true, 1, withDomain}, {1, true, 0, fallback}, {1, false, -1, plain},
        {0, true, 1, plain},      {0, false, 0, fallback},  {0, true, -1, fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.data << " " << c.fullName << " " << c.picture);
        st_Account bob;
        bob.name = L"bob";
        bob.domain = L"PC";
        if (c.fullName) bob.fullName = L"Bob B";
        // The callback answers c.data for bob.dat in the pictures folder and c.picture for any
        // other file, so each case pins which files AccountPicturePath asks about and how the
        // answers choose the result.
        auto state = [&](const std::wstring& file) { return file == pictures + L"bob.dat" ? c.data : c.picture; };
        // The result is compared exactly, letter case included, so the expected paths fix the
        // spelling the function returns.
        EXPECT_EQ(AccountPicturePath(6, bob, state), c.expected);
    }
    st_Account xp;
    xp.name = L"ann";
    const std::wstring xpFolder =
        L"C:\\Documents and Settings\\All Users\\Application Data\\Microsoft\\User Account Pictures\\";
    // With version 5, pictures are looked for in the All Users folder under the account name; when
    // the file's state is 0, Administrator.bmp is returned instead.
    EXPECT_EQ(AccountPicturePath(5, xp, [](const std::wstring&) { return 1; }), xpFolder + L"ann.bmp");
    EXPECT_EQ(AccountPicturePath(5, xp, [](const std::wstring&) { return 0; }), xpFolder + L"Administrator.bmp");
}
