// The configuration page shown after the restart.
#pragma once

#include "app/wizard_page.h"

class CConfiguration : public CWizardPage {
public:
    CConfiguration() : CWizardPage(108) {}

    void RefreshNetworkStatus() {}
    void DeleteResumeTask() {}

protected:
    BOOL OnInitDialog() override { return ShowPlaceholder(L"CONFIGURATION", L"TITLE"); }
};
