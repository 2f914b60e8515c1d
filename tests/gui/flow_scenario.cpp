// The wizard's page flow on the four paths, Back from every page that has it, Enter and
// Escape on every page, the configuration start, and the end-of-run messages. The network
// and USB runs themselves are played by the messages their controllers and pages send.
#include <gtest/gtest.h>

#include "resources/resource.h"
#include "wizard/wizard_codes.h"
#include "wizard_session.h"

namespace {

using gui::WizardSession;

// Enter and Escape leave the wizard where it is.
void ExpectKeysKeepPage(WizardSession& w) {
    int page = w.Page();
    ::SetForegroundWindow(w.window());
    gui::PressKey(VK_RETURN);
    gui::PressKey(VK_ESCAPE);
    EXPECT_TRUE(w.process().Running());
    EXPECT_EQ(w.Page(), page);
}

void ToTypePage(WizardSession& w) {
    ASSERT_TRUE(w.started());
    EXPECT_EQ(w.Page(), gui::kIntroPage);
    EXPECT_FALSE(w.BackVisible());
    ExpectKeysKeepPage(w);
    w.Next();
    ASSERT_EQ(w.Page(), gui::kTypePage);
    EXPECT_FALSE(w.BackVisible());
    EXPECT_FALSE(w.NextEnabled()) << "Next waits for both choices";
}

TEST(Flow, SendingOverTheNetwork) {
    WizardSession w;
    ToTypePage(w);
    HWND type = w.Control(gui::kTypePage);
    gui::Click(::GetDlgItem(type, 1068));  // USB first, then network: any order
    EXPECT_FALSE(w.NextEnabled());
    gui::Click(::GetDlgItem(type, 1066));
    EXPECT_TRUE(w.NextEnabled());
    gui::Click(::GetDlgItem(type, 1069));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(type, 1069))) << "a chosen button cannot be pressed again";
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(type, 1068)));
    gui::Screenshot(L"flow-type-page");
    ExpectKeysKeepPage(w);

    w.Next();
    ASSERT_EQ(w.Page(), gui::kDataPage);
    EXPECT_TRUE(w.BackVisible());
    // The data page enables Next once its count has ended.
    for (int i = 0; i < 300 && !w.NextEnabled(); ++i) gui::Settle(100);
    EXPECT_TRUE(w.NextEnabled());
    ExpectKeysKeepPage(w);

    w.Next();
    ASSERT_EQ(w.WaitPage(gui::kWaitPage), gui::kWaitPage);
    EXPECT_EQ(w.NextCaption(), L"Connect");
    EXPECT_TRUE(w.BackVisible());
    EXPECT_NE(w.RecordedCommands().find(L"netsh.exe advfirewall firewall add rule name=\"Tessaro TCP\""), std::wstring::npos);
    // While the page waits for the receiving PC, neither Back nor Next can be pressed.
    for (int i = 0; i < 20 && (w.BackEnabled() || w.NextEnabled()); ++i) gui::Settle(100);
    EXPECT_FALSE(w.BackEnabled());
    EXPECT_FALSE(w.NextEnabled());
    // The address is shown on request: four numbers of this PC's network.
    HWND wait = w.Control(gui::kWaitPage);
    gui::Click(::GetDlgItem(wait, 1239));
    EXPECT_EQ(gui::Text(::GetDlgItem(wait, 1122)), L"10");
    EXPECT_EQ(gui::Text(::GetDlgItem(wait, 1125)), L"1");
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(wait, 1121))) << "the address list button";
    gui::Screenshot(L"flow-wait-page");
    ExpectKeysKeepPage(w);

    // The page's Back row still leads to the data page, and a second visit waits again.
    w.Post(WM_ENABLEBUTTONS, 1, 0);
    w.Back();
    EXPECT_EQ(w.Page(), gui::kDataPage) << "Back from the wait page returns to the data page";
    EXPECT_EQ(w.NextCaption(), L"Next");
    for (int i = 0; i < 300 && !w.NextEnabled(); ++i) gui::Settle(100);
    w.Next();
    ASSERT_EQ(w.WaitPage(gui::kWaitPage), gui::kWaitPage);

    w.Post(WM_CHANGEPAGE, kCmdReceiverConnected, 0);
    ASSERT_EQ(w.Page(), gui::kSendProgressPage);
    EXPECT_FALSE(w.BackVisible());
    EXPECT_FALSE(w.NextEnabled());
    ExpectKeysKeepPage(w);

    w.Post(WM_CHANGEPAGE, kCmdSendingFinished, 0);
    ASSERT_EQ(w.Page(), gui::kFinishPage);
    EXPECT_EQ(w.NextCaption(), L"Finish");
    EXPECT_TRUE(w.NextEnabled());
    EXPECT_FALSE(w.BackVisible());
    gui::Screenshot(L"flow-finish-page");
    ExpectKeysKeepPage(w);
    w.Next();
    EXPECT_TRUE(w.Ended()) << "Next on the end page closes the wizard";
    EXPECT_NE(w.RecordedCommands().find(L"delete rule name=\"Tessaro TCP\""), std::wstring::npos);
}

