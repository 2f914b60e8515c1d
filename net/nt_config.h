// The sending PC's page that waits for the receiving PC on the network.
#pragma once
#include <cstdint>

#include "app/wizard_page.h"

class CServerControl;

class CNTConfig : public CWizardPage {
public:
    CNTConfig() : CWizardPage(114) {}

    // Shows the controls of a mode (5 waiting, 0 none).
    void ShowControls(int mode) {}
    // Starts listening through the controller; nonzero when that failed.
    int Initialize(CServerControl* control) { return 0; }
    void StopAnimation() {}
    void HideStatusPicture() {}

    int64_t dataSize = 0;

protected:
    BOOL OnInitDialog() override { return ShowPlaceholder(L"NTCONFIG", L"TITLE"); }
};
