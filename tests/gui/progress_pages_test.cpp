// The two progress pages of a network run, on a window of their own: their texts, the fields
// the controllers' messages fill and show, the step lines, and what the sending page leaves
// behind when the wizard closes.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <set>
#include <string>

#include "driver.h"
#include "pages/connect/nt_config_tcp.h"
#include "pages/run/run_migration_source.h"
#include "pages/run/run_migration_target.h"
#include "resources/page_ids.h"
#include "services/language.h"
#include "services/services.h"
#include "wizard/wizard_codes.h"

namespace {

constexpr int kStep = 1111, kPercent = 1156, kPercentLabel = 1157, kTimeLabel = 1158, kTime = 1159;

std::wstring Text(const fw::CWnd& page, int id) { return page.GetDlgItemText(id); }
bool Visible(const fw::CWnd& page, int id) { return ::IsWindowVisible(page.GetDlgItem(id)) != FALSE; }

void Pump() {
    MSG msg;
    for (int i = 0; i < 20; ++i) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        ::Sleep(10);
    }
}

bool WriteText(const std::wstring& path, const char* text) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD n = 0;
    ::WriteFile(h, text, static_cast<DWORD>(strlen(text)), &n, nullptr);
    ::CloseHandle(h);
    return true;
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class ProgressPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&s_gdiplus, &input, nullptr);
        const std::wstring dist = GetAppDir() + L"\\..\\..\\dist\\";
        Language().LoadLanguageFor(1033, dist + L"Lang\\", dist + L"Help\\");
    }

    void SetUp() override {
        RECT rc{0, 0, 808, 574};
        ASSERT_TRUE(m_frame.CreateEx(0, L"progress pages", WS_POPUP | WS_VISIBLE, rc, nullptr, 0));
    }
    void TearDown() override { m_frame.DestroyWindow(); }

    template <class Page>
    void Open(Page& page) {
        ASSERT_TRUE(page.Create(m_frame.m_hWnd));
        ::SetWindowPos(page.m_hWnd, HWND_TOP, 9, 35, 790, 469, SWP_SHOWWINDOW);
        Pump();
    }

    fw::CWnd m_frame;
    static ULONG_PTR s_gdiplus;
};
ULONG_PTR ProgressPages::s_gdiplus = 0;

}  // namespace

TEST_F(ProgressPages, SendingPageShowsTransferProgressAndSteps) {
    CRunMigrationSource page;
    Open(page);
    EXPECT_EQ(Text(page, kStep), LangText(L"RUN", L"INIT"));
    EXPECT_EQ(Text(page, kPercent), LangText(L"RUN", L"INITIALIZE"));
    EXPECT_EQ(Text(page, kTime), L"00:00:00");
    EXPECT_EQ(Text(page, 1154), LangText(L"COMMON", L"SENDPC"));
    EXPECT_FALSE(Visible(page, 1160));  // the transport-method line stays hidden

    struct Case {
        WPARAM percent;
        LPARAM seconds;
        const wchar_t* percentText;
        const wchar_t* timeText;
    };
    for (const Case& c : {Case{37, 3725, L"37%", L"01:02:05"}, Case{100, 1, L"100%", L"00:00:01"},
                          Case{100, 360000, L"100%", L"100:00:00"}}) {
        EXPECT_EQ(page.SendMessage(WM_TRANSFERPROGRESS, c.percent, c.seconds), 0);
        EXPECT_EQ(Text(page, kPercent), c.percentText);
        EXPECT_EQ(Text(page, kTime), c.timeText);
    }
    page.SendMessage(WM_SCANPERCENT, 55, 0);
    EXPECT_EQ(Text(page, kPercent), L"55%");
    page.SendMessage(WM_LOADPERCENT, 80, 0);  // not this page's
    EXPECT_EQ(Text(page, kPercent), L"55%");

    page.SendMessage(WM_SHOWPROGRESSFIELDS, 1, 0);
    EXPECT_TRUE(Visible(page, kPercent) && Visible(page, kPercentLabel));
    EXPECT_FALSE(Visible(page, kTime) || Visible(page, kTimeLabel));
    page.SendMessage(WM_SHOWPROGRESSFIELDS, 1, 1);
    EXPECT_TRUE(Visible(page, kTime) && Visible(page, kTimeLabel));
    page.SendMessage(WM_SHOWPROGRESSFIELDS, 0, 0);
    EXPECT_FALSE(Visible(page, kPercent) || Visible(page, kTime));

    page.SetStep(L"COPY");
    EXPECT_EQ(Text(page, kStep), LangText(L"RUN", L"COPY"));
    page.SetStep(L"INIT", 0);  // a zero start result changes nothing
    EXPECT_EQ(Text(page, kStep), LangText(L"RUN", L"COPY"));
    page.SetStep(L"INIT", 12);
    EXPECT_EQ(Text(page, kStep), LangText(L"RUN", L"INIT"));

    page.SendMessage(WM_SHOWPROGRESSFIELDS, 1, 1);
    page.SendMessage(WM_TRANSFERPROGRESS, 37, 3725);
    page.StartAnimation();
    Pump();
    gui::Screenshot(L"net_progress_source");
    page.StopAnimation();
    EXPECT_FALSE(Visible(page, 1162));
}

