// One wizard started for a scenario: its process, main window and the page on show, with the
// steps a user takes (Next, Back, Close, the choice buttons) and the answers to its boxes.
#pragma once
#include <string>

#include "driver.h"

namespace gui {

// Template ids of the pages, which are also their control ids in the main window.
enum PageId : int {
    kIntroPage = 103, kTypePage = 130, kDataPage = 104, kUsbDrivePage = 149, kAccountPage = 146,
    kUsbRunPage = 106, kSendProgressPage = 122, kReceiveProgressPage = 121, kFinishPage = 105,
    kCompletePage = 109, kWaitPage = 114, kConnectPage = 113, kConfigurationPage = 108,
};

class WizardSession {
public:
    // Installs the program (once per folder and process) and starts it with the arguments.
    // With install false the folder is started as it is: a wizard started again on a PC whose
    // program folder keeps what an earlier run left there (a store, its log).
    explicit WizardSession(const std::wstring& args = L"", const std::wstring& folder = L"C:\\TessaroFlow",
                           bool install = true);
    ~WizardSession();

    bool started() const { return window_ != nullptr; }
    HWND window() const { return window_; }
    Process& process() { return process_; }

    // The id of the page on show (0 when none is visible).
    int Page() const;
    // Waits until the page is on show (a page that starts something may take a moment);
    // returns the page on show then.
    int WaitPage(int page, DWORD ms = 15000) const;
    HWND Control(int id) const { return FindControl(window_, id); }
    std::wstring NextCaption() const;
    bool NextEnabled() const;
    bool BackVisible() const;
    bool BackEnabled() const;

    void Next();
    void Back();
    void Close();
    // Chooses on the migration type page: sending or receiving PC, USB or network.
    void ChooseType(bool sending, bool usb);
    void Post(UINT msg, WPARAM wp, LPARAM lp) const { ::PostMessageW(window_, msg, wp, lp); Settle(); }

    // The message box on show (null after the timeout), its heading and body.
    HWND WaitBox(DWORD ms = 5000);
    // Presses the box's first (YES / CREATE) or second (NO / OK / CANCEL) button.
    void Answer(bool first);
    bool Ended(DWORD ms = 15000) { return process_.WaitExit(ms); }

    // The system programs the wizard would have started ("file parameters" lines).
    std::wstring RecordedCommands() const;
    std::wstring ProgramFolder() const { return folder_; }

private:
    // A battery warning may come up on any step when the PC runs on battery: confirm it
    // with its check box ticked, so it does not come again.
    void DismissBatteryWarning();

    std::wstring folder_;
    Process process_;
    HWND window_ = nullptr;
};

}  // namespace gui
