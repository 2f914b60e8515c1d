/*
 * Implements the behaviour shared by the wizard pages. Every message goes first to the buffered
 * painter, then to colouring of registered statics, then to the base dialog. The helpers lay out
 * controls and create fonts that the page keeps alive. Requests to the main window are forwarded
 * through m_host and do nothing when it is null.
 */
#include "wizard/wizard_page.h"

#include "services/language.h"
#include "wizard/skin.h"

LRESULT CWizardPage::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT result = 0;
    // When the painter reports a message as handled, its result is returned, and neither static
    // colouring nor the base dialog sees that message.
    if (m_painter.HandleMessage(m_hWnd, msg, wp, lp, result)) return result;
    if (msg == WM_CTLCOLORSTATIC) {
        // For WM_CTLCOLORSTATIC, lp is the static's window; ids without a registered colour fall
        // through to default handling.
        auto it = m_staticColors.find(::GetDlgCtrlID(reinterpret_cast<HWND>(lp)));
        if (it != m_staticColors.end()) return TransparentStatic(reinterpret_cast<HDC>(wp), it->second);
    }
    return fw::CDialog::WindowProc(msg, wp, lp);
}

BOOL CWizardPage::ShowPlaceholder(const wchar_t* section, const wchar_t* titleKey) {
    // Hides every child control so only the painted background and text remain visible.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        ::ShowWindow(child, SW_HIDE);
    m_painter.AddImage(381, 0, 0, 790, 469);
    HFONT titleFont = MakeFont(-16, FW_BOLD);
    HFONT textFont = MakeFont(-12, FW_NORMAL);
    std::wstring title = LangText(section, titleKey);
    std::wstring description = LangText(section, L"PAGEDESC");
    // The lambda copies the strings and font handles; the handles stay valid because m_fonts owns
    // the fonts for the page's lifetime.
    m_painter.SetExtraPainter([=](HDC dc) {
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, 0x323232);
        RECT descriptionRect{120, 93, 770, 123};
        HGDIOBJ old = ::SelectObject(dc, textFont);
        ::DrawTextW(dc, description.c_str(), -1, &descriptionRect, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
        RECT titleRect{77, 148, 713, 208};
        ::SelectObject(dc, titleFont);
        ::DrawTextW(dc, title.c_str(), -1, &titleRect, DT_LEFT | DT_WORDBREAK);
        ::SelectObject(dc, old);
    });
    return TRUE;
}

void CWizardPage::AddRunColumnPictures(int lineY) {
    m_painter.AddImage(423, 41, 198, 17, 17);
    m_painter.AddImage(424, 41, 226, 17, 17);
    m_painter.AddImage(395, 40, lineY, 156, 1);
}

HFONT CWizardPage::MakeFont(int height, int weight, const wchar_t* face) {
    // Each call creates and stores a new font, even with the same arguments, and the handle lives
    // until the page is destroyed.
    m_fonts.push_back(std::make_unique<fw::CGdiObject<HFONT>>(CreateUiFont(height, weight, face)));
    return m_fonts.back()->get();
}

void CWizardPage::Place(int id, int x, int y, int w, int h) {
    // Ids with no control are ignored, and FALSE skips an immediate repaint.
    if (HWND item = GetDlgItem(id)) ::MoveWindow(item, x, y, w, h, FALSE);
}

void CWizardPage::SetText(int id, const std::wstring& text, HFONT font) {
    HWND item = GetDlgItem(id);
    if (!item) return;
    if (font) ::SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SetWindowTextW(item, text.c_str());
    // A transparent static leaves its old text behind unless the page repaints under it.
    RECT rc;
    ::GetWindowRect(item, &rc);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    ::InvalidateRect(m_hWnd, &rc, FALSE);
}

void CWizardPage::EnableButtons(bool back, bool next, When when) const {
    if (m_host) m_host->EnableButtons(back, next, when);
}

void CWizardPage::ChangePage(int command, bool usbRun, When when) const {
    if (m_host) m_host->ChangePage(command, usbRun, when);
}

void CWizardPage::EndRun(int reason, When when) const {
    if (m_host) m_host->EndRun(reason, when);
}

HWND CWizardPage::OwnerWindow() const { return m_host ? m_host->MainWindow() : m_hWnd; }

const SystemInfo& CWizardPage::ThisPc() const {
    // A shared function-local object, so the reference returned without a host stays valid.
    static const SystemInfo none;
    return m_host ? m_host->ThisPc() : none;
}
