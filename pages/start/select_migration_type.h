// Page 1: the user says whether this PC sends or receives and whether the data travels on a
// USB drive or over the network, with two pairs of large choice buttons.
#pragma once
#include <array>

#include "controls/y_bitmap_btn.h"
#include "wizard/wizard_page.h"

class CSelectMigrationType : public CWizardPage {
public:
    enum Choice { kSendingPc = 0, kReceivingPc = 1, kUsb = 2, kNetwork = 3 };

    CSelectMigrationType() : CWizardPage(130) {}

    // Tells the main window whether Next may be pressed; the choices stay as they are.
    void Prepare();
    // A choice button is chosen when it shows the selected or the disabled look.
    bool IsChosen(Choice choice) const;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    void OnChoice(Choice clicked);

    std::array<CYBitmapBtn, 4> m_buttons;
};
