// The building blocks of the scenarios that play one migration on two simulated PCs at once
// (tests/e2e/pc_pair.sh starts one scenario program per PC): the meeting of the two scenarios
// through marker files in a folder both reach (TESSARO_PAIR), and the user's steps that every
// such scenario takes.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "page_fit.h"
#include "resources/page_ids.h"
#include "resources/resource.h"
#include "wizard_session.h"

namespace gui::pair {

// The program folder of the wizard on both PCs.
inline constexpr wchar_t kProgram[] = L"C:\\Tessaro";



inline std::wstring Env(const wchar_t* name) {
    wchar_t value[512] = {};
    return ::GetEnvironmentVariableW(name, value, 512) ? value : L"";
}

inline std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// The meeting folder of the two scenarios.
inline std::wstring PairFolder() { return Env(L"TESSARO_PAIR"); }

// Tells the other PC's scenario that this one has come this far.
inline void Mark(const wchar_t* name) {
    HANDLE h = ::CreateFileW((PairFolder() + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
}

inline bool WaitMark(const wchar_t* name, DWORD ms) {
    const std::wstring path = PairFolder() + L"\\" + name;
    return gui::WaitUntil([&] { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }, ms);
}

// Types text with the keyboard into a field of the wizard.
inline void TypeInto(HWND top, HWND field, const std::wstring& text) {
    gui::Click(field);
    ::SetForegroundWindow(top);
    for (wchar_t c : text) gui::PressKey(static_cast<WORD>(::towupper(c)));
}

// The four numbers of a dotted address.
inline bool SplitAddress(const std::wstring& address, std::wstring parts[4]) {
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
inline void ChooseNetworkRole(gui::WizardSession& w, bool sending, const wchar_t* shot) {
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
inline void MapOntoNewAccount(gui::WizardSession& w, const std::wstring& newAccount) {
    ASSERT_EQ(w.WaitPage(gui::kAccountPage, 60000), gui::kAccountPage) << "the session reached the accounts";
    HWND page = w.Control(gui::kAccountPage);
    EXPECT_FALSE(gui::Text(::GetDlgItem(page, IDC_ACCMAP_LABEL0)).empty()) << "the sending PC's account";
    gui::Screenshot(L"recv-05-accounts");
    HWND list = ::GetDlgItem(page, IDC_ACCMAP_LIST0);
    const int items = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
    ASSERT_GE(items, 3) << "prompt or locals, EXCLUDE, CREATE";
    ASSERT_TRUE(gui::ChooseComboItem(list, items - 1)) << "the list did not open";
    HWND nameBox = w.WaitBox();
    ASSERT_TRUE(nameBox) << "the new account's name box";
    HWND nameField = gui::FindControl(nameBox, IDC_MSG_NAME);
    ::SendMessageW(nameField, EM_SETSEL, 0, -1);
    ::SetForegroundWindow(nameBox);
    ::SetFocus(nameField);
    for (wchar_t c : newAccount) gui::PressKey(static_cast<WORD>(::towupper(c)));
    ASSERT_EQ(gui::FieldText(nameField), newAccount);
    gui::Screenshot(L"recv-06-new-account");
    w.Answer(true);
    for (int i = 0; i < 50 && ::SendMessageW(list, CB_GETCOUNT, 0, 0) == items; ++i) ::Sleep(100);
    ASSERT_EQ(::SendMessageW(list, CB_GETCOUNT, 0, 0), items + 1) << "the new account joins the lists";
    gui::Screenshot(L"recv-07-accounts-mapped");
}

// The sending PC's waiting page: its address (TESSARO_PAIR_ADDRESS) shown, Back and Next off.
inline void ExpectWaitingWithAddress(gui::WizardSession& w) {
    HWND wait = w.Control(gui::kWaitPage);
    gui::Click(::GetDlgItem(wait, IDC_NTCONFIG_SHOWADDRESS));
    std::wstring expected[4];
    ASSERT_TRUE(SplitAddress(Env(L"TESSARO_PAIR_ADDRESS"), expected));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(gui::Text(::GetDlgItem(wait, IDC_NTCONFIG_ADDRESS1 + i)), expected[i]) << "address number " << i + 1;
    EXPECT_FALSE(w.BackEnabled() || w.NextEnabled()) << "the waiting page waits";
}

// Photographs the page on show, and checks that its texts fit when the run asks for it
// (TESSARO_PAIR_CHECK_FIT "1": a run in another interface language than the one the layouts
// were made for).
inline void ShootPage(gui::WizardSession& w, const wchar_t* name) {
    gui::Screenshot(name);
    if (Env(L"TESSARO_PAIR_CHECK_FIT") != L"1") return;
    for (const auto& text : gui::ClippedTexts(w.Control(w.Page()))) ADD_FAILURE() << name << L": clipped \"" << text << L"\"";
}

// From the data page to the waiting page, and on to the progress page once the receiving PC
// has connected (the other scenario is told by the mark "listening").
inline void WaitForReceivingPc(gui::WizardSession& w) {
    w.Next();
    // The waiting page comes once this PC listens, which may take the wizard a moment.
    ASSERT_EQ(w.WaitPage(gui::kWaitPage, 15000), gui::kWaitPage);
    ExpectWaitingWithAddress(w);
    ShootPage(w, L"send-04-waiting");
    Mark(L"listening");
    ASSERT_EQ(w.WaitPage(gui::kSendProgressPage, 180000), gui::kSendProgressPage) << "the receiving PC connected";
    ShootPage(w, L"send-05-progress");
}

}  // namespace gui::pair
