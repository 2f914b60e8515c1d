// The wizard on a 32-bit PC whose Windows says it is XP SP3 (tests/gui/xp_pc.sh): it starts, and
// the old PC's data page shows the XP categories: the system box and four category boxes, which
// stand for favourites, documents, desktop and mail.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "wizard_session.h"

namespace {

using gui::WaitUntil;
using gui::WizardSession;

constexpr int kSystemCheck = 1185, kFirstCategoryCheck = 1202, kFirstCategoryLabel = 1215;

bool OnAnXpPc() {
    wchar_t value[8] = {};
    return ::GetEnvironmentVariableW(L"TESSARO_XP_PC", value, 8) && value[0] == L'1';
}

TEST(XpPc, TheOldPcShowsTheXpDataPage) {
    if (!OnAnXpPc()) GTEST_SKIP() << "played by tests/gui/xp_pc.sh on a 32-bit PC that says it is XP";
    OSVERSIONINFOW version{sizeof version};
    ASSERT_TRUE(::GetVersionExW(&version));
    ASSERT_EQ(version.dwMajorVersion * 10 + version.dwMinorVersion, 51u) << "the PC does not say it is XP";

    WizardSession w;
    ASSERT_TRUE(w.started()) << "the wizard did not start on XP";
    w.Next();
    w.ChooseType(true, true);
    w.Next();
    ASSERT_EQ(w.Page(), gui::kDataPage);
    HWND page = w.Control(gui::kDataPage);
    ASSERT_TRUE(WaitUntil([&] { return w.NextEnabled(); }, 30000)) << "the first count ends";

    EXPECT_TRUE(gui::Visible(::GetDlgItem(page, kSystemCheck))) << "position 0, the system box";
    const wchar_t* const shown[4] = {L"Favorites", L"Documents", L"Desktop", L"Mail"};
    for (int box = 0; box < 7; ++box) {
        HWND check = ::GetDlgItem(page, kFirstCategoryCheck + box);
        HWND label = ::GetDlgItem(page, kFirstCategoryLabel + box);
        if (box < 4) {
            EXPECT_TRUE(gui::Visible(check)) << "box " << kFirstCategoryCheck + box;
            const std::wstring text = gui::Text(label);
            EXPECT_EQ(text.substr(0, text.find(L'\n')), shown[box]) << "box " << kFirstCategoryCheck + box;
        } else {
            EXPECT_FALSE(gui::Visible(check)) << "box " << kFirstCategoryCheck + box << " is hidden on XP";
            EXPECT_FALSE(gui::Visible(label));
        }
    }
    gui::Screenshot(L"xp-data-page");
    w.Close();
    ASSERT_TRUE(w.WaitBox()) << "the exit question";
    w.Answer(true);
    EXPECT_TRUE(w.Ended());
}

}  // namespace
