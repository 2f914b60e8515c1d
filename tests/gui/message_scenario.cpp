// The wizard's message box as a user meets it: the information box the wizard shows at the
// end of a run, and, through a small host program, the battery warning, the waiting box and
// the new account name box with their answers, layouts and the length check of the name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver.h"
#include "resources/resource.h"
#include "wizard_session.h"

namespace {

// The suite's program folder: SetUpTestSuite installs the program here, the host is copied into
// it, the host writes its answers here, and the expected texts are read from its Lang folder, so
// the box and the test see the same language files.
const std::wstring kProgram = L"C:\\TessaroMessage";
const std::wstring kHost = kProgram + L"\\message_box_host.exe";
const std::wstring kResult = kProgram + L"\\box-result.ini";
// The too-long message is looked up with WaitWindow by this caption under the host's process id,
// which keeps it apart from the box itself.
const std::wstring kHostTitle = L"message_box_host";  // the length message's caption
// Posted to the wizard with 57 and 0, which brings the end-of-run information box; the wizard ends
// once it is answered.
constexpr UINT kEndMigration = 0x11AD;

// The folder of the running test executable, where message_box_host.exe is looked for before it is
// copied into the program folder.
std::wstring ExeDir() {
    wchar_t path[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    // Built from the returned length, so the string holds the path without the buffer's trailing
    // zeros; the cut at the last backslash then drops the file name.
    std::wstring s(path, n);
    return s.substr(0, s.rfind(L'\\'));
}

// Expected button and label texts come from the installed English file, as the host loads its
// texts from the same Lang folder.
std::wstring LangText(const wchar_t* section, const wchar_t* key) {
    return gui::ProfileValue(kProgram + L"\\Lang\\LangENG.ini", section, key);
}

// A control's rectangle relative to the top-left of its box.
RECT RectInBox(HWND box, HWND control) {
    RECT b{}, c{};
    ::GetWindowRect(box, &b);
    ::GetWindowRect(control, &c);
    // For example, a box at (100, 50) and a button at (414, 235) give a left of 314 and a top of
    // 185, the OK position the information test expects.
    return {c.left - b.left, c.top - b.top, c.right - b.left, c.bottom - b.top};
}

// Enumeration callbacks are stdcall on 32-bit Windows: a lambda would not convert.
BOOL CALLBACK AppendText(HWND hwnd, LPARAM lp) {
    *reinterpret_cast<std::wstring*>(lp) += gui::Text(hwnd) + L"\n";
    // TRUE keeps the enumeration going, so every child window's text is collected, one per line.
    return TRUE;
}

// Every text of the windows below a top-level window (a system message box).
std::wstring AllTexts(HWND top) {
    std::wstring texts;
    ::EnumChildWindows(top, &AppendText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

void SetName(HWND box, const std::wstring& name) {
    ::SendMessageW(gui::FindControl(box, IDC_MSG_NAME), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

// One box shown by the host program.
struct HostedBox {
    // Owns the running host; box stays null when the host does not start or no window with the
    // second button appears.
    gui::Process process;
    HWND box = nullptr;

    explicit HostedBox(int style, const std::wstring& extra = L"", int langId = 0,
                       const std::wstring& heading = L"Heading of the box",
                       const std::wstring& body = L"The body text of the box, long enough to need a second line "
                                                  L"when it is shown in the box.") {
        // A wizard session of this suite installs the program folder afresh.
        if (::GetFileAttributesW(kHost.c_str()) == INVALID_FILE_ATTRIBUTES)
            ::CopyFileW((ExeDir() + L"\\message_box_host.exe").c_str(), kHost.c_str(), FALSE);
        ::DeleteFileW(kResult.c_str());
        // The order matches the host's arguments 1 to 6; each text is quoted so that spaces, and
        // an empty body or extra, keep their positions. For example HostedBox(334, L"NewUser")
        // passes 334, the result file, both default texts, NewUser and 0, and 0 makes the host
        // load its default language.
        std::wstring args = std::to_wstring(style) + L" \"" + kResult + L"\" \"" + heading + L"\" \"" + body +
                            L"\" \"" + extra + L"\" " + std::to_wstring(langId);
        process = gui::Process::Start(kHost, args);
        // Each style tested here shows the second button, so a window with it marks the box as up.
        if (process.valid()) box = gui::WaitWindowWithControl(process.id(), IDC_MSG_SECOND);
        gui::Settle(300);
    }
    // Kills the host so a box left open by a failed assertion does not outlive its test.
    ~HostedBox() { process.Kill(); }

    HWND Control(int id) const { return gui::FindControl(box, id); }
    // The result the box closed with (-1 when it is still open).
    int Closed(DWORD ms = 10000) {
        DWORD code = 0;
        if (!process.WaitExit(ms, &code)) return -1;
        return static_cast<int>(code);
    }
    // The host quotes NAME to keep spaces at either end; the tests compare the value with the bare
    // name.
    std::wstring Value(const wchar_t* key) const { return gui::ProfileValue(kResult, L"BOX", key); }
};

class MessageBoxes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gui::InstallProgram(kProgram)); }
};

// The box's frame, shared by every style: size, the dragging band, the answer buttons.
void ExpectFrame(HWND box) {
    RECT rc{};
    ::GetWindowRect(box, &rc);
    // The frame is 468 by 234 pixels whatever the style or language.
    EXPECT_EQ(rc.right - rc.left, 468);
    EXPECT_EQ(rc.bottom - rc.top, 234);
    EXPECT_EQ(gui::Text(box), L"Velkor Tessaro");
    // Two points 250 pixels in from the left edge: 20 pixels down lies in the dragging band, 100
    // pixels down lies in the body.
    LPARAM band = MAKELPARAM(rc.left + 250, rc.top + 20), body = MAKELPARAM(rc.left + 250, rc.top + 100);
    EXPECT_EQ(::SendMessageW(box, WM_NCHITTEST, 0, band), HTCAPTION) << "the top band drags the box";
    EXPECT_NE(::SendMessageW(box, WM_NCHITTEST, 0, body), HTCAPTION);

    // The border line shows on the left, the right and the bottom: on the last pixels the
    // box's region lets through, as they are on the screen.
    ::RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    gui::Settle(200);
    RECT shown{};
    // GetWindowRgn fills this empty region; its bounding box is in window coordinates, so right -
    // 1 and bottom - 1 are the last pixels the region lets through.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(box, region), ERROR) << "the box has a region";
    ::GetRgnBox(region, &shown);
    ::DeleteObject(region);
    HDC screen = ::GetDC(nullptr);
    // Reads the screen pixel at a point relative to the box and accepts each channel within 8 of
    // 199, 208, 213; for example (195, 210, 220) passes, since 220 - 213 = 7.
    auto isFrame = [&](int x, int y) {
        const COLORREF c = ::GetPixel(screen, rc.left + x, rc.top + y);
        auto within = [](int a, int b) { return a - b <= 8 && b - a <= 8; };
        return within(GetRValue(c), 199) && within(GetGValue(c), 208) && within(GetBValue(c), 213);
    };
    const struct {
        const char* side;
        int x, y;
    } sides[] = {{"left", shown.left, 120},
                 {"right", shown.right - 1, 120},
                 {"bottom", 150, shown.bottom - 1},
                 {"bottom-right", shown.right - 40, shown.bottom - 1}};
    for (const auto& side : sides) EXPECT_TRUE(isFrame(side.x, side.y)) << "no border line on the " << side.side;
    // A point 30 pixels inside the left edge must not match, so a box painted wholly in the border
    // colour fails.
    EXPECT_FALSE(isFrame(shown.left + 30, 120)) << "inside the box is no line";
    ::ReleaseDC(nullptr, screen);
}

TEST_F(MessageBoxes, WizardInformationBoxHasOneOkButtonOnTheRight) {
    gui::WizardSession wizard(L"", kProgram);
    ASSERT_TRUE(wizard.started());
    // The wizard's own box, not the host's, so its heading is the EXIT text and the wizard ends
    // when it is answered.
    wizard.Post(kEndMigration, 57, 0);
    HWND box = wizard.WaitBox();
    ASSERT_TRUE(box) << "the end of the run was not reported";
    gui::Screenshot(L"message-200");
    ExpectFrame(box);
    EXPECT_EQ(gui::Text(gui::FindControl(box, IDC_MSG_HEADING)), gui::ProfileValue(kProgram + L"\\Lang\\LangENG.ini", L"MESSAGE", L"EXIT"));
    EXPECT_FALSE(gui::FindControl(box, IDC_MSG_FIRST)) << "an information box has one button";
    HWND ok = gui::FindControl(box, IDC_MSG_SECOND);
    ASSERT_TRUE(ok);
    EXPECT_EQ(gui::Text(ok), LangText(L"COMMON", L"OK"));
    RECT r = RectInBox(box, ok);
    EXPECT_EQ(r.left, 314);
    EXPECT_EQ(r.top, 185);
    gui::Click(ok);
    EXPECT_TRUE(wizard.Ended()) << "the wizard closes after the message";
}

TEST_F(MessageBoxes, InformationOkAnswersYesAndKeysDoNotCloseIt) {
    HostedBox host(200);
    ASSERT_TRUE(host.box);
    ExpectFrame(host.box);
    EXPECT_FALSE(host.Control(IDC_MSG_FIRST));
    EXPECT_FALSE(host.Control(IDC_MSG_CHECK));
    EXPECT_EQ(gui::Text(host.Control(IDC_MSG_BODY)), L"The body text of the box, long enough to need a second line "
                                                       L"when it is shown in the box.");
    ::SetForegroundWindow(host.box);
    gui::PressKey(VK_RETURN);
    gui::PressKey(VK_ESCAPE);
    // -1 after 500 ms means neither key closed the box; only the OK click below does, with 6.
    EXPECT_EQ(host.Closed(500), -1) << "Enter or Escape closed the box";
    gui::Click(host.Control(IDC_MSG_SECOND));
    EXPECT_EQ(host.Closed(), 6);
}

TEST_F(MessageBoxes, QuestionAnswersYesAndNo) {
    // Each answer needs a fresh host, as answering closes the box and ends its process.
    for (bool yes : {true, false}) {
        HostedBox host(201);
        ASSERT_TRUE(host.box);
        EXPECT_EQ(gui::Text(host.Control(IDC_MSG_FIRST)), LangText(L"COMMON", L"YES"));
        EXPECT_EQ(gui::Text(host.Control(IDC_MSG_SECOND)), LangText(L"COMMON", L"NO"));
        EXPECT_EQ(RectInBox(host.box, host.Control(IDC_MSG_FIRST)).left, 191);
        if (yes) gui::Screenshot(L"message-201");
        gui::Click(host.Control(yes ? IDC_MSG_FIRST : IDC_MSG_SECOND));
        EXPECT_EQ(host.Closed(), yes ? 6 : 7);
    }
}

TEST_F(MessageBoxes, BatteryWarningReportsItsCheckBox) {
    for (bool tick : {true, false}) {
        HostedBox host(202);
        ASSERT_TRUE(host.box);
        HWND check = host.Control(IDC_MSG_CHECK);
        ASSERT_TRUE(check) << "the battery warning shows its check box";
        EXPECT_EQ(gui::Text(check), LangText(L"MAIN", L"BATTERY"));
        EXPECT_TRUE(host.Control(IDC_MSG_LINE));
        EXPECT_FALSE(host.Control(IDC_MSG_FIRST));
        EXPECT_EQ(gui::Text(host.Control(IDC_MSG_SECOND)), LangText(L"COMMON", L"OK"));
        if (tick) {
            gui::Click(check);
            EXPECT_EQ(::SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
            gui::Screenshot(L"message-202");
        }
        gui::Click(host.Control(IDC_MSG_SECOND));
        EXPECT_EQ(host.Closed(), 6);
        // CHECK is the host's checkState written as a number, so a ticked box reads "1" and an
        // unticked one "0".
        EXPECT_EQ(host.Value(L"CHECK"), tick ? L"1" : L"0");
    }
}

TEST_F(MessageBoxes, WaitingBoxPlaysItsAnimationUntilCancel) {
    HostedBox host(203);
    ASSERT_TRUE(host.box);
    HWND animation = host.Control(IDC_MSG_ANIMATION);
    ASSERT_TRUE(animation) << "the waiting box shows its animation";
    RECT r = RectInBox(host.box, animation);
    EXPECT_EQ(r.left, 34);
    EXPECT_EQ(r.top, 149);
    EXPECT_EQ(r.right - r.left, 399);
    EXPECT_FALSE(host.Control(IDC_MSG_FIRST));
    EXPECT_EQ(gui::Text(host.Control(IDC_MSG_SECOND)), LangText(L"COMMON", L"CANCEL"));
    gui::Screenshot(L"message-203");
    gui::Click(host.Control(IDC_MSG_SECOND));
    // Cancel on the waiting box answers 7, the same value as No on a question.
    EXPECT_EQ(host.Closed(), 7);
}

// Languages with longer texts move the body text and the animation.
TEST_F(MessageBoxes, LayoutFollowsTheInterfaceLanguage) {
    struct Case {
        int style;
        int langId;
        RECT body;        // x, y, right, bottom in the box
        int animationTop;  // 0: no animation
    } cases[] = {
        {200, 1033, {102, 100, 452, 130}, 0},  {200, 1036, {102, 130, 452, 160}, 0},
        {201, 1032, {102, 130, 452, 160}, 0},  {203, 1033, {34, 95, 434, 165}, 149},
        {203, 1031, {34, 95, 434, 185}, 152},  {203, 1026, {34, 95, 434, 185}, 152},
    };
    // Body rectangles per style and language: style 200 in 1033 spans 100 to 130, and in 1036 it
    // starts 30 pixels lower; style 203 in 1031 grows its body 20 pixels to 185 and moves the
    // animation from 149 down to 152.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << ", language " << c.langId);
        HostedBox host(c.style, L"", c.langId);
        ASSERT_TRUE(host.box);
        RECT body = RectInBox(host.box, host.Control(IDC_MSG_BODY));
        EXPECT_EQ(body.left, c.body.left);
        EXPECT_EQ(body.top, c.body.top);
        EXPECT_EQ(body.right, c.body.right);
        EXPECT_EQ(body.bottom, c.body.bottom);
        if (c.langId == 1036) gui::Screenshot(L"message-200-french");
        if (c.langId == 1031) gui::Screenshot(L"message-203-german");
        if (c.animationTop) {
            EXPECT_EQ(RectInBox(host.box, host.Control(IDC_MSG_ANIMATION)).top, c.animationTop);
        }
    }
}

TEST_F(MessageBoxes, NewAccountNameIsAtMostTwentyCharacters) {
    // As the account page builds it: a heading, no body, the proposed name.
    HostedBox host(334, L"NewUser", 0, L"Create a new account", L"");
    ASSERT_TRUE(host.box);
    HWND name = host.Control(IDC_MSG_NAME);
    ASSERT_TRUE(name) << "the name field is shown";
    EXPECT_EQ(gui::FieldText(name), L"NewUser") << "the proposed name";
    EXPECT_EQ(gui::Text(host.Control(IDC_MSG_NAMELABEL)), LangText(L"ACCOUNT", L"NEWACCOUNTTITLE"));
    EXPECT_EQ(gui::Text(host.Control(IDC_MSG_FIRST)), LangText(L"COMMON", L"CREATE"));
    EXPECT_EQ(gui::Text(host.Control(IDC_MSG_SECOND)), LangText(L"COMMON", L"CANCEL"));
    gui::Screenshot(L"message-334");

    // Enter in the name field does not create the account.
    gui::Click(name);
    gui::PressKey(VK_RETURN);
    EXPECT_EQ(host.Closed(500), -1);

    // Twenty characters is the longest name taken: twenty plus "u" must bring the length message,
    // and twenty alone must close the box with 6 and the name.
    const std::wstring twenty = L"abcdefghijklmnopqrst";
    SetName(host.box, twenty + L"u");
    gui::Click(host.Control(IDC_MSG_FIRST));
    HWND tooLong = gui::WaitWindow(host.process.id(), kHostTitle, 5000);
    ASSERT_TRUE(tooLong) << "a 21-character name was not refused";
    gui::Screenshot(L"message-334-too-long");
    EXPECT_NE(AllTexts(tooLong).find(L"The specified username is long."), std::wstring::npos);
    gui::Click(gui::FindControl(tooLong, IDOK));
    // Dismissing the length message returns to the name box, which stays open for another try.
    EXPECT_EQ(host.Closed(500), -1) << "the box must stay open";
    ASSERT_TRUE(::IsWindowVisible(host.box));

    SetName(host.box, twenty);
    gui::Click(host.Control(IDC_MSG_FIRST));
    EXPECT_EQ(host.Closed(), 6);
    EXPECT_EQ(host.Value(L"NAME"), twenty);
}

TEST_F(MessageBoxes, NewAccountCancelLeavesTheNameEmpty) {
    HostedBox host(334, L"NewUser");
    ASSERT_TRUE(host.box);
    SetName(host.box, L"Someone");
    gui::Click(host.Control(IDC_MSG_SECOND));
    EXPECT_EQ(host.Closed(), 7);
    // A name typed and then cancelled is not reported: the host writes an empty NAME after Cancel.
    EXPECT_EQ(host.Value(L"NAME"), L"");
}

TEST_F(MessageBoxes, KoreanInterfaceShowsTheKoreanLengthMessage) {
    // Language 1042 makes the host load the Korean texts, so the length message comes from them;
    // the expected words are given as escapes.
    HostedBox host(334, L"", 1042);
    ASSERT_TRUE(host.box);
    SetName(host.box, L"abcdefghijklmnopqrstu");
    gui::Click(host.Control(IDC_MSG_FIRST));
    HWND tooLong = gui::WaitWindow(host.process.id(), kHostTitle, 5000);
    ASSERT_TRUE(tooLong);
    EXPECT_NE(AllTexts(tooLong).find(L"\uC0AC\uC6A9\uC790 \uACC4\uC815\uC758 \uC774\uB984"), std::wstring::npos);
    gui::Click(gui::FindControl(tooLong, IDOK));
    EXPECT_EQ(host.Closed(500), -1);
}

}  // namespace
