// Whole network migrations that go wrong, played on two simulated PCs at once by
// tests/e2e/pair_faults.sh (one scenario program per PC, as in pc_pair_scenario.cpp):
//   resume   the receiving PC is switched off in the middle of the store; the sending PC goes
//            back to waiting by itself; the receiving PC's wizard, started again, resumes;
//   lang     the two PCs have different interface languages: the receiving PC refuses;
//   arci     a 64-bit sending PC and a 32-bit receiving PC: the receiving PC refuses;
//   closed   the sending PC is switched off in the middle of the store: the receiving PC
//            says the connection closed; the sending PC's next start offers a new capture,
//            which its user declines, and the receiving PC started again resumes;
//   probe    a whole run while a probe checks that the sending wizard's window keeps
//            answering, during the count of a large selection and while the store streams.
//   TESSARO_PAIR_FAULT   one of the names above
//   TESSARO_PAIR_RUN     "2" for the wizard started again on the same PC
#include <atomic>
#include <cstdio>
#include <thread>

#include "pc_pair.h"

using gui::WizardSession;
using namespace gui::pair;

namespace {

std::wstring Fault() { return Env(L"TESSARO_PAIR_FAULT"); }
bool SecondStart() { return Env(L"TESSARO_PAIR_RUN") == L"2"; }

// A text of the language file the wizard shows on this PC (by its interface language).
std::wstring LangText(const wchar_t* section, const wchar_t* key) {
    const bool korean = PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_KOREAN;
    return gui::ProfileValue(std::wstring(kProgram) + (korean ? L"\\Lang\\LangKOR.ini" : L"\\Lang\\LangENG.ini"),
                             section, key);
}

// The box on show has the heading of this key of section MESSAGE (and, when given, the body).
void ExpectBox(HWND box, const wchar_t* heading, const wchar_t* body) {
    ASSERT_TRUE(box) << "no message box";
    EXPECT_FALSE(LangText(L"MESSAGE", heading).empty()) << Narrow(heading);
    EXPECT_EQ(gui::Text(gui::FindControl(box, IDC_MSG_HEADING)), LangText(L"MESSAGE", heading)) << Narrow(heading);
    if (body) {
        EXPECT_EQ(gui::Text(gui::FindControl(box, IDC_MSG_BODY)), LangText(L"MESSAGE", body)) << Narrow(body);
    }
}

// A yes/no box: both buttons, and a heading that asks (the user's answer decides what
// happens, so the text must not read as a statement of what will happen anyway).
void ExpectQuestion(HWND box) {
    ASSERT_TRUE(box) << "no message box";
    EXPECT_TRUE(gui::Visible(gui::FindControl(box, IDC_MSG_FIRST)));
    EXPECT_EQ(gui::Text(gui::FindControl(box, IDC_MSG_FIRST)), LangText(L"COMMON", L"YES"));
    EXPECT_EQ(gui::Text(gui::FindControl(box, IDC_MSG_SECOND)), LangText(L"COMMON", L"NO"));
    const std::wstring heading = gui::Text(gui::FindControl(box, IDC_MSG_HEADING));
    EXPECT_TRUE(!heading.empty() && heading.back() == L'?') << "not a question: " << Narrow(heading);
}

bool FileExists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
std::wstring StorePath() { return std::wstring(kProgram) + L"\\USMT\\USMT.MIG"; }

// Sends the window an empty message every 50 ms, as the system does to find hung windows,
// and keeps the longest time the window took to answer. A window that does not answer
// within 5 seconds is hung.
class AnswerProbe {
public:
    explicit AnswerProbe(HWND window) : window_(window), thread_([this] { Run(); }) {}
    ~AnswerProbe() {
        stop_ = true;
        thread_.join();
    }
    // The longest answer since the last call, in milliseconds.
    DWORD TakeLongest() { return longest_.exchange(0); }
    bool hung() const { return hung_; }

private:
    void Run() {
        LARGE_INTEGER frequency, before, after;
        ::QueryPerformanceFrequency(&frequency);
        while (!stop_) {
            DWORD_PTR result = 0;
            ::QueryPerformanceCounter(&before);
            LRESULT answered = ::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
            ::QueryPerformanceCounter(&after);
            if (!answered) {
                if (::IsWindow(window_)) hung_ = true;
                return;  // hung, or the wizard has closed
            }
            const DWORD ms = static_cast<DWORD>((after.QuadPart - before.QuadPart) * 1000 / frequency.QuadPart);
            for (DWORD seen = longest_; ms > seen && !longest_.compare_exchange_weak(seen, ms);) {
            }
            ::Sleep(50);
        }
    }

