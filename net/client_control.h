// The receiving PC's controller of a network run: a hidden child window of the wizard that
// owns the session and reports to the main window and the receiving progress page.
#pragma once
#include <string>

#include "framework/wnd.h"

class CTessaroDlg;
class CRunMigrationTarget;

class CClientControl : public fw::CWnd {
public:
    static constexpr UINT kId = 1025;

    bool Create(HWND parent);
    int Initialize(const std::wstring& address, bool showWait) { return 1; }  // TEMPORARY until the session lands
    // Sends a command of the session to the sending PC.
    void SendCmdBlock(int command) {}

    CTessaroDlg* m_mainDlg = nullptr;
    CRunMigrationTarget* m_progressPage = nullptr;
    std::wstring elapsedText;   // the run's time, for the end page
    std::wstring mappingText;   // the account mapping to send
    bool runFinished = false;   // set when the run has reported its end (command 341)
    bool transferStarted = false;  // set once the INIT command was processed

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};
