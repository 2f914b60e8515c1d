/*
 * Loads the heading and body texts from section MESSAGE and shows the box modally, returning its
 * end code.
 */
#include "wizard/show_message.h"

#include "framework/app.h"
#include "services/language.h"
#include "wizard/message_dlg.h"

int ShowMessage(const wchar_t* headingKey, const wchar_t* bodyKey, int style, const std::wstring& extraText) {
    std::wstring heading = LangText(L"MESSAGE", headingKey);
    std::wstring body = LangText(L"MESSAGE", bodyKey);
    CMessageDlg dlg(heading, body, style, extraText);
    fw::CWinApp* app = fw::CWinApp::Current();
    // Without a live main window, the active window owns the box.
    HWND owner = app && ::IsWindow(app->m_mainWnd) ? app->m_mainWnd : ::GetActiveWindow();
    return static_cast<int>(dlg.DoModal(owner));
}
