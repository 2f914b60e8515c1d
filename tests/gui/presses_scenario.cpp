// Presses the wizard must take as one: a double click on Next or Back moves one page, and an
// OK or Cancel command that reaches a page (Enter in a multi-line edit, a control with id 1
// or 2) never ends the page.
#include <gtest/gtest.h>

#include "resources/resource.h"
#include "wizard/wizard_codes.h"
#include "wizard_session.h"

namespace {

using gui::WizardSession;

TEST(DoubleClick, NextAndBackMoveOnePage) {
    WizardSession w;
    ASSERT_TRUE(w.started());
    // On the intro page a double click on Next reaches the type page and no further.
    gui::DoubleClick(::GetDlgItem(w.window(), IDC_NEXT));
    ASSERT_EQ(w.Page(), gui::kTypePage);
    w.ChooseType(true, false);
    w.Next();
    ASSERT_EQ(w.Page(), gui::kDataPage);

    // Back on the data page leads to the type page, whose own Back would reach the intro.
    gui::DoubleClick(::GetDlgItem(w.window(), IDC_BACK));
    EXPECT_EQ(w.Page(), gui::kTypePage) << "the second click of the double click went back again";
    w.Next();
    ASSERT_EQ(w.Page(), gui::kDataPage);
    w.Post(WM_ENABLEBUTTONS, 1, 1);

    // Next on the data page leads to the wait page, whose own Next would start the run.
    gui::DoubleClick(::GetDlgItem(w.window(), IDC_NEXT));
    w.WaitPage(gui::kWaitPage);
    gui::Settle(500);
    EXPECT_EQ(w.Page(), gui::kWaitPage) << "the second click of the double click went on from the wait page";
    gui::Screenshot(L"double-click-next");
}

TEST(PagePresses, OkAndCancelNeverEndAPage) {
    WizardSession w;
    ASSERT_TRUE(w.started());
    w.Next();
    ASSERT_EQ(w.Page(), gui::kTypePage);
    for (int page : {gui::kIntroPage, gui::kTypePage, gui::kDataPage}) {
        HWND window = ::GetDlgItem(w.window(), page);  // shown or hidden
        ASSERT_TRUE(window) << page;
        for (WPARAM command : {static_cast<WPARAM>(IDOK), static_cast<WPARAM>(IDCANCEL)})
            ::SendMessageW(window, WM_COMMAND, command, 0);
        EXPECT_TRUE(::IsWindow(window)) << "page " << page << " ended itself";
    }
    EXPECT_EQ(w.Page(), gui::kTypePage);
    w.ChooseType(true, false);
    w.Next();
    EXPECT_EQ(w.Page(), gui::kDataPage) << "the wizard goes on over the pages that got the commands";
    EXPECT_TRUE(w.process().Running());
}

}  // namespace