TEST(Flow, SendingOnAUsbDrive) {
    WizardSession w;
    ToTypePage(w);
    w.ChooseType(true, true);
    w.Next();
    ASSERT_EQ(w.Page(), gui::kDataPage);
    w.Post(WM_ENABLEBUTTONS, 1, 1);
    w.Next();
    ASSERT_EQ(w.Page(), gui::kUsbDrivePage);
    EXPECT_TRUE(w.BackEnabled());
    EXPECT_FALSE(w.NextEnabled());
    ExpectKeysKeepPage(w);
    w.Back();
    EXPECT_EQ(w.Page(), gui::kDataPage);
    w.Post(WM_ENABLEBUTTONS, 1, 1);
    w.Next();
    ASSERT_EQ(w.Page(), gui::kUsbDrivePage);
    // This PC has no USB drive, so none is chosen: Next forced on still starts no run (it would
    // wait for a capture that cannot start); the page stays and lists the drives again, with
    // Next off. (The run page and the finish page of a real stick: the USB pair scenario.)
    w.Post(WM_ENABLEBUTTONS, 1, 1);
    w.Next();
    ASSERT_EQ(w.Page(), gui::kUsbDrivePage);
    EXPECT_TRUE(gui::WaitUntil([&] { return !w.NextEnabled(); }, 5000)) << "no drive chosen: Next goes off";
    EXPECT_TRUE(w.BackEnabled());
}

