// Whole migrations over the network, played on two simulated PCs at once: tests/e2e/pc_pair.sh
// starts the sending PC's scenario on one PC and the receiving PC's on the other, each driving
// its own wizard with clicks. The two meet only through the network and through marker files in
// a folder both reach (TESSARO_PAIR); without it these scenarios do not run.
//   TESSARO_PAIR_FIND    "search" (the receiving PC finds the sending PC by its subnet search)
//                        or "typed" (its user cancels the search and types the address)
//   TESSARO_PAIR_ADDRESS the sending PC's address, as its waiting page must show it
//   TESSARO_PAIR_CHECK_FIT "1": the pages photographed here must show every text whole (a run
//                        in another interface language than the one the layouts were made for)
#include "pc_pair.h"

using gui::WizardSession;
using namespace gui::pair;

// The sending PC: type page, data page with the user's categories, waiting page with its
// address, then the progress page while the other PC drives the run, and the end page.
TEST(PcPair, SendingPc) {
    if (PairFolder().empty()) GTEST_SKIP() << "played by tests/e2e/pc_pair.sh on two PCs";
    WizardSession w(L"", kProgram);
    ChooseNetworkRole(w, true, L"send");
    w.Next();
    ASSERT_EQ(w.Page(), gui::kDataPage);
    ASSERT_TRUE(gui::WaitUntil([&] { return w.NextEnabled(); }, 60000)) << "the count of the selection ends";
    ShootPage(w, L"send-03-data");
    // With a typed address, the receiving PC's user first gives up the search.
    if (Env(L"TESSARO_PAIR_FIND") == L"typed") {
        ASSERT_TRUE(WaitMark(L"manual-entry", 120000));
    }
    ASSERT_NO_FATAL_FAILURE(WaitForReceivingPc(w));
    ASSERT_EQ(w.WaitPage(gui::kFinishPage, 600000), gui::kFinishPage) << "the run ended";
    HWND finish = w.Control(gui::kFinishPage);
    EXPECT_TRUE(gui::Visible(::GetDlgItem(finish, IDC_FINISH_LINE1))) << "no failure text";
    EXPECT_FALSE(gui::Text(::GetDlgItem(finish, IDC_FINISH_TRANSPORT)).empty());
    ShootPage(w, L"send-06-finish");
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
        ShootPage(w, L"recv-03-searching");
        gui::Click(::GetDlgItem(connect, IDC_NTCONFIGTCP_CANCEL));
        ASSERT_TRUE(gui::WaitUntil([&] { return w.NextEnabled(); }, 10000));
        ASSERT_TRUE(gui::Visible(::GetDlgItem(connect, IDC_NTCONFIGTCP_ADDRESS1))) << "the address boxes";
        EXPECT_FALSE(gui::Visible(::GetDlgItem(connect, IDC_NTCONFIGTCP_CANCEL)));
        Mark(L"manual-entry");
        ASSERT_TRUE(WaitMark(L"listening", 300000)) << "the sending PC never waited";
        ASSERT_NO_FATAL_FAILURE(TypeShownKey(w));
        std::wstring parts[4];
        ASSERT_TRUE(SplitAddress(Env(L"TESSARO_PAIR_ADDRESS"), parts));
        for (int i = 0; i < 4; ++i)
            TypeInto(w.window(), ::GetDlgItem(connect, IDC_NTCONFIGTCP_ADDRESS1 + i), parts[i]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(gui::FieldText(::GetDlgItem(connect, IDC_NTCONFIGTCP_ADDRESS1 + i)), parts[i]);
        ShootPage(w, L"recv-04-typed");
        // The sending PC is held still for a moment (by the script), so the waiting box that
        // stands until it answers can be seen.
        Mark(L"typed");
        ASSERT_TRUE(WaitMark(L"sender-held", 60000));
        gui::Click(::GetDlgItem(w.window(), IDC_NEXT));
        HWND waiting = w.WaitBox(15000);
        EXPECT_TRUE(waiting) << "the waiting box while the sending PC has not answered";
        EXPECT_EQ(w.Page(), gui::kConnectPage);
        gui::Screenshot(L"recv-04-connecting");
        Mark(L"box-seen");
    } else {
        // The sending PC is near; its key is typed while the search runs.
        ASSERT_EQ(w.Page(), gui::kConnectPage) << "nothing happens before the key is typed";
        ASSERT_NO_FATAL_FAILURE(TypeShownKey(w));
        if (w.Page() == gui::kConnectPage) ShootPage(w, L"recv-03-searching");
        EXPECT_FALSE(w.WaitBox(0)) << "no message: the search found the sending PC";
        ASSERT_NO_FATAL_FAILURE(ConnectWithTypedKey(w));
    }
    MapOntoNewAccount(w, Env(L"TESSARO_PAIR_ACCOUNT"));
    w.Next();
    ASSERT_TRUE(w.Page() == gui::kReceiveProgressPage || w.Page() == gui::kCompletePage) << w.Page();
    ShootPage(w, L"recv-08-progress");
    ASSERT_EQ(w.WaitPage(gui::kCompletePage, 600000), gui::kCompletePage) << "the run ended";
    HWND complete = w.Control(gui::kCompletePage);
    const std::wstring files = gui::Text(::GetDlgItem(complete, IDC_COMPLETE_FILES));
    const std::wstring count = gui::ProfileValue(std::wstring(kProgram) + L"\\PCInfo.txt", L"SCAN", L"FILESNUM");
    EXPECT_FALSE(count.empty()) << "the sending PC's file count arrived";
    EXPECT_EQ(files.rfind(count + L" ", 0), 0u) << Narrow(files) << " vs " << Narrow(count);
    EXPECT_FALSE(gui::Text(::GetDlgItem(complete, IDC_COMPLETE_SIZE)).empty());
    ShootPage(w, L"recv-09-complete");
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
    ShootPage(config, L"recv-11-configuration");
    gui::Click(::GetDlgItem(config.Control(gui::kConfigurationPage), 1180));
    HWND apps = gui::WaitWindowWithControl(config.process().id(), 1212);
    ASSERT_TRUE(apps) << "the application list";
    gui::Screenshot(L"recv-12-application-list");
    gui::Click(gui::FindControl(apps, 1211));
    config.Next();
    EXPECT_TRUE(config.Ended());
}
