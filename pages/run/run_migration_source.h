// The progress page of the sending PC in a network run.
#pragma once

#include "pages/run/net_progress_page.h"

class CRunMigrationSource : public CNetProgressPage {
public:
    CRunMigrationSource() : CNetProgressPage(122, true) {}

    // Shows a step of the run (language key of section RUN). For "INIT" the value is the start
    // result of the connection: 10 or 11 hand the failure to the main window, 0 shows nothing.
    void SetStep(const wchar_t* stepKey, int result = 0);

    int role = 0;  // the main window's role code (11 on the sending PC)

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};
