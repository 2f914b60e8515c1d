/*
 * Sets up the welcome page with two background pictures, an install description, and an icon
 * button and text link that both copy the install package. The link gets SS_NOTIFY so its clicks
 * arrive as STN_CLICKED, and WindowProc gives it a hand cursor.
 */
#include "pages/start/intro_page.h"

#include "services/language.h"
#include "wizard/install_package.h"

namespace {
constexpr int kDescription = 1063;
constexpr int kInstallDescription = 1048;
constexpr int kInstallIcon = 1095;
constexpr int kInstallLink = 1224;
}  // namespace

BOOL CIntro::OnInitDialog() {
    m_painter.AddImage(381, 0, 0, 790, 469);
    m_painter.AddImage(382, 0, 0, 790, 388);
    HFONT textFont = MakeFont(-12, FW_NORMAL);

    Place(kInstallDescription, 39, 396, 570, 80);
    SetText(kInstallDescription, LangText(L"INTRO", L"INSTALLDESC"), textFont);
    m_installIcon.SubclassDlgItem(kInstallIcon, m_hWnd);
    m_installIcon.SetImages(231, 230, 232, 232, 230);
    Place(kInstallIcon, 620, 396, 17, 15);
    Place(kInstallLink, 640, 396, 140, 40);
    SetText(kInstallLink, LangText(L"INTRO", L"INSTALLLINK"), textFont);
    // The link reports its clicks to the page.
    if (HWND link = GetDlgItem(kInstallLink))
        ::SetWindowLongPtrW(link, GWL_STYLE, ::GetWindowLongPtrW(link, GWL_STYLE) | SS_NOTIFY);
    SetStaticColor(kInstallDescription, 0x767676);
    SetStaticColor(kInstallLink, 0x4E08A5);
    return TRUE;
}

bool CIntro::OnCommand(UINT id, UINT code, HWND control) {
    // The icon reports BN_CLICKED and the link STN_CLICKED, and either one starts the copy, which
    // is given the wizard's owner window.
    if ((id == kInstallIcon && code == BN_CLICKED) || (id == kInstallLink && code == STN_CLICKED)) {
        CopyInstallPackage(OwnerWindow());
        return true;
    }
    return CWizardPage::OnCommand(id, code, control);
}

LRESULT CIntro::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SETCURSOR && reinterpret_cast<HWND>(wp) == GetDlgItem(kInstallLink)) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        // Returning TRUE keeps the default handling from setting the arrow cursor back.
        return TRUE;
    }
    return CWizardPage::WindowProc(msg, wp, lp);
}
