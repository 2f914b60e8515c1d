// The receiving PC against a PC that takes the connection on the session port and never
// answers (tests/e2e/pair_mute.sh). The search finds it and connects; the page keeps its
// Cancel and Retry. Cancelled, the user types its address: the waiting box stands until the
// user gives up, and the page is back to typing another address.
#include "pc_pair.h"

using gui::WizardSession;
using namespace gui::pair;

namespace {

// How many connections the mute PC has taken so far (its log in the meeting folder has a line
// "ACCEPTED <address>" for each: the search's probe and each session connection).
int PeerAccepted() {
    const std::wstring path = PairFolder() + L"\\peer.log";
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got) text.append(buffer, got);
    ::CloseHandle(h);
    int count = 0;
    for (size_t at = text.find("ACCEPTED "); at != std::string::npos; at = text.find("ACCEPTED ", at + 1)) ++count;
    return count;
}

bool WaitPeerAccepted(int atLeast, DWORD ms) {
    return gui::WaitUntil([&] { return PeerAccepted() >= atLeast; }, ms);
}

}  // namespace

TEST(PcPairMute, ReceivingPcKeepsAWayOut) {
    if (PairFolder().empty()) GTEST_SKIP() << "played by tests/e2e/pair_mute.sh";
    WizardSession w(L"", kProgram);
    ChooseNetworkRole(w, false, L"mute");
    w.Next();
    ASSERT_EQ(w.Page(), gui::kConnectPage);
    HWND connect = w.Control(gui::kConnectPage);
    HWND cancel = ::GetDlgItem(connect, IDC_NTCONFIGTCP_CANCEL);
    HWND retry = ::GetDlgItem(connect, IDC_NTCONFIGTCP_RETRY);
    // The silent PC shows no key; the user types one. A search that ends with the key in connects
    // to the PC it found: the mute PC is found (its probe) and connected to (the session's
    // connection). Where the first search ended before the key was typed, the found address
    // waits in the boxes; Back and Next search again, now with the key.
    TypeInto(w.window(), ::GetDlgItem(connect, IDC_NTCONFIGTCP_KEY), L"135 790");
    if (!WaitPeerAccepted(2, 15000)) {
        w.Back();
        ASSERT_EQ(w.Page(), gui::kTypePage);
        const int again = PeerAccepted();
        w.Next();
        ASSERT_EQ(w.Page(), gui::kConnectPage);
        ASSERT_TRUE(WaitPeerAccepted(again + 2, 60000)) << "the search did not find and connect to the mute PC";
    }
    EXPECT_EQ(w.Page(), gui::kConnectPage) << "nobody said CONNECT: the page stays";
    EXPECT_FALSE(w.WaitBox(0)) << "found, so no NOSYSTEM";
    EXPECT_TRUE(gui::Visible(cancel) && gui::Enabled(cancel)) << "Cancel is a way out";
    EXPECT_TRUE(gui::Visible(retry) && gui::Enabled(retry)) << "Retry is a way out";
    gui::Screenshot(L"mute-03-found-but-silent");

    // Retry searches again (and finds the same silent PC); then Cancel gives the address boxes.
    const int beforeRetry = PeerAccepted();
    gui::Click(retry);
    gui::Click(retry);
    ASSERT_TRUE(WaitPeerAccepted(beforeRetry + 2, 60000)) << "the search again did not find and connect";
    EXPECT_EQ(w.Page(), gui::kConnectPage);
    EXPECT_TRUE(gui::Visible(cancel) && gui::Enabled(cancel));
    gui::Click(cancel);
    ASSERT_TRUE(gui::WaitUntil([&] { return w.NextEnabled(); }, 10000)) << "Cancel leads to typing";
    ASSERT_TRUE(gui::Visible(::GetDlgItem(connect, IDC_NTCONFIGTCP_ADDRESS1)));

    // The typed address of the silent PC: the waiting box, which the user can give up.
    std::wstring parts[4];
    ASSERT_TRUE(SplitAddress(Env(L"TESSARO_PAIR_ADDRESS"), parts));
    // The boxes may hold the address the search found: each is selected whole and typed over.
    for (int i = 0; i < 4; ++i) {
        HWND field = ::GetDlgItem(connect, IDC_NTCONFIGTCP_ADDRESS1 + i);
        gui::Click(field);
        ::SendMessageW(field, EM_SETSEL, 0, -1);
        ::SetForegroundWindow(w.window());
        for (wchar_t c : parts[i]) gui::PressKey(static_cast<WORD>(::towupper(c)));
    }
    const int beforeTyped = PeerAccepted();
    gui::Click(::GetDlgItem(w.window(), IDC_NEXT));
    HWND waiting = w.WaitBox(10000);
    ASSERT_TRUE(waiting) << "the waiting box";
    ASSERT_TRUE(WaitPeerAccepted(beforeTyped + 1, 60000)) << "the typed address was not connected to";
    // Connected and unanswered: the box is still there a while later.
    ::Sleep(3000);
    EXPECT_TRUE(::IsWindow(waiting)) << "the silent PC never ends the wait by itself";
    gui::Screenshot(L"mute-04-waiting");
    w.Answer(false);
    for (int i = 0; i < 50 && ::IsWindow(waiting); ++i) ::Sleep(100);
    EXPECT_FALSE(::IsWindow(waiting)) << "Cancel ends the wait";
    ASSERT_TRUE(gui::WaitUntil([&] { return w.NextEnabled(); }, 10000)) << "typing another address is possible";
    EXPECT_EQ(w.Page(), gui::kConnectPage);
    EXPECT_EQ(gui::FieldText(::GetDlgItem(connect, IDC_NTCONFIGTCP_ADDRESS1)), parts[0]) << "the typed address stays";
    gui::Screenshot(L"mute-05-back-to-typing");
    w.Close();
    ASSERT_TRUE(w.WaitBox()) << "the exit question";
    w.Answer(true);
    EXPECT_TRUE(w.Ended());
}