TEST(Flow, ReceivingOverTheNetwork) {
    WizardSession w;
    ToTypePage(w);
    w.ChooseType(false, false);
    w.Next();
    ASSERT_EQ(w.Page(), gui::kConnectPage);
    EXPECT_EQ(w.NextCaption(), L"Connect");
    EXPECT_TRUE(w.BackVisible());
    // Nobody else is on this PC's network: the search ends with NOSYSTEM and manual entry.
    HWND box = w.WaitBox(15000);
    ASSERT_TRUE(box) << "the search finds no PC";
    gui::Screenshot(L"flow-connect-nothing-found");
    w.Answer(false);
    HWND connect = w.Control(gui::kConnectPage);
    for (int i = 0; i < 30 && !w.NextEnabled(); ++i) gui::Settle(100);
    EXPECT_TRUE(w.NextEnabled());
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(connect, 1122))) << "the address boxes";
    gui::Screenshot(L"flow-connect-manual");
    ExpectKeysKeepPage(w);
    w.Back();
    ASSERT_EQ(w.Page(), gui::kTypePage);
    EXPECT_TRUE(w.NextEnabled()) << "the choices survive going back";
    w.Next();
    ASSERT_EQ(w.Page(), gui::kConnectPage);
    ASSERT_TRUE(w.WaitBox(15000)) << "the second search finds no PC either";
    w.Answer(false);
    for (int i = 0; i < 30 && !w.NextEnabled(); ++i) gui::Settle(100);
    // Next with empty address boxes says so and keeps the page; Next stays usable.
    gui::Click(::GetDlgItem(w.window(), IDC_NEXT));
    ASSERT_TRUE(w.WaitBox()) << "the KEY message";
    w.Answer(false);
    for (int i = 0; i < 30 && !w.NextEnabled(); ++i) gui::Settle(100);
    EXPECT_EQ(w.Page(), gui::kConnectPage);
    EXPECT_TRUE(w.NextEnabled());

    // Closing a box takes Wine a moment before the wizard takes the next message.
    gui::Settle(2000);
    w.Post(WM_CHANGEPAGE, kCmdGoAccountMapping, 0);
    for (int i = 0; i < 30 && w.Page() != gui::kAccountPage; ++i) gui::Settle(100);
    ASSERT_EQ(w.Page(), gui::kAccountPage);
    EXPECT_FALSE(w.BackVisible());
    EXPECT_EQ(w.NextCaption(), L"Next");
    EXPECT_TRUE(w.NextEnabled());
    ExpectKeysKeepPage(w);
    w.Next();
    ASSERT_EQ(w.Page(), gui::kReceiveProgressPage);
    ExpectKeysKeepPage(w);
    w.Post(WM_CHANGEPAGE, kCmdReceivingFinished, 0);
    ASSERT_EQ(w.Page(), gui::kCompletePage);
    EXPECT_EQ(w.NextCaption(), L"Finish");
    // No tool ran here, so its log reports no finished apply: the page says the apply failed,
    // and Next closes the wizard with no restart question and no resume task.
    EXPECT_EQ(gui::Text(::GetDlgItem(w.Control(gui::kCompletePage), 1248)), L"Failed");
    w.Next();
    EXPECT_TRUE(w.Ended()) << "Next on a failed apply's end page closes the wizard";
    EXPECT_EQ(w.RecordedCommands().find(L"shutdown"), std::wstring::npos);
    EXPECT_EQ(w.RecordedCommands().find(L"schtasks"), std::wstring::npos);
}

TEST(Flow, ReceivingOnAUsbDrive) {
    // This PC has no USB drive holding a store: the wizard says so and stays where it is.
    // (The whole receiving run from a stick is the USB pair scenario.)
    WizardSession w;
    ToTypePage(w);
    w.ChooseType(false, true);
    gui::Click(::GetDlgItem(w.window(), IDC_NEXT));  // the box that comes is the DISK message
    HWND box = w.WaitBox();
    ASSERT_TRUE(box) << "no store drive: the DISK message";
    EXPECT_EQ(gui::Text(gui::FindControl(box, IDC_MSG_HEADING)), L"No USB drive with the data of the old PC was found.");
    EXPECT_EQ(gui::Text(gui::FindControl(box, IDC_MSG_BODY)),
              L"Connect the USB drive that Tessaro wrote to on the old PC, then try again.");
    gui::Screenshot(L"flow-receiving-usb-no-store");
    w.Answer(false);
    // Closing a box takes Wine a moment before the wizard goes on.
    for (int i = 0; i < 50 && w.NextEnabled(); ++i) ::Sleep(100);
    EXPECT_EQ(w.Page(), gui::kTypePage);
    EXPECT_FALSE(w.NextEnabled());
    EXPECT_TRUE(w.process().Running());
}

