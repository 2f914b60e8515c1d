#include <gtest/gtest.h>

#include "engine/usb_drives.h"
#include "pages/run/account_choices.h"
#include "temp_dir.h"

namespace {

void WriteAccount(const std::wstring& path, int n, const std::wstring& value) {
    ::WritePrivateProfileStringW(L"ACCOUNT", (L"ACCOUNT" + std::to_wstring(n)).c_str(), value.c_str(), path.c_str());
}

TEST(AccountChoices, SourceAccountsStopAtFiveAndAtTheFirstGap) {
    TempDir dir;
    const std::wstring all = dir / L"all.txt";
    for (int n = 1; n <= 6; ++n) WriteAccount(all, n, L"OLDPC,user" + std::to_wstring(n) + L",User " + std::to_wstring(n));
    auto five = ReadSourceAccounts(all);
    ASSERT_EQ(five.size(), 5u);
    EXPECT_EQ(five[4].name, L"user5");

    const std::wstring gap = dir / L"gap.txt";
    WriteAccount(gap, 1, L"OLDPC,bob,Bob Smith");
    WriteAccount(gap, 3, L"OLDPC,carol,Carol");
    auto one = ReadSourceAccounts(gap);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].domain, L"OLDPC");
    EXPECT_EQ(one[0].name, L"bob");
    EXPECT_EQ(one[0].fullName, L"Bob Smith");

    EXPECT_TRUE(ReadSourceAccounts(dir / L"missing.txt").empty());
}

