// Start-up of the wizard as a user meets it: the first start writes the PC's operating-system
// facts and shows the wizard, a second start ends silently, a refused interface language
// shows its message and ends.
#include <gtest/gtest.h>

#include "driver.h"
#include "resources/resource.h"

namespace {

const std::wstring kProgram = L"C:\\TessaroStartup";
const std::wstring kExe = kProgram + L"\\Tessaro.exe";

class Startup : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gui::InstallProgram(kProgram)); }
};

TEST_F(Startup, WritesOsFactsShowsTheWizardAndKeepsOneInstance) {
    gui::Process first = gui::Process::Start(kExe);
    ASSERT_TRUE(first.valid());
    HWND wizard = gui::WaitWindow(first.id(), L"Velkor Tessaro");
    ASSERT_TRUE(wizard) << "the wizard window did not appear";
    gui::Screenshot(L"startup-wizard");

    std::wstring info = kProgram + L"\\PCInfo.txt";
    EXPECT_EQ(gui::ProfileValue(info, L"OS", L"OSVER"), L"3");
    EXPECT_FALSE(gui::ProfileValue(info, L"OS", L"OSSKU").empty());
    EXPECT_EQ(gui::ProfileValue(info, L"OS", L"OSARCI"), L"8");
    EXPECT_EQ(gui::ProfileValue(info, L"OS", L"LANG"), L"1033");

    // A second start ends at once, without a window of its own.
    gui::Process second = gui::Process::Start(kExe);
    ASSERT_TRUE(second.valid());
    EXPECT_TRUE(second.WaitExit(20000)) << "the second instance kept running";
    EXPECT_TRUE(gui::TopWindows(second.id()).empty());
    EXPECT_TRUE(first.Running());

    // Enter and Escape never close the wizard.
    ::SetForegroundWindow(wizard);
    gui::PressKey(VK_RETURN);
    gui::PressKey(VK_ESCAPE);
    EXPECT_TRUE(::IsWindowVisible(wizard));

    // Close asks first; NO keeps the wizard, YES closes it.
    gui::Click(gui::FindControl(wizard, IDC_CLOSEBTN));
    HWND question = gui::WaitWindowWithControl(first.id(), IDC_MSG_FIRST);
    ASSERT_TRUE(question) << "Close did not ask";
    gui::Screenshot(L"startup-exit-question");
    EXPECT_FALSE(gui::Text(gui::FindControl(question, IDC_MSG_HEADING)).empty());
    gui::Click(gui::FindControl(question, IDC_MSG_SECOND));
    EXPECT_FALSE(first.WaitExit(1000));
    EXPECT_TRUE(::IsWindowVisible(wizard));

    gui::Click(gui::FindControl(wizard, IDC_CLOSEBTN));
    question = gui::WaitWindowWithControl(first.id(), IDC_MSG_FIRST);
    ASSERT_TRUE(question);
    gui::Click(gui::FindControl(question, IDC_MSG_FIRST));
    EXPECT_TRUE(first.WaitExit(15000)) << "YES did not close the wizard";
    first.Kill();

    std::wstring logPath = kProgram + L"\\JXQ_LOG.txt";
    EXPECT_NE(::GetFileAttributesW(logPath.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Run with a Russian interface language.
TEST_F(Startup, RefusedInterfaceLanguageShowsItsMessageAndEnds) {
    std::wstring expected = gui::ProfileValue(kProgram + L"\\Lang\\LangRUS.ini", L"MESSAGE", L"WMILANG");
    ASSERT_FALSE(expected.empty());
    gui::Process p = gui::Process::Start(kExe);
    ASSERT_TRUE(p.valid());
    HWND box = gui::WaitWindowWithControl(p.id(), IDC_MSG_SECOND);
    ASSERT_TRUE(box) << "no refusal message";
    gui::Screenshot(L"startup-refused-language");
    EXPECT_EQ(gui::Text(gui::FindControl(box, IDC_MSG_HEADING)), expected);
    EXPECT_FALSE(gui::FindControl(box, IDC_MSG_FIRST)) << "an information box has one button";
    EXPECT_FALSE(gui::WaitWindowWithControl(p.id(), IDC_PAGEFRAME, 0)) << "the wizard must not open";
    gui::Click(gui::FindControl(box, IDC_MSG_SECOND));
    EXPECT_TRUE(p.WaitExit(15000));
    p.Kill();
}

}  // namespace
