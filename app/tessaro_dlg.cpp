#include "app/tessaro_dlg.h"

#include <windowsx.h>

#include "app/language.h"
#include "app/services.h"
#include "framework/app.h"
#include "resources/resource.h"

namespace {
constexpr int kWindowWidth = 808;
constexpr int kWindowHeight = 574;
constexpr int kCaptionHeight = 32;
constexpr COLORREF kBackground = RGB(0xF4, 0xF6, 0xF7);
}  // namespace

CTessaroDlg::CTessaroDlg() : fw::CDialog(IDD_TESSARO_DIALOG) {}

CTessaroDlg::~CTessaroDlg() {
    // The wizard kept the PC awake; give the system its power settings back.
    ::SetThreadExecutionState(ES_CONTINUOUS);
}

BOOL CTessaroDlg::OnInitDialog() {
    if (auto* app = fw::CWinApp::Current()) app->m_mainWnd = m_hWnd;

    wchar_t about[128] = {};
    if (::LoadStringW(::GetModuleHandleW(nullptr), IDS_ABOUTBOX, about, 128) > 0) {
        HMENU menu = ::GetSystemMenu(m_hWnd, FALSE);
        if (menu) {
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            ::AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, about);
        }
    }

    m_icon = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME),
                                             IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
    SetWindowText(L"Velkor Tessaro");

    ::SetWindowPos(m_hWnd, nullptr, 0, 0, kWindowWidth, kWindowHeight, SWP_NOMOVE | SWP_NOZORDER);
    ::SetWindowRgn(m_hWnd, ::CreateRoundRectRgn(4, 5, 804, 570, 4, 4), TRUE);
    m_background.reset(::CreateSolidBrush(kBackground));

    ::MoveWindow(GetDlgItem(IDC_PAGEFRAME), 9, 35, 790, 470, TRUE);
    ::MoveWindow(GetDlgItem(IDC_BACK), 524, 520, 120, 31, TRUE);
    ::MoveWindow(GetDlgItem(IDC_NEXT), 649, 520, 120, 31, TRUE);
    ::MoveWindow(GetDlgItem(IDC_CLOSEBTN), 780, 9, 19, 19, TRUE);
    SetDlgItemText(IDC_BACK, LangText(L"COMMON", L"BACK"));
    SetDlgItemText(IDC_NEXT, LangText(L"COMMON", L"NEXT"));
    ::ShowWindow(GetDlgItem(IDC_BACK), SW_HIDE);

    // Keep the system and the display awake while the wizard runs.
    ::SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED | ES_AWAYMODE_REQUIRED);
    return TRUE;
}

bool CTessaroDlg::PreTranslateMessage(MSG* msg) {
    // Enter, Escape and F1 go straight to the focused window: they never close the wizard.
    if (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE || msg->wParam == VK_F1) return false;
    return fw::CDialog::PreTranslateMessage(msg);
}

bool CTessaroDlg::OnCommand(UINT id, UINT code, HWND control) {
    switch (id) {
    case IDC_CLOSEBTN: OnClose(); return true;
    case IDOK:
    case IDCANCEL: return true;
    default: return fw::CDialog::OnCommand(id, code, control);
    }
}

void CTessaroDlg::OnClose() {
    if (ShowMessage(L"EXIT", L"EXITDESC", kMsgQuestion) == kResultYes) EndDialog(1);
}

void CTessaroDlg::OnSysCommand(UINT id, LPARAM lp) {
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        fw::CDialog about(IDD_ABOUTBOX);
        about.DoModal(m_hWnd);
        return;
    }
    Default(WM_SYSCOMMAND, id, lp);
}

void CTessaroDlg::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT rc = GetClientRect();
    ::FillRect(dc, &rc, m_background);
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CTessaroDlg::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SYSCOMMAND:
        OnSysCommand(static_cast<UINT>(wp), lp);
        return 0;
    case WM_NCHITTEST: {
        // The top of the borderless window acts as its caption, so it can be dragged.
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ::ScreenToClient(m_hWnd, &pt);
        if (pt.y >= 0 && pt.y < kCaptionHeight) return HTCAPTION;
        break;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wp);
        ::SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(m_background.get());
    }
    default:
        break;
    }
    return fw::CDialog::WindowProc(msg, wp, lp);
}
