// The receiving PC's page that finds and connects to the sending PC.
#pragma once

#include "app/wizard_page.h"

class CClientControl;

class CNTConfigTCP : public CWizardPage {
public:
    CNTConfigTCP() : CWizardPage(113) {}

    // Starts the search for the sending PC through the controller.
    int Initialize(CClientControl* control) { return 0; }
    // Connects to the typed address; nonzero when no connection attempt was started.
    int ConnectTyped() { return 1; }

protected:
    BOOL OnInitDialog() override { return ShowPlaceholder(L"NTCONFIGTCP", L"TITLE"); }
};
