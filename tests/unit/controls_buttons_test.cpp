// Image buttons: the one remembered look shared by every bitmap button, the mouse rules of
// the looks, caption flags and fonts, and the look an icon button draws.
#include <gtest/gtest.h>
#include <windows.h>

#include "controls/gdip_button.h"
#include "controls/y_bitmap_btn.h"

namespace {

// Reaches the mouse handlers the button window calls.
class TestBitmapBtn : public CYBitmapBtn {
public:
    using CYBitmapBtn::OnLButtonDown;
    using CYBitmapBtn::OnLButtonUp;
    using CYBitmapBtn::OnMouseLeave;
    using CYBitmapBtn::OnMouseMove;
};

// Opens the hover and leave handlers so the look can be switched without a real window or mouse.
class TestGdipButton : public CGdipButton {
public:
    using CGdipButton::OnMouseHover;
    using CGdipButton::OnMouseLeave;
};

// The remembered look is one static value shared by all bitmap buttons; resetting it to 0 before
// and after each test keeps one test's disabling from leaking into the next.
class ControlsBitmapBtn : public ::testing::Test {
protected:
    void SetUp() override { CYBitmapBtn::RememberState(0); }
    void TearDown() override { CYBitmapBtn::RememberState(0); }
};

}  // namespace

// Disabling stores the button's current look and switches to look 3. Enabling brings back look 6
// only if 6 was remembered; any other remembered value gives look 1. A button already at look 3
// stores nothing, so the value stays at 0 from the reset.
TEST_F(ControlsBitmapBtn, DisablingRemembersTheLookAndEnablingRestoresOnlySelected) {
    // A button that is already disabled leaves the remembered look as it was (here: none).
    struct Case { int before; int remembered; int afterEnable; };
    const Case cases[] = {{1, 1, 1}, {4, 4, 1}, {2, 2, 1}, {5, 5, 1}, {6, 6, 6}, {3, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        CYBitmapBtn::RememberState(0);
        CYBitmapBtn button;
        button.imageState = c.before;
        button.SetEnabled(false);
        EXPECT_EQ(button.imageState, CYBitmapBtn::kDisabled);
        EXPECT_EQ(CYBitmapBtn::RememberedState(), c.remembered);
        button.SetEnabled(true);
        EXPECT_EQ(button.imageState, c.afterEnable);
    }
}

// back stores 6, then next overwrites the same slot with 1, so back comes back at look 1 rather
// than 6.
TEST_F(ControlsBitmapBtn, OneRememberedLookIsSharedByAllButtons) {
    CYBitmapBtn back, next;
    back.imageState = CYBitmapBtn::kSelected;
    next.imageState = CYBitmapBtn::kNormal;
    back.SetEnabled(false);  // remembers 6
    next.SetEnabled(false);  // overwrites it with 1
    back.SetEnabled(true);
    EXPECT_EQ(back.imageState, CYBitmapBtn::kNormal);

    CYBitmapBtn::RememberState(CYBitmapBtn::kSelected);
    next.SetEnabled(true);
    EXPECT_EQ(next.imageState, CYBitmapBtn::kSelected);
    // Enabling does not change what is remembered.
    EXPECT_EQ(CYBitmapBtn::RememberedState(), CYBitmapBtn::kSelected);
}

// By this table, a move turns 1 or 5 into 4, a press turns only 4 into 2, and a release turns only
// 2 into 1. Leaving turns 4 or 2 back into 1. Looks 3 and 6 never change under the mouse.
TEST_F(ControlsBitmapBtn, MouseSwitchesOnlyBetweenNormalHoverAndPressed) {
    enum Event { kMove, kDown, kUp, kLeave };
    struct Case { int before; Event event; int after; };
    const Case cases[] = {
        {1, kMove, 4}, {5, kMove, 4}, {4, kMove, 4}, {2, kMove, 2}, {3, kMove, 3}, {6, kMove, 6},
        {4, kDown, 2}, {1, kDown, 1}, {3, kDown, 3}, {6, kDown, 6},
        {2, kUp, 1},   {4, kUp, 4},   {6, kUp, 6},
        {4, kLeave, 1}, {2, kLeave, 1}, {3, kLeave, 3}, {6, kLeave, 6}, {5, kLeave, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " event " << c.event);
        TestBitmapBtn button;
        button.imageState = c.before;
        switch (c.event) {
        case kMove: button.OnMouseMove(MAKELPARAM(2, 2)); break;
        case kDown: button.OnLButtonDown(); break;
        case kUp: button.OnLButtonUp(); break;
        case kLeave: button.OnMouseLeave(); break;
        }
        EXPECT_EQ(button.imageState, c.after);
    }
}

// 37 includes the DT_SINGLELINE bit; a caption containing CR LF must drop only that bit, because
// single-line drawing would ignore the line break.
TEST_F(ControlsBitmapBtn, CaptionWithLineBreakLosesTheSingleLineFlag) {
    CYBitmapBtn button;
    button.SetCaption(L"Next", FW_NORMAL, 0, 0, 120, 31, -12, 37, false, false);
    EXPECT_EQ(button.CaptionFlags(), 37u);
    button.SetCaption(L"USB (E:)\r\n1.50 GB free", FW_NORMAL, 55, 20, 200, 70, -12, 37, false, false);
    EXPECT_EQ(button.CaptionFlags(), 37u & ~static_cast<UINT>(DT_SINGLELINE));
    EXPECT_EQ(button.Caption(), L"USB (E:)\r\n1.50 GB free");
}

// Language 1042 gets the same face on both system versions listed. The other rows pin exact
// language and version pairs, including 1031 on major 5 getting Tahoma.
TEST_F(ControlsBitmapBtn, CaptionFaceByLanguageAndSystem) {
    struct Case { LANGID lang; DWORD major; const wchar_t* face; };
    const Case cases[] = {
        {1042, 5, L"Malgun Gothic"}, {1042, 10, L"Malgun Gothic"}, {1033, 10, L"Segoe UI"},
        {1033, 6, L"Segoe UI"},      {1031, 5, L"Tahoma"},         {1033, 4, L"Segoe UI"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CYBitmapBtn::CaptionFaceFor(c.lang, c.major), c.face) << c.lang << " " << c.major;
}

// The look is chosen in priority order: latched first, then pressed (ODS_SELECTED), then hover,
// then normal. After unlatching and leaving, the button is back to normal.
TEST(ControlsGdipButton, LookFollowsLatchedPressedHoverOrder) {
    TestGdipButton button;
    EXPECT_EQ(button.LookFor(0), CGdipButton::kNormal);
    button.OnMouseHover();
    EXPECT_EQ(button.LookFor(0), CGdipButton::kHover);
    EXPECT_EQ(button.LookFor(ODS_SELECTED), CGdipButton::kPressed);
    button.SetLatched(true);
    EXPECT_EQ(button.LookFor(ODS_SELECTED), CGdipButton::kLatched);
    button.SetLatched(false);
    button.OnMouseLeave();
    EXPECT_EQ(button.LookFor(0), CGdipButton::kNormal);
}

// Resource ids missing from the test program and a tooltip set before any window exists must both
// fail quietly, leaving no tooltip and no built looks.
TEST(ControlsGdipButton, MissingPicturesLeaveTheButtonUsable) {
    CGdipButton button;
    button.SetImages(223, 222, 221, 224, 224);  // not in the test program
    button.SetToolTipText(L"Help", true);        // no window yet: nothing to attach to
    EXPECT_EQ(button.ToolTip(), nullptr);
    EXPECT_FALSE(button.LooksBuilt());
}