TEST(Flow, BackFromTheProgressPagesReturnsToTheTypePage) {
    for (int progress : {gui::kSendProgressPage, gui::kReceiveProgressPage}) {
        WizardSession w;
        ToTypePage(w);
        bool sending = progress == gui::kSendProgressPage;
        w.ChooseType(sending, false);
        w.Next();
        if (sending) {
            w.Post(WM_ENABLEBUTTONS, 1, 1);
            w.Next();
            w.Post(WM_CHANGEPAGE, kCmdReceiverConnected, 0);
        } else {
            ASSERT_TRUE(w.WaitBox(15000)) << "the search finds no PC";
            w.Answer(false);
            gui::Settle(1000);
            w.Post(WM_CHANGEPAGE, kCmdGoAccountMapping, 0);
            w.Next();
        }
        ASSERT_EQ(w.Page(), progress);
        // Back is hidden during a run; the page's Back rule still leads to the type page.
        gui::Settle(1000);  // the page's busy bar disables the buttons as it starts
        w.Post(WM_ENABLEBUTTONS, 1, 0);
        ::ShowWindow(::GetDlgItem(w.window(), IDC_BACK), SW_SHOW);
        w.Back();
        EXPECT_EQ(w.Page(), gui::kTypePage);
    }
}

TEST(Flow, ConfigurationStart) {
    for (const wchar_t* arg : {L"/config", L"/CONFIG"}) {
        WizardSession w(arg);
        ASSERT_TRUE(w.started());
        EXPECT_EQ(w.Page(), gui::kConfigurationPage) << arg;
        EXPECT_EQ(w.NextCaption(), L"Close") << arg;
        EXPECT_FALSE(w.BackVisible());
        EXPECT_FALSE(w.WaitBox(500)) << "no battery warning on the configuration page";
        gui::Screenshot(L"flow-configuration");
        ExpectKeysKeepPage(w);
        w.Next();
        EXPECT_TRUE(w.Ended());
    }
    WizardSession normal(L"/config x");
    ASSERT_TRUE(normal.started());
    EXPECT_EQ(normal.Page(), gui::kIntroPage);
}

TEST(Flow, EndOfRunMessages) {
    WizardSession w;
    ASSERT_TRUE(w.started());
    w.Post(WM_ENDMIGRATION, kEndSocketClosed, 15);
    EXPECT_FALSE(w.WaitBox(500));
    EXPECT_TRUE(w.process().Running()) << "221/15 is ignored";

    w.Post(WM_ENDMIGRATION, 57, 0);
    HWND box = w.WaitBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(gui::Text(gui::FindControl(box, IDC_MSG_BODY)), L"The connection to the other PC was closed.");
    gui::Screenshot(L"flow-connection-closed");
    w.Answer(false);
    EXPECT_TRUE(w.Ended());
}

TEST(Flow, SendingPcThatLostItsPartnerWaitsAgain) {
    WizardSession w;
    ToTypePage(w);
    w.ChooseType(true, false);
    w.Next();
    w.Post(WM_ENABLEBUTTONS, 1, 1);
    w.Next();
    w.Post(WM_CHANGEPAGE, kCmdReceiverConnected, 0);
    ASSERT_EQ(w.Page(), gui::kSendProgressPage);
    w.Post(WM_ENDMIGRATION, kEndSocketClosed, 11);
    EXPECT_EQ(w.Page(), gui::kWaitPage);
    EXPECT_TRUE(w.process().Running());
}

}  // namespace

namespace {

// The install link and its icon open the same folder chooser; cancelling it changes nothing.
TEST(Intro, InstallLinkAndIconOpenTheFolderChooser) {
    WizardSession w;
    ASSERT_TRUE(w.started());
    HWND intro = w.Control(gui::kIntroPage);
    for (int id : {1224, 1095}) {
        gui::Click(::GetDlgItem(intro, id));
        HWND chooser = nullptr;
        for (int i = 0; i < 50 && !chooser; ++i, ::Sleep(100))
            for (HWND top : gui::TopWindows(w.process().id()))
                if (top != w.window() && gui::FindControl(top, IDCANCEL)) chooser = top;
        ASSERT_TRUE(chooser) << "no folder chooser after clicking " << id;
        gui::Screenshot(L"intro-folder-chooser");
        gui::Click(gui::FindControl(chooser, IDCANCEL));
        EXPECT_FALSE(::IsWindow(chooser) && ::IsWindowVisible(chooser));
        EXPECT_EQ(w.Page(), gui::kIntroPage);
        EXPECT_TRUE(w.process().Running());
    }
}

}  // namespace
