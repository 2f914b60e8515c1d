/*
 * Checks the wizard's pure decisions: the Back and Next action for each page, recognition of the
 * /config command line, the heading, body key and style of each end-of-run message, and the
 * firewall rule texts. Each is a table of cases run through one function.
 */
#include <gtest/gtest.h>

#include "app/tessaro_dlg.h"
#include "wizard/system_commands.h"

namespace {

TEST(Wizard, BackAndNextOnEachPage) {
    using A = ButtonAction;
    const struct {
        int page;
        A back;
        A next;
    } cases[] = {
        {kPageIntro, A::kUnchanged, A::kUnchanged},
        {kPageMigrationType, A::kHide, A::kUnchanged},
        {kPageSelectData, A::kShow, A::kDisable},
        {kPageSelectDataStore, A::kEnable, A::kDisable},
        {kPageAccountMapping, A::kShow, A::kUnchanged},
        {kPageRunMigration, A::kHide, A::kDisable},
        {kPageRunSource, A::kHide, A::kDisable},
        {kPageRunTarget, A::kHide, A::kDisable},
        {kPageFinish, A::kHide, A::kFinishCaption},
        {kPageComplete, A::kHide, A::kFinishCaption},
        {kPageNTConfig, A::kShow, A::kConnectCaption},
        {kPageNTConfigTCP, A::kShow, A::kConnectCaption},
        {kPageConfiguration, A::kHide, A::kFinishCaption},
        {kPageCount, A::kUnchanged, A::kUnchanged},
    };
    for (const auto& c : cases) {
        // kPageCount lies past the last page and, like the intro page, changes neither button.
        PageButtons b = ButtonsForPage(c.page);
        EXPECT_EQ(b.back, c.back) << c.page;
        EXPECT_EQ(b.next, c.next) << c.page;
    }
}

TEST(Wizard, ConfigArgument) {
    // Case is ignored, but the whole text must be the slash and the word: extra arguments, an
    // empty line or a missing slash do not count.
    EXPECT_TRUE(IsConfigCommandLine(L"/config"));
    EXPECT_TRUE(IsConfigCommandLine(L"/CONFIG"));
    EXPECT_TRUE(IsConfigCommandLine(L"/Config"));
    EXPECT_FALSE(IsConfigCommandLine(L"/config x"));
    EXPECT_FALSE(IsConfigCommandLine(L""));
    EXPECT_FALSE(IsConfigCommandLine(L"config"));
}

TEST(Wizard, EndOfRunMessages) {
    const struct {
        int reason;
        const wchar_t* heading;
        const wchar_t* body;
        int style;
    } cases[] = {
        {0, L"EXIT", L"CONNECTIONCLOSED", 200}, {57, L"EXIT", L"CONNECTIONCLOSED", 200},
        {10, L"EXIT", L"ARCI", 200},            {11, L"EXIT", L"LANG", 200},
        {12, L"EXIT", L"VER", 200},             {222, L"EXIT", L"SCANFAIL", 200},
        {223, L"EXIT", L"FILEFAILED", 200},     {224, L"DISKFAIL", L"DISKFAILDESC", 200},
        {225, L"REBOOT", L"REBOOTDESC", 201},   {226, L"EXIT", L"INVALIDFILE", 200},
        {229, L"EXIT", L"EXITDESC1", 200},
    };
    for (const auto& c : cases) {
        // Reasons 0 and 57 share the connection-closed message; 224 and 225 get their own
        // headings, and 225 alone among these cases has style 201.
        EndMessage m = EndMessageFor(c.reason);
        EXPECT_STREQ(m.heading, c.heading) << c.reason;
        EXPECT_STREQ(m.body, c.body) << c.reason;
        EXPECT_EQ(m.style, c.style) << c.reason;
    }
}

TEST(Wizard, FirewallRuleTexts) {
    // Code 7 uses %ProgramFiles% and code 8 %ProgramFiles(x86)%; the variables stay unexpanded in
    // the text.
    EXPECT_EQ(FirewallProgramRule(7),
              L"advfirewall firewall add rule name=\"Tessaro\" dir=in action=allow "
              L"program=\"%ProgramFiles%\\Velkor\\Velkor Tessaro\\Tessaro.exe\"");
    EXPECT_EQ(FirewallProgramRule(8),
              L"advfirewall firewall add rule name=\"Tessaro\" dir=in action=allow "
              L"program=\"%ProgramFiles(x86)%\\Velkor\\Velkor Tessaro\\Tessaro.exe\"");
    EXPECT_EQ(FirewallProgramRule(0), FirewallProgramRule(8)) << "an unread architecture counts as 64-bit everywhere";
    // The port rule takes no argument and always opens TCP port 20101 inbound.
    EXPECT_EQ(FirewallPortRule(), L"advfirewall firewall add rule name=\"Tessaro TCP\" dir=in action=allow protocol=TCP localport=20101");
}

}  // namespace
