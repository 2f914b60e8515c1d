// Whole migrations over the network, played on two simulated PCs at once: tests/e2e/pc_pair.sh
// starts the sending PC's scenario on one PC and the receiving PC's on the other, each driving
// its own wizard with clicks. The two meet only through the network and through marker files in
// a folder both reach (TESSARO_PAIR); without it these scenarios do not run.
//   TESSARO_PAIR_FIND    "search" (the receiving PC finds the sending PC by its subnet search)
//                        or "typed" (its user cancels the search and types the address)
//   TESSARO_PAIR_ADDRESS the sending PC's address, as its waiting page must show it
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "app/wizard_codes.h"
#include "resources/page_ids.h"
#include "resources/resource.h"
#include "wizard_session.h"

namespace {

using gui::WizardSession;

constexpr wchar_t kProgram[] = L"C:\\Tessaro";

std::wstring Env(const wchar_t* name) {
    wchar_t value[512] = {};
    return ::GetEnvironmentVariableW(name, value, 512) ? value : L"";
}

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// The meeting folder of the two scenarios.
std::wstring PairFolder() { return Env(L"TESSARO_PAIR"); }

// Tells the other PC's scenario that this one has come this far.
void Mark(const wchar_t* name) {
    HANDLE h = ::CreateFileW((PairFolder() + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
}

bool WaitMark(const wchar_t* name, DWORD ms) {
    const std::wstring path = PairFolder() + L"\\" + name;
    for (DWORD waited = 0; waited < ms; waited += 200) {
        if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        ::Sleep(200);
    }
    return false;
}

int WaitForPage(WizardSession& w, int page, DWORD ms) {
    for (DWORD waited = 0; waited < ms && w.Page() != page && w.process().Running(); waited += 200) ::Sleep(200);
    return w.Page();
}

bool WaitUntil(WizardSession& w, bool (WizardSession::*state)() const, DWORD ms) {
    for (DWORD waited = 0; waited < ms && !(w.*state)(); waited += 100) ::Sleep(100);
    return (w.*state)();
}

// An edit field's text in another process (GetWindowText reads only captions there).
std::wstring FieldText(HWND field) {
    wchar_t text[128] = {};
    ::SendMessageW(field, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(text));
    return text;
}

// Types text with the keyboard into a field of the wizard.
void TypeInto(HWND top, HWND field, const std::wstring& text) {
    gui::Click(field);
    ::SetForegroundWindow(top);
    for (wchar_t c : text) gui::PressKey(static_cast<WORD>(::towupper(c)));
}

// Chooses an item of an account list with real clicks: open the list, click the item.
bool ChooseListItem(HWND comboEx, int index) {
    HWND combo = reinterpret_cast<HWND>(::SendMessageW(comboEx, CBEM_GETCOMBOCONTROL, 0, 0));
    gui::Click(combo ? combo : comboEx);
    HWND dropped = nullptr;
    for (int i = 0; i < 20 && !dropped; ++i, ::Sleep(100))
        for (HWND top : gui::TopWindows(0)) {
            wchar_t cls[32] = {};
            ::GetClassNameW(top, cls, 32);
            if (::lstrcmpiW(cls, L"ComboLBox") == 0) dropped = top;
        }
    if (!dropped) return false;
    RECT listRect{};
    ::GetWindowRect(dropped, &listRect);
    const int itemHeight = static_cast<int>(::SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    gui::ClickAt((listRect.left + listRect.right) / 2, listRect.top + 1 + index * itemHeight + itemHeight / 2);
    return true;
}

// The four numbers of a dotted address.
bool SplitAddress(const std::wstring& address, std::wstring parts[4]) {
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        size_t end = address.find(L'.', start);
        if ((end == std::wstring::npos) != (i == 3)) return false;
        parts[i] = address.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        start = end + 1;
    }
    return true;
}

// Intro, then the type page with this PC's role on the network.
void ChooseNetworkRole(WizardSession& w, bool sending, const wchar_t* shot) {
    ASSERT_TRUE(w.started());
    gui::Screenshot(std::wstring(shot) + L"-01-intro");
    w.Next();
    ASSERT_EQ(w.Page(), gui::kTypePage);
    w.ChooseType(sending, false);
    ASSERT_TRUE(w.NextEnabled());
    gui::Screenshot(std::wstring(shot) + L"-02-type");
}

// The receiving PC's search found the sending PC, or the user typed its address: from the
// connection to the account page, where the sending PC's account goes to a new account.
void MapOntoNewAccount(WizardSession& w, const std::wstring& newAccount) {
    ASSERT_EQ(WaitForPage(w, gui::kAccountPage, 60000), gui::kAccountPage) << "the session reached the accounts";
    HWND page = w.Control(gui::kAccountPage);
    EXPECT_FALSE(gui::Text(::GetDlgItem(page, IDC_ACCMAP_LABEL0)).empty()) << "the sending PC's account";
    gui::Screenshot(L"recv-05-accounts");
    HWND list = ::GetDlgItem(page, IDC_ACCMAP_LIST0);
    const int items = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
    ASSERT_GE(items, 3) << "prompt or locals, EXCLUDE, CREATE";
    ASSERT_TRUE(ChooseListItem(list, items - 1)) << "the list did not open";
    HWND nameBox = w.WaitBox();
    ASSERT_TRUE(nameBox) << "the new account's name box";
    HWND nameField = gui::FindControl(nameBox, IDC_MSG_NAME);
    ::SendMessageW(nameField, EM_SETSEL, 0, -1);
    ::SetForegroundWindow(nameBox);
    ::SetFocus(nameField);
    for (wchar_t c : newAccount) gui::PressKey(static_cast<WORD>(::towupper(c)));
    ASSERT_EQ(FieldText(nameField), newAccount);
    gui::Screenshot(L"recv-06-new-account");
    w.Answer(true);
    for (int i = 0; i < 50 && ::SendMessageW(list, CB_GETCOUNT, 0, 0) == items; ++i) ::Sleep(100);
    ASSERT_EQ(::SendMessageW(list, CB_GETCOUNT, 0, 0), items + 1) << "the new account joins the lists";
    gui::Screenshot(L"recv-07-accounts-mapped");
}

}  // namespace

// The sending PC: type page, data page with the user's categories, waiting page with its
// address, then the progress page while the other PC drives the run, and the end page.
TEST(PcPair, SendingPc) {
    if (PairFolder().empty()) GTEST_SKIP() << "played by tests/e2e/pc_pair.sh on two PCs";
    WizardSession w(L"", kProgram);
    ChooseNetworkRole(w, true, L"send");
    w.Next();
    ASSERT_EQ(w.Page(), gui::kDataPage);
    ASSERT_TRUE(WaitUntil(w, &WizardSession::NextEnabled, 60000)) << "the count of the selection ends";
    gui::Screenshot(L"send-03-data");
    // With a typed address, the receiving PC's user first gives up the search.
    if (Env(L"TESSARO_PAIR_FIND") == L"typed") {
        ASSERT_TRUE(WaitMark(L"manual-entry", 120000));
    }
    w.Next();
    ASSERT_EQ(w.Page(), gui::kWaitPage);
    HWND wait = w.Control(gui::kWaitPage);
    gui::Click(::GetDlgItem(wait, IDC_NTCONFIG_SHOWADDRESS));
    std::wstring expected[4];
    ASSERT_TRUE(SplitAddress(Env(L"TESSARO_PAIR_ADDRESS"), expected));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(gui::Text(::GetDlgItem(wait, IDC_NTCONFIG_ADDRESS1 + i)), expected[i]) << "address number " << i + 1;
    EXPECT_FALSE(w.BackEnabled() || w.NextEnabled()) << "the waiting page waits";
    gui::Screenshot(L"send-04-waiting");
    Mark(L"listening");

    ASSERT_EQ(WaitForPage(w, gui::kSendProgressPage, 180000), gui::kSendProgressPage) << "the receiving PC connected";
    gui::Screenshot(L"send-05-progress");
    ASSERT_EQ(WaitForPage(w, gui::kFinishPage, 600000), gui::kFinishPage) << "the run ended";
    HWND finish = w.Control(gui::kFinishPage);
    EXPECT_TRUE(gui::Visible(::GetDlgItem(finish, IDC_FINISH_LINE1))) << "no failure text";
    EXPECT_FALSE(gui::Text(::GetDlgItem(finish, IDC_FINISH_TRANSPORT)).empty());
    gui::Screenshot(L"send-06-finish");
    w.Next();
    EXPECT_TRUE(w.Ended()) << "Finish closes the wizard";
}

// The receiving PC: type page, the connection page (search or typed address), the account
// page with one new account, the progress page, the end page with the resume task, the
// restart question answered No, and the start after the restart on the configuration page.
TEST(PcPair, ReceivingPc) {
    if (PairFolder().empty()) GTEST_SKIP() << "played by tests/e2e/pc_pair.sh on two PCs";
    const bool typed = Env(L"TESSARO_PAIR_FIND") == L"typed";
    if (!typed) {
        ASSERT_TRUE(WaitMark(L"listening", 300000)) << "the sending PC never waited";
    }
    WizardSession w(L"", kProgram);
    ChooseNetworkRole(w, false, L"recv");
    w.Next();
    HWND connect = w.Control(gui::kConnectPage);
    if (typed) {
        ASSERT_EQ(w.Page(), gui::kConnectPage);
        // Nobody answers yet: the user stops the search and types the address.
        ASSERT_TRUE(gui::Visible(::GetDlgItem(connect, IDC_NTCONFIGTCP_CANCEL)));
        gui::Screenshot(L"recv-03-searching");
        gui::Click(::GetDlgItem(connect, IDC_NTCONFIGTCP_CANCEL));
        ASSERT_TRUE(WaitUntil(w, &WizardSession::NextEnabled, 10000));
        ASSERT_TRUE(gui::Visible(::GetDlgItem(connect, IDC_NTCONFIGTCP_ADDRESS1))) << "the address boxes";
        EXPECT_FALSE(gui::Visible(::GetDlgItem(connect, IDC_NTCONFIGTCP_CANCEL)));
        Mark(L"manual-entry");
        ASSERT_TRUE(WaitMark(L"listening", 300000)) << "the sending PC never waited";
        std::wstring parts[4];
        ASSERT_TRUE(SplitAddress(Env(L"TESSARO_PAIR_ADDRESS"), parts));
        for (int i = 0; i < 4; ++i)
            TypeInto(w.window(), ::GetDlgItem(connect, IDC_NTCONFIGTCP_ADDRESS1 + i), parts[i]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(FieldText(::GetDlgItem(connect, IDC_NTCONFIGTCP_ADDRESS1 + i)), parts[i]);
        gui::Screenshot(L"recv-04-typed");
        gui::Click(::GetDlgItem(w.window(), IDC_NEXT));
        // The waiting box stands until the sending PC has answered.
        if (w.Page() == gui::kConnectPage && w.WaitBox(3000)) gui::Screenshot(L"recv-04-connecting");
    } else {
        // The sending PC is near: the search may have found it before the page is seen.
        ASSERT_TRUE(w.Page() == gui::kConnectPage || w.Page() == gui::kAccountPage) << w.Page();
        if (w.Page() == gui::kConnectPage) gui::Screenshot(L"recv-03-searching");
        EXPECT_FALSE(w.WaitBox(0)) << "no message: the search found the sending PC";
    }
    MapOntoNewAccount(w, Env(L"TESSARO_PAIR_ACCOUNT"));
    w.Next();
    ASSERT_TRUE(w.Page() == gui::kReceiveProgressPage || w.Page() == gui::kCompletePage) << w.Page();
    gui::Screenshot(L"recv-08-progress");
    ASSERT_EQ(WaitForPage(w, gui::kCompletePage, 600000), gui::kCompletePage) << "the run ended";
    HWND complete = w.Control(gui::kCompletePage);
    const std::wstring files = gui::Text(::GetDlgItem(complete, IDC_COMPLETE_FILES));
    const std::wstring count = gui::ProfileValue(std::wstring(kProgram) + L"\\PCInfo.txt", L"SCAN", L"FILESNUM");
    EXPECT_FALSE(count.empty()) << "the sending PC's file count arrived";
    EXPECT_EQ(files.rfind(count + L" ", 0), 0u) << Narrow(files) << " vs " << Narrow(count);
    EXPECT_FALSE(gui::Text(::GetDlgItem(complete, IDC_COMPLETE_SIZE)).empty());
    gui::Screenshot(L"recv-09-complete");
    EXPECT_NE(w.RecordedCommands().find(L"schtasks.exe  /create /XML"), std::wstring::npos) << "the resume task";
    w.Next();
    ASSERT_TRUE(w.WaitBox()) << "the restart question";
    gui::Screenshot(L"recv-10-restart");
    w.Answer(false);
    ASSERT_TRUE(w.Ended());

    // After the restart the task starts the wizard on its configuration page.
    WizardSession config(L"/config", kProgram);
    ASSERT_TRUE(config.started());
    ASSERT_EQ(config.Page(), gui::kConfigurationPage);
    EXPECT_NE(config.RecordedCommands().find(L"schtasks /Delete /tn \"Tessaro\" /F"), std::wstring::npos);
    gui::Screenshot(L"recv-11-configuration");
    gui::Click(::GetDlgItem(config.Control(gui::kConfigurationPage), 1180));
    HWND apps = gui::WaitWindowWithControl(config.process().id(), 1212);
    ASSERT_TRUE(apps) << "the application list";
    gui::Screenshot(L"recv-12-application-list");
    gui::Click(gui::FindControl(apps, 1211));
    config.Next();
    EXPECT_TRUE(config.Ended());
}
