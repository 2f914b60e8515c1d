// The account mapping page of the receiving PC.
#pragma once
#include <string>

#include "app/wizard_page.h"

class CAccountMapping : public CWizardPage {
public:
    CAccountMapping() : CWizardPage(146) {}

    // Prepares the page; 1 when it refuses to be shown (the page says why).
    int CheckAndLoad() { return 0; }
    // The apply tool's account arguments for the choices made.
    std::wstring BuildMappingArgs() { return {}; }

    int transport = 0;

protected:
    BOOL OnInitDialog() override { return ShowPlaceholder(L"ACCOUNT", L"TITLE1"); }
};
