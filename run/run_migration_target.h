// The progress page of the receiving PC in a network run.
#pragma once

#include "app/wizard_page.h"

class CRunMigrationTarget : public CWizardPage {
public:
    CRunMigrationTarget() : CWizardPage(121) {}

    // Runs on its own thread: starts the busy animation.
    void StartAnimation() {}
    void StopAnimation() {}
    void HideAnimation() {}
    // Shows a step of the run (language key of section RUN) with its result.
    void SetStep(const wchar_t* stepKey, int result = 0) {}

    HANDLE animationThread = nullptr;

protected:
    BOOL OnInitDialog() override { return ShowPlaceholder(L"RUN", L"TITLE1"); }
};
