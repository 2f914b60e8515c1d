/*
 * Builds and runs the program's message box, whose buttons depend on its style. The constructor
 * stores the heading, body, style and an optional proposed name. OnInitDialog fills in the texts,
 * hides the check box and name field, then adjusts the buttons for the style. The two buttons end
 * the dialog with 6 or 7, and fill checkState or accountName just before it ends.
 */
#include "app/message_dlg.h"

#include "app/language.h"
#include "resources/resource.h"

namespace {
// Shows or hides one control of the dialog by its id.
void Show(HWND dlg, int id, bool show) { ::ShowWindow(::GetDlgItem(dlg, id), show ? SW_SHOW : SW_HIDE); }
}  // namespace

// The default box keeps style 201, which no case of OnInitDialog's switch handles, so it keeps the
// YES and NO buttons.
CMessageDlg::CMessageDlg() : fw::CDialog(IDD_MESSAGE) {}

CMessageDlg::CMessageDlg(std::wstring heading, std::wstring body, int style_, std::wstring extra)
    : fw::CDialog(IDD_MESSAGE),
      headingText(std::move(heading)),
      bodyText(std::move(body)),
      style(style_),
      extraText(std::move(extra)) {}

BOOL CMessageDlg::OnInitDialog() {
    SetWindowText(L"Velkor Tessaro");
    SetDlgItemText(IDC_MSG_HEADING, headingText);
    SetDlgItemText(IDC_MSG_BODY, bodyText);
    SetDlgItemText(IDC_MSG_FIRST, LangText(L"COMMON", L"YES"));
    SetDlgItemText(IDC_MSG_SECOND, LangText(L"COMMON", L"NO"));
    SetDlgItemText(IDC_MSG_CHECK, LangText(L"MAIN", L"BATTERY"));
    SetDlgItemText(IDC_MSG_NAMELABEL, LangText(L"ACCOUNT", L"NEWACCOUNTTITLE"));
    // The check box, name field and name label start hidden; only styles 202 and 334 show them
    // again.
    Show(m_hWnd, IDC_MSG_CHECK, false);
    Show(m_hWnd, IDC_MSG_NAME, false);
    Show(m_hWnd, IDC_MSG_NAMELABEL, false);

    // Style 200 gives a lone OK, 202 the same plus the check box, 203 a lone Cancel, and 334 the
    // name field with CREATE and CANCEL; any other style keeps YES and NO.
    switch (style) {
    case 200:
        Show(m_hWnd, IDC_MSG_FIRST, false);
        SetDlgItemText(IDC_MSG_SECOND, LangText(L"COMMON", L"OK"));
        break;
    case 202:
        Show(m_hWnd, IDC_MSG_FIRST, false);
        SetDlgItemText(IDC_MSG_SECOND, LangText(L"COMMON", L"OK"));
        Show(m_hWnd, IDC_MSG_CHECK, true);
        break;
    case 203:
        Show(m_hWnd, IDC_MSG_FIRST, false);
        SetDlgItemText(IDC_MSG_SECOND, LangText(L"COMMON", L"CANCEL"));
        break;
    case 334:
        Show(m_hWnd, IDC_MSG_NAMELABEL, true);
        Show(m_hWnd, IDC_MSG_NAME, true);
        SetDlgItemText(IDC_MSG_NAME, extraText);
        SetDlgItemText(IDC_MSG_FIRST, LangText(L"COMMON", L"CREATE"));
        SetDlgItemText(IDC_MSG_SECOND, LangText(L"COMMON", L"CANCEL"));
        break;
    default:
        break;
    }
    ::SetFocus(GetDlgItem(::IsWindowVisible(GetDlgItem(IDC_MSG_FIRST)) ? IDC_MSG_FIRST : IDC_MSG_SECOND));
    // FALSE because the focus was set by hand just above: to the first button when it is visible,
    // otherwise to the second, which is the lone button of styles 200, 202 and 203.
    return FALSE;
}

bool CMessageDlg::OnCommand(UINT id, UINT code, HWND control) {
    switch (id) {
    case IDC_MSG_FIRST: OnFirstButton(); return true;
    case IDC_MSG_SECOND: OnSecondButton(); return true;
    case IDOK:
    case IDCANCEL: return true;  // Enter and Escape never close the box
    default: return fw::CDialog::OnCommand(id, code, control);
    }
}

void CMessageDlg::OnFirstButton() {
    if (style == 334) {
        std::wstring name = GetDlgItemText(IDC_MSG_NAME);
        // A name over 20 characters is refused in a system message box, the dialog stays open and
        // accountName keeps its old value.
        if (name.size() > 20) {
            wchar_t exe[260] = {};
            ::GetModuleFileNameW(nullptr, exe, 260);
            std::wstring caption = exe;
            // The caption is the program file name without folder or extension:
            // "C:\\App\\Tessaro.exe" gives "Tessaro". With no backslash, rfind gives npos and npos
            // + 1 wraps to 0, so the whole string is kept; the same holds for a missing dot.
            caption = caption.substr(caption.rfind(L'\\') + 1);
            caption = caption.substr(0, caption.rfind(L'.'));
            // A language id of 1042 picks the first text; any other id picks the English one.
            const wchar_t* text = Language().langId == 1042
                                      ? L"\uC0AC\uC6A9\uC790 \uACC4\uC815\uC758 \uC774\uB984\uC740 \uAE38\uC774\uB294 20\uC790\uB97C \uB118\uC744 \uC218 \uC5C6\uC2B5\uB2C8\uB2E4."
                                      : L"The specified username is long.";
            ::MessageBoxW(m_hWnd, text, caption.c_str(), MB_OK);
            return;
        }
        accountName = name;
    }
    EndDialog(6);
}

void CMessageDlg::OnSecondButton() {
    // The OK-only styles 200 and 202 end with 6, like the first button, so callers read their OK
    // as a yes; the second button of every other style ends with 7.
    switch (style) {
    case 200: EndDialog(6); break;
    case 202:
        // checkState is set only by this OK, so it stays 0 unless the box was ticked when OK was
        // pressed.
        checkState = ::IsDlgButtonChecked(m_hWnd, IDC_MSG_CHECK) == BST_CHECKED ? 1 : 0;
        EndDialog(6);
        break;
    default: EndDialog(7); break;
    }
}
