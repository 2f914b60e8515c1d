/*
 * Runs resource-template dialogs on top of CWnd. CreateFromTemplate passes the object as the
 * creation parameter, and StaticDlgProc subclasses the new window on WM_INITDIALOG so that
 * WindowProc sees every later message. WindowProc hands WM_COMMAND to OnCommand, whose defaults
 * turn IDOK and IDCANCEL into EndDialog. DoModal disables the owner and pumps its own loop until
 * EndDialog sets m_endModal, then restores the owner and destroys the window.
 */
#include "framework/dialog.h"

namespace fw {

INT_PTR CALLBACK CDialog::StaticDlgProc(HWND hwnd, UINT msg, WPARAM /*wp*/, LPARAM lp) {
    // Only WM_INITDIALOG comes here: the dialog is subclassed on its first message, after
    // which every message reaches WindowProc and DefDlgProc calls back here for nothing.
    if (msg != WM_INITDIALOG) return FALSE;
    auto* self = reinterpret_cast<CDialog*>(lp);
    // A handle that already has an object is not subclassed a second time.
    if (!self || CWnd::FromHandle(hwnd)) return FALSE;
    self->SubclassWindow(hwnd);
    // This return value is the dialog procedure's answer; TRUE lets the system set the default
    // focus.
    return self->OnInitDialog();
}

HWND CDialog::CreateFromTemplate(HWND parent) {
    return ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), parent,
                                &CDialog::StaticDlgProc, reinterpret_cast<LPARAM>(this));
}

bool CDialog::Create(HWND parent) { return CreateFromTemplate(parent) != nullptr; }

INT_PTR CDialog::DoModal(HWND owner) {
    // State is reset before creation because OnInitDialog may already call EndDialog.
    m_endModal = false;
    m_modalResult = -1;
    m_modalRunning = true;
    HWND hwnd = CreateFromTemplate(owner);
    if (!hwnd) {
        m_modalRunning = false;
        return -1;
    }
    bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
    if (ownerWasEnabled) ::EnableWindow(owner, FALSE);
    // A dialog ended inside OnInitDialog is never shown, and the loop below does not run.
    if (!m_endModal) ::ShowWindow(hwnd, SW_SHOW);

    MSG msg;
    bool quit = false;
    int quitCode = 0;
    while (!m_endModal) {
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {  // WM_QUIT: end this loop and hand the quit on to the outer one
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        // On a GetMessage error the loop stops and the result stays -1 unless EndDialog set it.
        if (got == -1) break;
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // The owner is enabled again before the dialog is destroyed, so activation can return to it.
    if (ownerWasEnabled) ::EnableWindow(owner, TRUE);
    // m_hWnd is already null if the window was destroyed while the loop ran, because WM_NCDESTROY
    // detaches it.
    if (m_hWnd) {
        ::ShowWindow(m_hWnd, SW_HIDE);
        ::DestroyWindow(m_hWnd);
    }
    if (owner) ::SetActiveWindow(owner);
    m_modalRunning = false;
    // The quit is posted again so the outer loop in Run also ends.
    if (quit) ::PostQuitMessage(quitCode);
    return m_modalResult;
}

void CDialog::EndDialog(INT_PTR result) {
    // A modal dialog only records the result and wakes its loop, which does the destroying; a
    // modeless one is destroyed at once.
    if (m_modalRunning) {
        m_modalResult = result;
        m_endModal = true;
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wake the modal loop
    } else if (m_hWnd) {
        ::DestroyWindow(m_hWnd);
    }
}

bool CDialog::PreTranslateMessage(MSG* msg) {
    return m_hWnd && ::IsDialogMessageW(m_hWnd, msg);
}

bool CDialog::OnCommand(UINT id, UINT /*code*/, HWND /*control*/) {
    if (id == IDOK) { OnOK(); return true; }
    if (id == IDCANCEL) { OnCancel(); return true; }
    return false;
}

LRESULT CDialog::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND &&
        OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)))
        return 0;
    return CWnd::WindowProc(msg, wp, lp);
}

}  // namespace fw
