// Page 0: the welcome pictures and the offer to copy the program's install package.
#pragma once
#include "controls/gdip_button.h"
#include "wizard/wizard_page.h"

class CIntro : public CWizardPage {
public:
    CIntro() : CWizardPage(103) {}

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    CGdipButton m_installIcon;
};
