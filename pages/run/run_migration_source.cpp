#include "pages/run/run_migration_source.h"

#include <cwchar>

#include "engine/usmt_driver.h"
#include "wizard/wizard_codes.h"

void CRunMigrationSource::SetStep(const wchar_t* stepKey, int result) {
    if (std::wcscmp(stepKey, L"INIT") == 0) {
        if (result == 10 || result == 11) {
            EndRun(result, When::kQueued);
            return;
        }
        if (result != 0) ShowStepText(L"INIT");
    } else {
        ShowStepText(stepKey);
    }
    RepaintAll();
}

LRESULT CRunMigrationSource::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        LRESULT result = CNetProgressPage::WindowProc(msg, wp, lp);
        // A capture still running ends with the wizard; a store without a successful capture
        // result goes with its lists.
        EndProcessByName(L"scanstate.exe");
        if (role == kRoleSending && ReadScanResult() != 0) {
            DeleteStore();
            DeleteScanFiles();
        }
        return result;
    }
    return CNetProgressPage::WindowProc(msg, wp, lp);
}