TEST_F(ProgressPages, ReceivingPageShowsApplyProgressAndSteps) {
    CRunMigrationTarget page;
    Open(page);
    EXPECT_EQ(Text(page, kStep), L"");  // no step text until the first step
    EXPECT_EQ(Text(page, 1154), LangText(L"COMMON", L"RECEIVEPC"));
    EXPECT_EQ(Text(page, 1159), LangText(L"COMPLETE", L"TITLE_STATE"));  // here 1159 is the state line
    page.SendMessage(WM_LOADPERCENT, 80, 0);
    EXPECT_EQ(Text(page, kPercent), L"80%");
    page.SendMessage(WM_SCANPERCENT, 10, 0);  // not this page's
    page.SendMessage(WM_TRANSFERPROGRESS, 20, 5);
    EXPECT_EQ(Text(page, kPercent), L"80%");
    EXPECT_EQ(Text(page, 1159), LangText(L"COMPLETE", L"TITLE_STATE"));
    page.SendMessage(WM_SHOWPROGRESSFIELDS, 0, 1);  // lParam means nothing here
    EXPECT_FALSE(Visible(page, kPercent) || Visible(page, kPercentLabel));
    EXPECT_TRUE(Visible(page, 1159));
    page.SendMessage(WM_SHOWPROGRESSFIELDS, 1, 0);
    EXPECT_TRUE(Visible(page, kPercent) && Visible(page, kPercentLabel));
    for (const wchar_t* key : {L"SCAN", L"FINISHSCAN", L"LOAD"}) {
        page.SetStep(key);
        EXPECT_EQ(Text(page, kStep), LangText(L"RUN", key));
    }
    Pump();
    gui::Screenshot(L"net_progress_target");
}

TEST_F(ProgressPages, ClosingTheSendingPageDeletesOnlyAFailedCapture) {
    const std::wstring dir = GetAppDir();
    ::CreateDirectoryW((dir + L"\\USMT").c_str(), nullptr);
    for (bool succeeded : {false, true}) {
        ASSERT_TRUE(WriteText(dir + L"\\USMT\\USMT.MIG", "store"));
        ASSERT_TRUE(WriteText(dir + L"\\list.txt", "a\r\n"));
        if (succeeded) ASSERT_TRUE(WriteText(dir + L"\\progress.txt", "2026-01-01, 10:00:00, errorCode, 0\r\n"));
        else ::DeleteFileW((dir + L"\\progress.txt").c_str());
        {
            CRunMigrationSource page;
            page.role = kRoleSending;
            Open(page);
            page.DestroyWindow();
        }
        EXPECT_EQ(Exists(dir + L"\\USMT\\USMT.MIG"), succeeded);
        EXPECT_EQ(Exists(dir + L"\\list.txt"), succeeded);
    }
    ::DeleteFileW((dir + L"\\USMT\\USMT.MIG").c_str());
    ::DeleteFileW((dir + L"\\list.txt").c_str());
    ::DeleteFileW((dir + L"\\progress.txt").c_str());
    ::RemoveDirectoryW((dir + L"\\USMT").c_str());
}

// A session dropped while its progress page was on show starts the page's animation thread
// again on the next session: the earlier thread's handle is not left behind, however often.
TEST_F(ProgressPages, DroppedSessionsLeaveNoAnimationThreadHandles) {
    // A closed handle's slot is given out again, so the threads of sessions whose handles are
    // closed come back under a few handle values; a handle left open per session keeps its own
    // value, and every session adds one more. (The system's handle count is not used: some
    // systems report none.)
    CRunMigrationSource source;
    source.role = kRoleSending;
    CRunMigrationTarget target;
    Open(source);
    Open(target);
    for (CNetProgressPage* page : {static_cast<CNetProgressPage*>(&source), static_cast<CNetProgressPage*>(&target)}) {
        const int sessions = 12;
        std::set<HANDLE> values;
        for (int i = 0; i < sessions; ++i) {
            page->StartAnimationThread();
            ASSERT_NE(page->animationThread, nullptr);
            values.insert(page->animationThread);
            Pump();
        }
        page->StopAnimation();
        Pump();
        EXPECT_LT(values.size(), static_cast<size_t>(sessions / 2)) << "a thread handle per dropped session";
        EXPECT_EQ(page->animationThread, nullptr);
    }
    target.DestroyWindow();
    source.DestroyWindow();
}

// The receiving PC's search for the sending PC: Cancel waits for the search to end, so Back
// and Next (a new search) never run two searches on one scanner.
TEST_F(ProgressPages, CancelledSearchHasEndedBeforeTheNextOneStarts) {
    CNTConfigTCP page;
    Open(page);
    page.scanner.probeTimeout = 5000000;  // a search that is still waiting when Cancel comes
    if (page.Initialize(nullptr) != 0) GTEST_SKIP() << "this PC has no network interface to search from";
    const auto cancel = [&page] {
        ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_NTCONFIGTCP_CANCEL, BN_CLICKED),
                       reinterpret_cast<LPARAM>(page.GetDlgItem(IDC_NTCONFIGTCP_CANCEL)));
    };
    for (int round = 0; round < 3; ++round) {
        Pump();
        EXPECT_EQ(page.scanner.searching.load(), 1) << "a search runs, round " << round;
        cancel();
        EXPECT_EQ(page.scanner.searching.load(), 0) << "Cancel returned while the search still ran, round " << round;
        // Back, then Next: the page starts a new search.
        ASSERT_EQ(page.Initialize(nullptr), 0);
        EXPECT_LE(page.scanner.searching.load(), 1);
        // Next again straight away, without Cancel: the earlier search is ended first.
        ASSERT_EQ(page.Initialize(nullptr), 0);
        EXPECT_LE(page.scanner.searching.load(), 1) << "two searches on one scanner, round " << round;
    }
    cancel();
    EXPECT_EQ(page.scanner.searching.load(), 0);
    page.DestroyWindow();
}
