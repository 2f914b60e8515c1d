/*
 * Shows the receiving PC's network-run steps and ends a loadstate still running when the page is
 * destroyed.
 */
#include "pages/run/run_migration_target.h"

#include "engine/usmt_driver.h"

void CRunMigrationTarget::SetStep(const wchar_t* stepKey, int /*result*/) {
    ShowStepText(stepKey);
    // Only the step line's strip is redrawn.
    Repaint(230, 150, 780, 170);
}

LRESULT CRunMigrationTarget::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        LRESULT result = CNetProgressPage::WindowProc(msg, wp, lp);
        EndProcessByName(L"loadstate.exe");  // an apply still running ends with the wizard
        return result;
    }
    return CNetProgressPage::WindowProc(msg, wp, lp);
}
