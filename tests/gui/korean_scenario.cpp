// The wizard with a Korean interface language (run with LANG=ko_KR.UTF-8): every page it can
// reach here is shown, photographed into screenshots/ko, and its texts are checked to come
// from LangKOR.ini and to fit their controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/wizard_codes.h"
#include "resources/resource.h"
#include "wizard_session.h"

namespace {

using gui::WizardSession;

const std::wstring kFolder = L"C:\\TessaroKorean";

std::wstring Korean(const wchar_t* section, const wchar_t* key) {
    return gui::ProfileValue(kFolder + L"\\Lang\\LangKOR.ini", section, key);
}

// Texts of the visible static controls of a page that do not fit their control: the text
// laid out (word-wrapped) at the control's width must not be taller or wider than it.
std::vector<std::wstring> ClippedTexts(HWND page) {
    std::vector<std::wstring> clipped;
    for (HWND child = ::GetWindow(page, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[32] = {};
        ::GetClassNameW(child, cls, 32);
        if (_wcsicmp(cls, L"Static") != 0 || !::IsWindowVisible(child)) continue;
        LONG style = ::GetWindowLongW(child, GWL_STYLE);
        if ((style & SS_TYPEMASK) > SS_RIGHT) continue;  // pictures, frames, owner-drawn
        std::wstring text = gui::Text(child);
        if (text.empty()) continue;
        RECT client;
        ::GetClientRect(child, &client);
        HDC dc = ::GetDC(child);
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(child, WM_GETFONT, 0, 0)));
        RECT need = {0, 0, client.right, 0};
        ::DrawTextW(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        ::SelectObject(dc, old);
        ::ReleaseDC(child, dc);
        if (need.bottom > client.bottom || need.right > client.right) clipped.push_back(text);
    }
    return clipped;
}

// Photographs the page on show and checks its texts.
void Shoot(WizardSession& w, int page, const wchar_t* name) {
    ASSERT_EQ(w.Page(), page) << name;
    gui::Screenshot(name);
    for (const auto& text : ClippedTexts(w.Control(page))) ADD_FAILURE() << name << L": clipped \"" << text << L"\"";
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
    {
        WizardSession w(L"", kFolder);
        ASSERT_TRUE(w.started());
        ASSERT_EQ(Korean(L"COMMON", L"NEXT"), L"다음");
        Shoot(w, gui::kIntroPage, L"intro");
        EXPECT_EQ(gui::Text(::GetDlgItem(w.Control(gui::kIntroPage), 1224)), Korean(L"INTRO", L"INSTALLLINK"));
        EXPECT_EQ(w.NextCaption(), Korean(L"COMMON", L"NEXT"));
        w.Next();
        w.ChooseType(true, false);
        Shoot(w, gui::kTypePage, L"type");
        w.Next();
        w.Post(WM_ENABLEBUTTONS, 1, 1);
        Shoot(w, gui::kDataPage, L"data");
        w.Next();
        Shoot(w, gui::kWaitPage, L"wait");
        EXPECT_EQ(w.NextCaption(), Korean(L"COMMON", L"CONNECT"));
        w.Post(WM_CHANGEPAGE, kCmdReceiverConnected, 0);
        Shoot(w, gui::kSendProgressPage, L"send-progress");
        w.Post(WM_CHANGEPAGE, kCmdSendingFinished, 0);
        Shoot(w, gui::kFinishPage, L"finish");
        w.Close();
        HWND box = w.WaitBox(2000);
        if (box) {
            gui::Screenshot(L"message-exit");
            w.Answer(true);
        }
        EXPECT_TRUE(w.Ended());
    }
    {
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
        Shoot(w, gui::kUsbRunPage, L"usb-run");
        w.process().Kill();
    }
    {
        WizardSession w(L"", kFolder);
        ASSERT_TRUE(w.started());
        w.Next();
        w.ChooseType(false, false);
        w.Next();
        Shoot(w, gui::kConnectPage, L"connect");
        w.Post(WM_CHANGEPAGE, kCmdGoAccountMapping, 0);
        Shoot(w, gui::kAccountPage, L"account");
        w.Next();
        Shoot(w, gui::kReceiveProgressPage, L"receive-progress");
        w.Post(WM_CHANGEPAGE, kCmdReceivingFinished, 0);
        Shoot(w, gui::kCompletePage, L"complete");
        w.Next();
        if (w.WaitBox()) {
            gui::Screenshot(L"message-reboot");
            EXPECT_EQ(gui::Text(gui::FindControl(w.WaitBox(), IDC_MSG_HEADING)), Korean(L"MESSAGE", L"REBOOT"));
            w.Answer(false);
        }
        EXPECT_TRUE(w.Ended());
    }
    {
        WizardSession w(L"/config", kFolder);
        ASSERT_TRUE(w.started());
        Shoot(w, gui::kConfigurationPage, L"configuration");
        EXPECT_EQ(w.NextCaption(), Korean(L"COMMON", L"CLOSE"));
        w.Next();
        EXPECT_TRUE(w.Ended());
    }
}

}  // namespace
