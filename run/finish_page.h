// The end page of the sending PC.
#pragma once
#include <string>

#include "app/wizard_page.h"

class CFinish : public CWizardPage {
public:
    CFinish() : CWizardPage(105) {}

    // Shows the number of files, the size and the time of the run.
    void ShowResult(const std::wstring& elapsed, const std::wstring& drive) {}

    int role = 0;
    int transport = 0;

protected:
    BOOL OnInitDialog() override { return ShowPlaceholder(L"FINISH", L"TITLE1"); }
};
