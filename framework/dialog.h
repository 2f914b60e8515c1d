// Dialogs from resource templates: modal (DoModal, with our own message loop so that
// PreTranslateMessage sees every message) and modeless child pages (Create).
#pragma once
#include "framework/wnd.h"

namespace fw {

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId) : m_templateId(templateId) {}

    UINT TemplateId() const { return m_templateId; }

    // Runs the dialog modally over the owner (or the application's main window) and returns
    // the value given to EndDialog.
    INT_PTR DoModal(HWND owner = nullptr);
    // Creates the dialog as a modeless child of parent (wizard pages).
    bool Create(HWND parent);
    void EndDialog(INT_PTR result);
    bool IsModalRunning() const { return m_modalRunning; }

    // Saves (save = true) or loads the controls' data; false when a value is refused.
    bool UpdateData(bool save = true) { return DoDataExchange(save); }

    // Gives the dialog the first look at a message of its modal loop; true when it was
    // handled and must not be dispatched. The default runs the dialog manager's key handling.
    virtual bool PreTranslateMessage(MSG* msg);

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual bool DoDataExchange(bool /*save*/) { return true; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    // WM_COMMAND from a control or menu; the default maps IDOK and IDCANCEL.
    virtual bool OnCommand(UINT id, UINT code, HWND control);

    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    static INT_PTR CALLBACK StaticDlgProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    HWND CreateFromTemplate(HWND parent);

    UINT m_templateId;
    bool m_modalRunning = false;
    bool m_endModal = false;
    INT_PTR m_modalResult = -1;
};

}  // namespace fw