    HWND window_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> hung_{false};
    std::atomic<DWORD> longest_{0};
    std::thread thread_;
};

// Prints the longest answer of a phase, with how long the phase lasted (from `since`).
void PrintLongest(const char* phase, DWORD ms, DWORD since) {
    std::printf("longest answer %s (%.1f s): %lu ms\n", phase, static_cast<DWORD>(::GetTickCount() - since) / 1000.0,
                static_cast<unsigned long>(ms));
    std::fflush(stdout);
}

// The sending PC's waiting page with its address, Back and Next disabled.
void ExpectWaiting(WizardSession& w, const wchar_t* shot) {
    ASSERT_EQ(w.WaitPage(gui::kWaitPage, 120000), gui::kWaitPage) << "the sending PC waits again";
    ExpectWaitingWithAddress(w);
    EXPECT_FALSE(w.WaitBox(0)) << "no message on the sending PC";
    gui::Screenshot(shot);
    // The page shown again has a new key: the other PC's user reads this one.
    MarkWith(L"key", ShownKey(w));
}

// The run from the progress page to the finish page, whose Next closes the wizard.
void SendToEnd(WizardSession& w, const wchar_t* shot) {
    ASSERT_EQ(w.WaitPage(gui::kFinishPage, 600000), gui::kFinishPage) << "the run ended";
    HWND finish = w.Control(gui::kFinishPage);
    EXPECT_TRUE(gui::Visible(::GetDlgItem(finish, IDC_FINISH_LINE1))) << "no failure text";
    gui::Screenshot(shot);
    w.Next();
    EXPECT_TRUE(w.Ended()) << "Finish closes the wizard";
}

// The sending PC started again after it was switched off in the middle of a run: its store
// is still there, so the data page offers to collect the data again. No keeps the store and
// goes straight to waiting for the receiving PC, which then resumes the transfer.
void SendingPcAgain() {
    ASSERT_TRUE(FileExists(StorePath())) << "the store of the first run";
    WizardSession w(L"", kProgram, false);
    ASSERT_NO_FATAL_FAILURE(ChooseNetworkRole(w, true, L"send-again"));
    w.Next();
    HWND box = w.WaitBox(15000);
    ExpectBox(box, L"NEWSCAN", nullptr);
    ExpectQuestion(box);
    gui::Screenshot(L"send-again-03-newscan");
    w.Answer(false);
    ASSERT_NO_FATAL_FAILURE(ExpectWaiting(w, L"send-again-04-waiting"));
    EXPECT_TRUE(FileExists(StorePath())) << "No keeps the store";
    Mark(L"listening");
    Mark(L"sender-waiting-again");
    ASSERT_EQ(w.WaitPage(gui::kSendProgressPage, 300000), gui::kSendProgressPage) << "the receiving PC came back";
    gui::Screenshot(L"send-again-05-progress");
    SendToEnd(w, L"send-again-06-finish");
}

}  // namespace

// The sending PC: type page, data page, waiting page, then what the fault makes of the run.
TEST(PcPairFaults, SendingPc) {
    if (PairFolder().empty()) GTEST_SKIP() << "played by tests/e2e/pair_faults.sh on two PCs";
    if (SecondStart()) return SendingPcAgain();
    const std::wstring fault = Fault();
    WizardSession w(L"", kProgram);
    ASSERT_NO_FATAL_FAILURE(ChooseNetworkRole(w, true, L"send"));
    std::unique_ptr<AnswerProbe> probe;
    if (fault == L"probe") probe = std::make_unique<AnswerProbe>(w.window());
    DWORD phaseStart = ::GetTickCount();
    w.Next();
    ASSERT_EQ(w.Page(), gui::kDataPage);
    ASSERT_TRUE(gui::WaitUntil([&] { return w.NextEnabled(); }, 180000)) << "the count of the selection ends";
    gui::Screenshot(L"send-03-data");
    if (probe) {
        PrintLongest("while the selection was counted", probe->TakeLongest(), phaseStart);
        ASSERT_FALSE(probe->hung()) << "the window stopped answering while the selection was counted";
    }
    ASSERT_NO_FATAL_FAILURE(WaitForReceivingPc(w));

    if (fault == L"lang" || fault == L"arci") {
        // The receiving PC refuses and closes: this PC goes back to waiting for another one.
        ASSERT_TRUE(WaitMark(L"refused", 120000)) << "the receiving PC refused";
        ASSERT_NO_FATAL_FAILURE(ExpectWaiting(w, L"send-06-waiting-again"));
        Mark(L"sender-waiting-again");
        return;
    }
    if (fault == L"closed") {
        Mark(L"send-progress");
        // This PC is switched off in the middle of the store (by the script).
        w.WaitPage(gui::kFinishPage, 600000);
        FAIL() << "the sending PC was not switched off";
    }
    if (fault == L"resume") {
        // The receiving PC is switched off during the store: back to waiting by itself, and
        // on to the end with the receiving PC's wizard started again.
        ASSERT_NO_FATAL_FAILURE(ExpectWaiting(w, L"send-06-waiting-again"));
        Mark(L"sender-waiting-again");
        ASSERT_EQ(w.WaitPage(gui::kSendProgressPage, 300000), gui::kSendProgressPage) << "the receiving PC came back";
        gui::Screenshot(L"send-07-progress-again");
    }
    if (probe) {
        // From the progress page on, the scan and the store's stream.
        probe->TakeLongest();
        phaseStart = ::GetTickCount();
    }
    ASSERT_EQ(w.WaitPage(gui::kFinishPage, 600000), gui::kFinishPage) << "the run ended";
    if (probe) {
        PrintLongest("while the store was captured and streamed", probe->TakeLongest(), phaseStart);
        ASSERT_FALSE(probe->hung()) << "the window stopped answering while the store streamed";
        probe.reset();
    }
    SendToEnd(w, L"send-08-finish");
}

