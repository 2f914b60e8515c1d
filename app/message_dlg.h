// The program's message and question box: information (OK), question (YES/NO), battery
// warning with a check box, waiting box (Cancel) and the new account name box.
#pragma once
#include <string>

#include "framework/dialog.h"

class CMessageDlg : public fw::CDialog {
public:
    CMessageDlg();
    CMessageDlg(std::wstring heading, std::wstring body, int style, std::wstring extra = L"");

    std::wstring headingText;
    std::wstring bodyText;
    int style = 201;
    int checkState = 0;        // style 202: 1 when the box was ticked on OK
    std::wstring accountName;  // style 334: the name typed
    std::wstring extraText;    // style 334: the proposed name

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    void OnFirstButton();
    void OnSecondButton();
};
