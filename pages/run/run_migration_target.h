// The progress page of the receiving PC in a network run.
#pragma once

#include "pages/run/net_progress_page.h"

class CRunMigrationTarget : public CNetProgressPage {
public:
    CRunMigrationTarget() : CNetProgressPage(121, false) {}

    // Shows a step of the run (language key of section RUN).
    void SetStep(const wchar_t* stepKey, int result = 0);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};
