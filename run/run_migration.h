// The progress page of a USB run, on either PC.
#pragma once
#include <string>

#include "app/wizard_page.h"

class CRunMigration : public CWizardPage {
public:
    CRunMigration() : CWizardPage(106) {}

    // Starts the capture or the apply; 1 when no store was found.
    int StartRun(const std::wstring& drive, const std::wstring& mappingArgs = L"") { return 0; }
    // Ends the page's timing; the elapsed time as text.
    std::wstring FinishRun() { return {}; }
    void HideAnimation() {}

    int role = 0;

protected:
    BOOL OnInitDialog() override { return ShowPlaceholder(L"RUN", L"TITLE1"); }
};
