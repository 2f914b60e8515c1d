// The wizard with a Korean interface language (run with LANG=ko_KR.UTF-8): every page it can
// reach here is shown, photographed into screenshots/ko, and its texts are checked to come
// from LangKOR.ini and to fit their controls.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "page_fit.h"
#include "resources/resource.h"
#include "wizard/wizard_codes.h"
#include "wizard_session.h"

namespace {

using gui::WizardSession;

const std::wstring kFolder = L"C:\\TessaroKorean";

std::wstring Korean(const wchar_t* section, const wchar_t* key) {
    return gui::ProfileValue(kFolder + L"\\Lang\\LangKOR.ini", section, key);
}

// Photographs the page on show and checks its texts.
void Shoot(WizardSession& w, int page, const wchar_t* name) {
    ASSERT_EQ(w.Page(), page) << name;
    gui::Screenshot(name);
    for (const auto& text : gui::ClippedTexts(w.Control(page))) ADD_FAILURE() << name << L": clipped \"" << text << L"\"";
}

// The network run's pages follow the connection; where this PC's run cannot get there they
// are left out of the set.
void ShootIfShown(WizardSession& w, int page, const wchar_t* name) {
    if (w.Page() == page)
        Shoot(w, page, name);
    else
        std::printf("note: %ls not reached on this PC\n", name);
}

bool HasHangul(const std::wstring& text) {
    for (wchar_t c : text)
        if (c >= 0xAC00 && c <= 0xD7A3) return true;
    return false;
}

// A message box on show within the time is photographed, checked for a Korean heading and
// answered with its second button (NO / OK); returns whether there was one.
bool ShootBox(WizardSession& w, const wchar_t* name, DWORD ms) {
    HWND box = w.WaitBox(ms);
    if (!box) return false;
    gui::Screenshot(std::wstring(L"message-") + name);
    std::wstring heading = gui::Text(gui::FindControl(box, IDC_MSG_HEADING));
    EXPECT_TRUE(HasHangul(heading)) << name;
    w.Answer(false);
    return true;
}

TEST(Korean, EveryPageShowsKoreanTexts) {
    ASSERT_EQ(::GetUserDefaultUILanguage(), 1042) << "run with LANG=ko_KR.UTF-8";
    // The screenshots go to a folder of their own (named by the test runner).
    wchar_t folder[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"TESSARO_SCREENSHOTS", folder, MAX_PATH)) {
        std::wstring path = folder;
        ::CreateDirectoryW(path.substr(0, path.find_last_of(L"\\/")).c_str(), nullptr);
        ::CreateDirectoryW(path.c_str(), nullptr);
    }
    {  // The sending PC over the network.
        WizardSession w(L"", kFolder);
        ASSERT_TRUE(w.started());
        ASSERT_EQ(Korean(L"COMMON", L"NEXT"), L"다음");
        Shoot(w, gui::kIntroPage, L"intro");
        EXPECT_EQ(gui::Text(::GetDlgItem(w.Control(gui::kIntroPage), 1224)), Korean(L"INTRO", L"INSTALLLINK"));
        EXPECT_EQ(w.NextCaption(), Korean(L"COMMON", L"NEXT"));
        // Help opens the Korean guide: the viewer's window carries its title.
        gui::Click(::GetDlgItem(w.window(), IDC_HELPBTN));
        HWND help = gui::WaitWindow(0, L"Velkor Tessaro 도움말", 30000);
        EXPECT_NE(help, nullptr) << "the Korean help did not open";
        if (!help) {
            gui::Screenshot(L"help-missing");
            for (HWND t : gui::TopWindows(0)) std::printf("window: %ls\n", gui::Text(t).c_str());
        }
        if (help) {
            gui::Screenshot(L"help");
            ::PostMessageW(help, WM_CLOSE, 0, 0);
            gui::Settle();
        }
        w.Next();
        w.ChooseType(true, false);
        Shoot(w, gui::kTypePage, L"type");
        w.Next();
        w.Post(WM_ENABLEBUTTONS, 1, 1);
        Shoot(w, gui::kDataPage, L"data");
        w.Next();
        // The waiting page needs a network this PC can listen on; without one it says so.
        if (!ShootBox(w, L"wait", 1000)) {
            Shoot(w, gui::kWaitPage, L"wait");
            EXPECT_EQ(w.NextCaption(), Korean(L"COMMON", L"CONNECT"));
            w.Post(WM_CHANGEPAGE, kCmdReceiverConnected, 0);
            ShootIfShown(w, gui::kSendProgressPage, L"send-progress");
        }
    }
    {  // The receiving PC over the network: the search ends with its message when no sending
       // PC answers.
        WizardSession w(L"", kFolder);
        ASSERT_TRUE(w.started());
        w.Next();
        w.ChooseType(false, false);
        w.Next();
        Shoot(w, gui::kConnectPage, L"connect");
        EXPECT_EQ(w.NextCaption(), Korean(L"COMMON", L"CONNECT"));
        ShootBox(w, L"search", 60000);
        w.Post(WM_CHANGEPAGE, kCmdGoAccountMapping, 0);
        if (w.Page() == gui::kAccountPage) {
            Shoot(w, gui::kAccountPage, L"account");
            w.Next();
            ShootIfShown(w, gui::kReceiveProgressPage, L"receive-progress");
        }
    }
    {  // The sending PC on a USB drive, to its end page.
        WizardSession w(L"", kFolder);
        ASSERT_TRUE(w.started());
        w.Next();
        w.ChooseType(true, true);
        w.Next();
        w.Post(WM_ENABLEBUTTONS, 1, 1);
        w.Next();
        Shoot(w, gui::kUsbDrivePage, L"usb-drive");
        w.Post(WM_ENABLEBUTTONS, 1, 1);
        w.Next();
        ShootIfShown(w, gui::kUsbRunPage, L"usb-run");
        // The run on this PC's drive may still be going: the end page comes when it ends.
        w.Post(WM_CHANGEPAGE, kCmdSendingFinished, 1);
        ShootIfShown(w, gui::kFinishPage, L"finish");
        if (w.Page() == gui::kFinishPage) {
            EXPECT_EQ(w.NextCaption(), Korean(L"COMMON", L"FINISH"));
        }
    }
    {  // The receiving PC on a USB drive.
        WizardSession w(L"", kFolder);
        ASSERT_TRUE(w.started());
        w.Next();
        w.ChooseType(false, true);
        // Next (clicked: a box may come) needs a USB drive that holds a store; this PC's sending
        // run above had no drive to write to, so the DISK message says so and the page stays.
        gui::Click(::GetDlgItem(w.window(), IDC_NEXT));
        if (ShootBox(w, L"usb-no-store", 5000)) {
            EXPECT_EQ(w.Page(), gui::kTypePage);
        } else {
            Shoot(w, gui::kAccountPage, L"account-usb");
            w.Next();
            ShootIfShown(w, gui::kUsbRunPage, L"usb-run-receiving");
            w.Post(WM_CHANGEPAGE, kCmdReceivingFinished, 1);
            ShootIfShown(w, gui::kCompletePage, L"complete");
        }
    }
    {  // After the restart.
        WizardSession w(L"/config", kFolder);
        ASSERT_TRUE(w.started());
        Shoot(w, gui::kConfigurationPage, L"configuration");
        EXPECT_EQ(w.NextCaption(), Korean(L"COMMON", L"CLOSE"));
        w.Next();
        EXPECT_TRUE(w.Ended());
    }
}

}  // namespace
