#include "net/server_control.h"

#include "app/tessaro_dlg.h"
#include "app/wizard_codes.h"
#include "net/controller_window.h"

bool CServerControl::Create(HWND parent) { return CreateHiddenChild(*this, parent, kId); }

LRESULT CServerControl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ENDMIGRATION && m_mainDlg) {
        // A finished run ends with the other PC's goodbye; an unfinished one waits again.
        if (runFinished) ::PostMessageW(m_mainDlg->m_hWnd, WM_ENDMIGRATION, kEndPeerEnded, lp);
        else ::PostMessageW(m_mainDlg->m_hWnd, WM_ENDMIGRATION, wp, 11);
        return 0;
    }
    return fw::CWnd::WindowProc(msg, wp, lp);
}
