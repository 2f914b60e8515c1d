// The progress page of the sending PC in a network run.
#pragma once

#include "app/wizard_page.h"

class CRunMigrationSource : public CWizardPage {
public:
    CRunMigrationSource() : CWizardPage(122) {}

    // Runs on its own thread: starts the busy animation.
    void StartAnimation() {}
    void StopAnimation() {}
    void HideAnimation() {}
    // Shows a step of the run (language key of section RUN) with its result.
    void SetStep(const wchar_t* stepKey, int result = 0) {}

    HANDLE animationThread = nullptr;
    int role = 0;

protected:
    BOOL OnInitDialog() override { return ShowPlaceholder(L"RUN", L"TITLE1"); }
};
