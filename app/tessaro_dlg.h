// The wizard's main window: a fixed-size borderless dialog with the page frame, Back,
// Next and Close. Enter, Escape and F1 never close it.
#pragma once
#include "framework/dialog.h"
#include "framework/handles.h"

class CTessaroDlg : public fw::CDialog {
public:
    CTessaroDlg();
    ~CTessaroDlg() override;

    bool PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    void OnClose();
    void OnSysCommand(UINT id, LPARAM lp);
    void OnPaint();

private:
    HICON m_icon = nullptr;
    fw::CGdiObject<HBRUSH> m_background;
};
