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

// A mark that carries a text to the other PC's scenario (what its user reads on this screen).
inline void MarkWith(const wchar_t* name, const std::wstring& text) {
    const std::wstring path = PairFolder() + L"\\" + name;
    const std::wstring partial = path + L".part";
    HANDLE h = ::CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(h, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    ::CloseHandle(h);
    ::MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// The text of a mark written by MarkWith ("" when there is none).
inline std::wstring MarkText(const wchar_t* name) {
    HANDLE h = ::CreateFileW((PairFolder() + L"\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return L"";
    wchar_t text[64] = {};
    DWORD got = 0;
    ::ReadFile(h, text, sizeof(text) - sizeof(wchar_t), &got, nullptr);
    ::CloseHandle(h);
    return text;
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

// The transfer key on the sending PC's waiting page, as its user reads it: six digits in two
// groups ("482 915"), the text of a static control.
inline std::wstring ShownKey(gui::WizardSession& w) {
    return gui::Text(::GetDlgItem(w.Control(gui::kWaitPage), IDC_NTCONFIG_KEY));
}

inline bool LooksLikeKey(const std::wstring& key) {
    if (key.size() != 7 || key[3] != L' ') return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (i != 3 && (key[i] < L'0' || key[i] > L'9')) return false;
    return true;
}

// The receiving PC's user types the key the sending PC shows (carried by the mark "key") into
// the key box of the connection page, as it stands on the other screen.
inline void TypeShownKey(gui::WizardSession& w) {
    ASSERT_TRUE(WaitMark(L"key", 300000)) << "the sending PC showed no key";
    const std::wstring key = MarkText(L"key");
    ASSERT_TRUE(LooksLikeKey(key)) << Narrow(key);
    HWND box = ::GetDlgItem(w.Control(gui::kConnectPage), IDC_NTCONFIGTCP_KEY);
    ASSERT_TRUE(gui::Visible(box)) << "the key box";
    TypeInto(w.window(), box, key);
    EXPECT_EQ(gui::FieldText(box), key);
    gui::Screenshot(L"recv-03-key-typed");
}

// After the key was typed on the connection page: the search connects by itself when it ends
// after the typing; when it ended before, the found PC stands in the address boxes and Next
// connects.
inline void ConnectWithTypedKey(gui::WizardSession& w) {
    HWND connect = w.Control(gui::kConnectPage);
    ASSERT_TRUE(gui::WaitUntil(
        [&] {
            return w.Page() != gui::kConnectPage || w.WaitBox(0) ||
                   (gui::Visible(::GetDlgItem(connect, IDC_NTCONFIGTCP_ADDRESS1)) && w.NextEnabled());
        },
        60000))
        << "the search neither connected nor showed the found PC";
    if (w.Page() == gui::kConnectPage && !w.WaitBox(0) && !gui::FieldText(::GetDlgItem(connect, IDC_NTCONFIGTCP_ADDRESS1)).empty())
        gui::Click(::GetDlgItem(w.window(), IDC_NEXT));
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
    EXPECT_TRUE(LooksLikeKey(ShownKey(w))) << "the transfer key beside the address: " << Narrow(ShownKey(w));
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
    // What the user of the other PC reads on this screen.
    MarkWith(L"key", ShownKey(w));
    Mark(L"listening");
    ASSERT_EQ(w.WaitPage(gui::kSendProgressPage, 180000), gui::kSendProgressPage) << "the receiving PC connected";
    ShootPage(w, L"send-05-progress");
}

}  // namespace gui::pair
