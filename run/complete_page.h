// The end page of the receiving PC.
#pragma once
#include <string>

#include "app/wizard_page.h"

class CComplete : public CWizardPage {
public:
    CComplete() : CWizardPage(109) {}

    // Shows the number of files, the size and the time of the run.
    void ShowResult(const std::wstring& elapsed) {}

    int role = 0;
    int transport = 0;

protected:
    BOOL OnInitDialog() override { return ShowPlaceholder(L"COMPLETE", L"TITLE1"); }
};
