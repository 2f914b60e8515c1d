#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

#include "engine/usb_drives.h"
#include "engine/usmt_driver.h"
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

// The arguments as the migration tool reads them (the run-time's command-line rules): every
// row's argument arrives as one argument with exactly its text, whatever the valid names hold.
std::vector<std::wstring> ToolArguments(const std::wstring& commandLine) {
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(commandLine.c_str(), &count);
    std::vector<std::wstring> args;
    for (int i = 1; i < count; ++i) args.push_back(argv[i]);
    ::LocalFree(argv);
    return args;
}

TEST(AccountChoices, EveryArgumentReachesTheToolAsOneArgument) {
    const std::vector<st_account> sources = {{L"Bob Smith", L"Bob", L"OLD PC"},  {L"o'neil", L"o'neil", L"OLDPC"},
                                             {L"%USERNAME%", L"x", L"OLDPC"},   {L"a&b^c!", L"a", L"OLDPC"},
                                             {L"J\u00F6rg.", L"J", L"OLDPC"}};
    const std::vector<st_account> locals = {{L"new user", L"new user", L"NEW-PC"}};
    // rows: local 1, EXCLUDE (2), local 1, EXCLUDE, EXCLUDE
    MappingResult r = BuildMappingArgsFor(sources, {1, 2, 1, 2, 2}, locals);
    ASSERT_TRUE(r.refused.empty());
    UsmtDriver driver;
    TempDir programFolder;
    BuildLoadCommand(driver, L"C:\\", r.arguments, programFolder.path());
    const std::vector<std::wstring> args = ToolArguments(driver.commandLine);
    ASSERT_GE(args.size(), 6u);
    EXPECT_EQ(args.front(), L"C:\\") << "a store folder ending in a backslash keeps the options apart";
    const std::vector<std::wstring> tail(args.end() - 5, args.end());
    const std::vector<std::wstring> expected = {L"/mu:OLD PC\\Bob Smith:NEW-PC\\new user", L"/ue:OLDPC\\o'neil",
                                                L"/mu:OLDPC\\%USERNAME%:NEW-PC\\new user", L"/ue:OLDPC\\a&b^c!",
                                                L"/ue:OLDPC\\J\u00F6rg."};
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(std::count_if(args.begin(), args.end(), [](const std::wstring& a) { return a.rfind(L"/ui", 0) == 0; }), 0);
}

// A name no Windows account can have never reaches the tool: a trailing backslash would
// swallow the closing quote and let the next row's text become options of its own.
TEST(AccountChoices, NamesNoAccountCanHaveAreRefused) {
    const std::vector<st_account> locals = {{L"admin", L"admin", L"NEWPC"}};
    const std::wstring badCharacters = L"\"/\\[]:;|=,+*?<>";
    for (wchar_t c : badCharacters) {
        const std::wstring name = std::wstring(L"a") + c + L"b";
        for (int field = 0; field < 3; ++field) {  // source name, source domain, target name
            std::vector<st_account> sources = {{L"bob", L"bob", L"OLDPC"}};
            std::vector<st_account> targets = locals;
            if (field == 0) sources[0].name = name;
            if (field == 1) sources[0].domain = name;
            if (field == 2) targets[0].name = name;
            MappingResult r = BuildMappingArgsFor(sources, {1}, targets);
            EXPECT_EQ(r.arguments, L"") << "character " << static_cast<int>(c) << " in field " << field;
            EXPECT_EQ(r.refused.size(), 1u) << "character " << static_cast<int>(c) << " in field " << field;
        }
        EXPECT_FALSE(IsValidNewAccountName(name)) << static_cast<int>(c);
    }
    // The measured case: "a\" then "b /ui:evil /lac:pw" gave the tool three more arguments.
    // Both names are refused now (a backslash; a slash and a colon); a valid row goes on alone.
    const std::vector<st_account> sources = {
        {L"a\\", L"a", L"D"}, {L"b /ui:evil /lac:pw", L"b", L"D"}, {L"c d", L"c", L"D"}};
    MappingResult r = BuildMappingArgsFor(sources, {2, 2, 2}, locals);
    EXPECT_EQ(r.refused, (std::vector<std::wstring>{L"D\\a\\", L"D\\b /ui:evil /lac:pw"}));
    EXPECT_EQ(ToolArguments(L"loadstate" + r.arguments), std::vector<std::wstring>{L"/ue:D\\c d"});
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

// Two old accounts never go into one account of this PC: not through a typed name that this
// PC (or another row) already has, in any case, and not through two rows of the same target.
TEST(AccountChoices, NoTwoSourcesIntoOneAccount) {
    std::vector<st_account> locals = {{L"Bob", L"Bob", L"NEWPC"}, {L"admin", L"admin", L"NEWPC"}};
    const struct {
        const wchar_t* typed;
        bool taken;
    } typed[] = {{L"bob", true}, {L"BOB", true}, {L"Admin", true}, {L"anna", false}, {L"bob2", false}};
    for (const auto& t : typed) EXPECT_EQ(IsAccountNameTaken(locals, t.typed), t.taken) << t.typed;
    locals.push_back({L"anna", L"anna", L"NEWPC"});  // created in row 1
    EXPECT_TRUE(IsAccountNameTaken(locals, L"Anna")) << "the same new name typed in a second row";

    // Items: 0 prompt, 1..3 locals, 4 EXCLUDE, 5 CREATE.
    EXPECT_TRUE(HasSharedTarget({1, 1}, locals));
    EXPECT_FALSE(HasSharedTarget({1, 2, 3}, locals));
    EXPECT_FALSE(HasSharedTarget({4, 4, 0, 0}, locals)) << "EXCLUDE and the prompt in any number of rows";
    std::vector<st_account> twins = {{L"anna", L"anna", L"NEWPC"}, {L"ANNA", L"ANNA", L"newpc"}};
    EXPECT_TRUE(HasSharedTarget({1, 2}, twins)) << "two entries of one account, told apart only by case";
    EXPECT_FALSE(HasSharedTarget({1, 2}, {{L"anna", L"anna", L"NEWPC"}, {L"anna", L"anna", L"OTHERDOM"}}));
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
