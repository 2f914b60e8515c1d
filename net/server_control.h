// The sending PC's controller of a network run: a hidden child window of the wizard that
// owns the session and reports to the main window and the sending progress page.
#pragma once
#include <string>

#include "framework/wnd.h"

class CTessaroDlg;
class CRunMigrationSource;

class CServerControl : public fw::CWnd {
public:
    static constexpr UINT kId = 1024;

    bool Create(HWND parent);
    int StartListen() { return 1; }  // TEMPORARY until the session lands

    CTessaroDlg* m_mainDlg = nullptr;
    CRunMigrationSource* m_progressPage = nullptr;
    std::wstring elapsedText;  // the run's time, for the end page
    bool runFinished = false;  // set when the run has reported its end

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};