TEST(AccountChoices, CommaRuleOfAnAccountValue) {
    struct Case {
        const wchar_t* value;
        const wchar_t* domain;
        const wchar_t* name;
        const wchar_t* fullName;
    } cases[] = {
        {L"OLDPC,bob,Bob Smith", L"OLDPC", L"bob", L"Bob Smith"},
        {L"OLDPC,bob,", L"OLDPC", L"bob", L"bob"},       // nothing after the second comma
        {L"OLDPC,bob", L"OLDPC", L"", L"bob"},           // one comma: the name part is empty
        {L"bob", L"", L"", L"bob"},                      // no comma at all
        {L"OLDPC,bob,Smith, Bob", L"OLDPC", L"bob", L"Smith, Bob"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::wstring path = dir / L"PCInfo.txt";
        ::DeleteFileW(path.c_str());
        WriteAccount(path, 1, c.value);
        auto accounts = ReadSourceAccounts(path);
        ASSERT_EQ(accounts.size(), 1u) << c.value;
        EXPECT_EQ(accounts[0].domain, c.domain) << c.value;
        EXPECT_EQ(accounts[0].name, c.name) << c.value;
        EXPECT_EQ(accounts[0].fullName, c.fullName) << c.value;
    }
}

// Lists hold: 0 prompt, 1..n local accounts, n+1 EXCLUDE, n+2 CREATE.
TEST(AccountChoices, MappingArgumentsInRowOrder) {
    std::vector<st_account> sources = {
        {L"bob", L"Bob Smith", L"OLDPC"}, {L"anna", L"Anna", L"OLDPC"}, {L"carl", L"carl", L"OLDPC"},
        {L"dora", L"dora", L"OLDPC"}};
    std::vector<st_account> locals = {{L"admin", L"Admin", L"NEWPC"}, {L"bob", L"bob", L"NEWPC"}};
    // prompt, local 2, EXCLUDE (n + 1 = 3), local 1
    MappingResult r = BuildMappingArgsFor(sources, {0, 2, 3, 1}, locals);
    EXPECT_EQ(r.arguments, L" \"/mu:OLDPC\\anna:NEWPC\\bob\" \"/ue:OLDPC\\carl\" \"/mu:OLDPC\\dora:NEWPC\\admin\"");
    EXPECT_TRUE(r.refused.empty());

    EXPECT_EQ(BuildMappingArgsFor(sources, {0, 0, 0, 0}, locals).arguments, L"") << "all rows on the prompt";
    EXPECT_EQ(BuildMappingArgsFor({}, {}, locals).arguments, L"") << "no source accounts";

    // An account created on the page is the last local account, the target of a mapping.
    locals.push_back({L"anna2", L"anna2", CreatedAccountDomain(locals, L"NEWPC")});
    EXPECT_EQ(BuildMappingArgsFor(sources, {3, 4, 0, 0}, locals).arguments,
              L" \"/mu:OLDPC\\bob:NEWPC\\anna2\" \"/ue:OLDPC\\anna\"")
        << "with three local accounts EXCLUDE moves to 4";
}

TEST(AccountChoices, CreatedAccountDomain) {
    EXPECT_EQ(CreatedAccountDomain({{L"a", L"a", L"FIRSTDOM"}, {L"b", L"b", L"OTHER"}}, L"NEWPC"), L"FIRSTDOM");
    EXPECT_EQ(CreatedAccountDomain({}, L"NEWPC"), L"NEWPC") << "no local account: this PC's name";
}

TEST(AccountChoices, NamesThatCouldChangeTheCommandLineAreRefused) {
    std::vector<st_account> sources = {{L"bo\"b", L"Bob", L"OLDPC"},
                                       {L"eve\r\n/all", L"Eve", L"OLDPC"},
                                       {L"carl", L"carl", L"OLD\tPC"},
                                       {L"dora", L"dora", L"OLDPC"}};
    std::vector<st_account> locals = {{L"admin", L"admin", L"NEWPC"}, {L"x\"y", L"x", L"NEWPC"}};
    // rows: EXCLUDE (3), local 1, EXCLUDE, local 2 (a target with a quote)
    MappingResult r = BuildMappingArgsFor(sources, {3, 1, 3, 2}, locals);
    EXPECT_EQ(r.arguments, L"") << "no argument carries a refused name";
    ASSERT_EQ(r.refused.size(), 4u);
    EXPECT_EQ(r.refused[0], L"OLDPC\\bo\"b") << "the name as the tool would have seen it";
    EXPECT_EQ(r.refused[1], L"OLDPC\\eve?" L"?/all");  // control characters shown as ?

    // The other rows are built as usual.
    sources.push_back({L"fred", L"fred", L"OLDPC"});
    r = BuildMappingArgsFor(sources, {0, 0, 0, 0, 1}, locals);
    EXPECT_EQ(r.arguments, L" \"/mu:OLDPC\\fred:NEWPC\\admin\"");
    EXPECT_TRUE(r.refused.empty()) << "a refused name on the prompt is not handed on anyway";

    for (const wchar_t* bad : {L"a\"b", L"a\nb", L"a\rb", L"a\x01", L"a\x7F", L"a\x85", L"a\x2028"})
        EXPECT_TRUE(IsUnsafeAccountText(bad)) << static_cast<int>(std::wstring(bad).back());
    for (const wchar_t* fine : {L"bob", L"Bob Smith", L"J\u00F6rg", L"o'neil", L"\u0418\u0432\u0430\u043D"})
        EXPECT_FALSE(IsUnsafeAccountText(fine));
    EXPECT_EQ(ShowableAccountText(L"eve\r\nx"), L"eve??x");
}

TEST(AccountChoices, NewAccountNames) {
    for (const wchar_t* good : {L"anna", L"Anna Smith", L"j.doe", L"\u0418\u0432\u0430\u043D"}) EXPECT_TRUE(IsValidNewAccountName(good)) << good;
    for (const wchar_t* bad : {L"", L"   ", L"..", L"a\"b", L"a\\b", L"a:b", L"a/b", L"a*b", L"a?b", L"a<b", L"a|b", L"a\nb"})
        EXPECT_FALSE(IsValidNewAccountName(bad));
}

TEST(AccountChoices, DuplicateRule) {
    const int items = 6;  // three local accounts: EXCLUDE 4, CREATE 5
    EXPECT_TRUE(IsDuplicateChoice({1, 1}, 1, items)) << "a local account in a second row";
    EXPECT_TRUE(IsDuplicateChoice({0, 3, 0, 3}, 1, items));
    EXPECT_FALSE(IsDuplicateChoice({1, 2}, 1, items));
    EXPECT_FALSE(IsDuplicateChoice({4, 4}, 1, items)) << "EXCLUDE in any number of rows";
    EXPECT_FALSE(IsDuplicateChoice({0, 0}, 1, items)) << "the prompt in any number of rows";
    EXPECT_FALSE(IsDuplicateChoice({1}, 0, items));
    EXPECT_FALSE(IsDuplicateChoice({1, 1}, 5, items)) << "a row out of range";
}

TEST(UsbDrives, BusDecisionWithTheUnsupportedQueryFallback) {
    struct Case {
        bool ok;
        BYTE bus;
        DWORD error;
        UINT type;
        bool usb;
    } cases[] = {
        {true, 7, 0, DRIVE_REMOVABLE, true},
        {true, 7, 0, DRIVE_FIXED, true},                       // a USB hard disk
        {true, 11, 0, DRIVE_FIXED, false},                     // SATA
        {true, 1, 0, DRIVE_REMOVABLE, false},                  // SCSI card reader
        {false, 0, ERROR_NOT_SUPPORTED, DRIVE_REMOVABLE, true},  // Wine: the query is not supported
        {false, 0, ERROR_NOT_SUPPORTED, DRIVE_FIXED, false},
        {false, 0, ERROR_ACCESS_DENIED, DRIVE_REMOVABLE, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsUsbFromQuery(c.ok, c.bus, c.error, c.type), c.usb) << c.bus << " " << c.error;
}

TEST(UsbDrives, PathOnDrive) {
    EXPECT_EQ(PathOnDrive(L"E:", L"\\JXQ\\PCInfo.txt"), L"E:\\JXQ\\PCInfo.txt");
    EXPECT_EQ(PathOnDrive(L"E:\\", L"JXQ"), L"E:\\JXQ");
    EXPECT_EQ(PathOnDrive(L"E:\\", L"\\JXQ"), L"E:\\JXQ");
}

}  // namespace

namespace {

// This PC's accounts: the management service's answer or the account database behind it.
TEST(LocalAccounts, TheCurrentUserIsListedWithoutHelperAccounts) {
    std::vector<st_account> accounts;
    ASSERT_TRUE(ReadLocalAccounts(accounts));
    wchar_t user[256] = {};
    DWORD size = 256;
    ::GetUserNameW(user, &size);
    bool found = false;
    for (const st_account& a : accounts) {
        EXPECT_FALSE(IsHiddenLocalAccount(a.name)) << "a helper account is offered";
        EXPECT_FALSE(a.fullName.empty());
        EXPECT_FALSE(a.domain.empty());
        if (::lstrcmpiW(a.name.c_str(), user) == 0) found = true;
    }
    EXPECT_TRUE(found) << "the current user is not listed";
    for (const wchar_t* hidden : {L"ASPNET", L"helpassistant", L"HomeGroupUser$", L"UpdatusUser"})
        EXPECT_TRUE(IsHiddenLocalAccount(hidden)) << hidden;
    EXPECT_FALSE(IsHiddenLocalAccount(L"anna"));
}

}  // namespace
