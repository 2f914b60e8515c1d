#include "net/client_control.h"

#include "app/tessaro_dlg.h"
#include "app/wizard_codes.h"
#include "net/controller_window.h"

bool CClientControl::Create(HWND parent) { return CreateHiddenChild(*this, parent, kId); }

LRESULT CClientControl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ENDMIGRATION && m_mainDlg) {
        // A finished run offers the restart; a transfer under way reports the closed
        // connection; before the transfer the closing is ignored.
        if (runFinished) ::PostMessageW(m_mainDlg->m_hWnd, WM_ENDMIGRATION, kEndFinished, lp);
        else ::PostMessageW(m_mainDlg->m_hWnd, WM_ENDMIGRATION, wp, transferStarted ? 12 : 15);
        return 0;
    }
    return fw::CWnd::WindowProc(msg, wp, lp);
}