namespace {

// The receiving PC's way to its progress page: type page, connection (the search finds the
// sending PC), the sending PC's account mapped onto a new account.
void ReceiveUpToProgress(WizardSession& w) {
    ASSERT_NO_FATAL_FAILURE(ChooseNetworkRole(w, false, L"recv"));
    w.Next();
    ASSERT_NO_FATAL_FAILURE(TypeShownKey(w));
    ASSERT_NO_FATAL_FAILURE(ConnectWithTypedKey(w));
    ASSERT_NO_FATAL_FAILURE(MapOntoNewAccount(w, Env(L"TESSARO_PAIR_ACCOUNT")));
    w.Next();
    ASSERT_TRUE(w.Page() == gui::kReceiveProgressPage || w.Page() == gui::kCompletePage) << w.Page();
    gui::Screenshot(L"recv-08-progress");
}

// From the progress page to the end: the complete page, the restart question answered No.
void ReceiveToEnd(WizardSession& w) {
    ASSERT_EQ(w.WaitPage(gui::kCompletePage, 600000), gui::kCompletePage) << "the run ended";
    EXPECT_FALSE(gui::Text(::GetDlgItem(w.Control(gui::kCompletePage), IDC_COMPLETE_FILES)).empty());
    gui::Screenshot(L"recv-09-complete");
    w.Next();
    HWND box = w.WaitBox();
    ExpectBox(box, L"REBOOT", L"REBOOTDESC");
    ExpectQuestion(box);
    w.Answer(false);
    EXPECT_TRUE(w.Ended());
}

}  // namespace

// The receiving PC: connection, and what the fault makes of the run.
TEST(PcPairFaults, ReceivingPc) {
    if (PairFolder().empty()) GTEST_SKIP() << "played by tests/e2e/pair_faults.sh on two PCs";
    const std::wstring fault = Fault();
    ASSERT_TRUE(WaitMark(L"listening", 300000)) << "the sending PC never waited";

    if (SecondStart()) {
        // Started again after the PC was switched off in the middle of the store, which it
        // keeps: the run asks whether to resume it, and Yes fetches only the rest.
        ASSERT_TRUE(FileExists(StorePath())) << "the part of the store received before";
        ASSERT_TRUE(WaitMark(L"sender-waiting-again", 120000));
        WizardSession w(L"", kProgram, false);
        ASSERT_NO_FATAL_FAILURE(ReceiveUpToProgress(w));
        HWND box = w.WaitBox(300000);
        ExpectBox(box, L"RESUME", nullptr);
        ExpectQuestion(box);
        gui::Screenshot(L"recv-08-resume");
        w.Answer(true);
        ReceiveToEnd(w);
        return;
    }

    WizardSession w(L"", kProgram);
    if (fault == L"lang" || fault == L"arci") {
        ASSERT_NO_FATAL_FAILURE(ChooseNetworkRole(w, false, L"recv"));
        w.Next();
        ASSERT_NO_FATAL_FAILURE(TypeShownKey(w));
        ASSERT_NO_FATAL_FAILURE(ConnectWithTypedKey(w));
        // The search finds the sending PC; its information file is refused before anything
        // else happens, and the box closes the wizard.
        HWND box = w.WaitBox(120000);
        ExpectBox(box, L"EXIT", fault == L"lang" ? L"LANG" : L"ARCI");
        EXPECT_EQ(gui::Text(gui::FindControl(box, IDC_MSG_SECOND)), LangText(L"COMMON", L"OK"));
        EXPECT_NE(w.Page(), gui::kAccountPage) << "no account mapping after a refusal";
        gui::Screenshot(L"recv-05-refused");
        w.Answer(false);
        EXPECT_TRUE(w.Ended()) << "the refusal closes the wizard";
        Mark(L"refused");
        return;
    }

    ASSERT_NO_FATAL_FAILURE(ReceiveUpToProgress(w));
    if (fault == L"closed") {
        // The sending PC is switched off in the middle of the store (by the script).
        HWND box = w.WaitBox(300000);
        ExpectBox(box, L"EXIT", L"CONNECTIONCLOSED");
        gui::Screenshot(L"recv-09-closed");
        w.Answer(false);
        EXPECT_TRUE(w.Ended()) << "the closed connection ends the wizard";
        return;
    }
    if (fault == L"resume") {
        // This PC is switched off in the middle of the store (by the script).
        w.WaitPage(gui::kCompletePage, 600000);
        FAIL() << "the receiving PC was not switched off";
    }
    ReceiveToEnd(w);
}
