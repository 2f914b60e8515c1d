/*
 * Builds the program's skinned message box. The style given at construction decides everything:
 * OnInitDialog places every control, hides the optional ones, then shows and relabels per style;
 * the two button handlers read the style to choose the end code (6 or 7) and to fill checkState or
 * accountName before ending. WindowProc routes messages in order: drag-band hit test, static
 * colours, the off-screen painter, then the base dialog.
 */
#include "wizard/message_dlg.h"

#include <uxtheme.h>

#include "resources/resource.h"
#include "services/language.h"
#include "wizard/show_message.h"
#include "wizard/skin.h"

namespace {

// The window size set in OnInitDialog and the size the background picture is drawn at.
constexpr int kWidth = 468;
constexpr int kHeight = 234;
constexpr COLORREF kHeadingColor = 0x000000;
constexpr COLORREF kTextColor = 0x767676;
constexpr int kCaptionFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;  // 37
constexpr COLORREF kFrameColor = RGB(199, 208, 213);  // the border line of the background picture
// The side lines start at this height, below the coloured band.
constexpr int kTitleBand = 8;                          // the coloured band at the top has no line

// Pictures of the box.
constexpr UINT kBackgroundPng = 258;
constexpr UINT kLogoPng = 379;
constexpr UINT kFadeLinePng = 270;
constexpr UINT kMessagePng = 260;
constexpr UINT kAccountPng = 327;
constexpr UINT kMarkBitmap = 165;
constexpr UINT kLineBitmap = 269;
constexpr UINT kWaitGif = 361;
// The six images are passed in this order to SetImages for both buttons.
constexpr UINT kButtonImages[6] = {214, 215, 212, 213, 211, 215};

// Interface languages whose texts need more room.
constexpr LANGID kGreek = 1032, kFrench = 1036, kGerman = 1031, kBulgarian = 1026;


}  // namespace

// The frame follows the window region's bounding box; GetWindowRgn fails when the window has no
// region, and then the client rectangle is used.
void DrawBoxFrame(HWND box, HDC dc) {
    RECT edge{};
    // An empty region is made only to receive a copy of the window's region, and is deleted at
    // once.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    const bool hasRegion = region && ::GetWindowRgn(box, region) != ERROR && ::GetRgnBox(region, &edge) != ERROR;
    if (region) ::DeleteObject(region);
    if (!hasRegion) {
        ::GetClientRect(box, &edge);
    }
    HPEN pen = ::CreatePen(PS_SOLID, 1, kFrameColor);
    HGDIOBJ old = ::SelectObject(dc, pen);
    const int left = edge.left, right = edge.right - 1, bottom = edge.bottom - 1;
    // Polyline leaves out the last point, so ending the right line at kTitleBand - 1 makes it
    // reach kTitleBand like the left one. Example: an edge with right 465 and bottom 231 puts the
    // right line at x 464 and the bottom at y 230.
    const POINT line[4] = {{left, kTitleBand}, {left, bottom}, {right, bottom}, {right, kTitleBand - 1}};
    ::Polyline(dc, line, 4);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

// With no texts and the default style 201, a question box with YES and NO.
CMessageDlg::CMessageDlg() : fw::CDialog(IDD_MESSAGE) {}

CMessageDlg::CMessageDlg(std::wstring heading, std::wstring body, int style_, std::wstring extra)
    : fw::CDialog(IDD_MESSAGE),
      headingText(std::move(heading)),
      bodyText(std::move(body)),
      style(style_),
      extraText(std::move(extra)) {}

void CMessageDlg::PlaceItem(int id, int x, int y, int w, int h) {
    // No repaint here: the layout is done before the box is first shown; an id with no item is
    // skipped.
    if (HWND item = GetDlgItem(id)) ::MoveWindow(item, x, y, w, h, FALSE);
}

void CMessageDlg::ShowItem(int id, bool show) { ::ShowWindow(GetDlgItem(id), show ? SW_SHOW : SW_HIDE); }

void CMessageDlg::SetButtonCaption(CYBitmapBtn& button, const wchar_t* key) {
    std::wstring caption = LangText(L"COMMON", key);
    // The caption is drawn centred on one line in a 120 by 31 area at height -12.
    button.SetCaption(caption, FW_NORMAL, 0, 0, 120, 31, -12, kCaptionFormat, false, false);
    // The window text too, so the caption can be read like any button's.
    button.SetWindowText(caption);
}

void CMessageDlg::SetupButton(CYBitmapBtn& button, int id, const wchar_t* key, int x) {
    // Both buttons share one image set and sit at y 185; only their x and caption differ.
    button.SubclassDlgItem(id, m_hWnd);
    button.SetImages(kButtonImages[0], kButtonImages[1], kButtonImages[2], kButtonImages[3], kButtonImages[4],
                     kButtonImages[5], false);
    SetButtonCaption(button, key);
    button.PlaceAt(x, 185);
}

BOOL CMessageDlg::OnInitDialog() {
    // A check box drawn by the visual theme ignores the box's colours.
    if (HWND check = GetDlgItem(IDC_MSG_CHECK)) ::SetWindowTheme(check, L"", L"");
    SetWindowText(L"Velkor Tessaro");
    const LANGID langId = Language().langId;

    ::SetWindowPos(m_hWnd, nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowRgn(m_hWnd, ::CreateRoundRectRgn(4, 4, 465, 231, 4, 4), TRUE);
    m_painter.AddImage(kBackgroundPng, 0, 0, kWidth, kHeight);
    m_painter.AddImage(kLogoPng, 35, 13);
    // The fade line would run under the check box of the battery warning (which shows its
    // own line) and through the body text where that stands lower: in the waiting box and in
    // the languages that move it down.
    const bool lowBody = langId == kGreek || langId == kFrench;
    // Battery and waiting boxes, and the two languages that lower the body, get no fade line.
    if (style != 202 && style != 203 && !lowBody) m_painter.AddImage(kFadeLinePng, 102, 142);
    // Info, question and battery boxes show the message picture, the account box its own, and the
    // waiting box none.
    if (style == 200 || style == 201 || style == 202) m_painter.AddImage(kMessagePng, 34, 61);
    else if (style == 334) m_painter.AddImage(kAccountPng, 34, 61);
    // The rounded window region ends one pixel inside the right and bottom border lines of
    // the picture: the frame is drawn on the region's own edges, so all four sides show it.
    HWND self = m_hWnd;
    // The window handle is captured rather than this, and the frame is drawn through the painter's
    // extra step on every paint.
    m_painter.SetExtraPainter([self](HDC dc) { DrawBoxFrame(self, dc); });

    // WM_SETFONT does not take the font, so the members keep fonts and brush alive as long as the
    // dialog.
    m_textFont.reset(CreateUiFont(-12, FW_NORMAL));
    m_headingFont.reset(CreateUiFont(-14, FW_BOLD));
    m_whiteBrush.reset(::CreateSolidBrush(RGB(255, 255, 255)));
    auto setFont = [this](int id, HFONT font) { ::SendMessageW(GetDlgItem(id), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE); };

    // The static only shows the bitmap; the member keeps and frees it.
    m_markBitmap.reset(static_cast<HBITMAP>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kMarkBitmap), IMAGE_BITMAP, 0, 0, 0)));
    ::SendDlgItemMessageW(m_hWnd, IDC_MSG_LOGO, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_markBitmap.get()));
    PlaceItem(IDC_MSG_LOGO, 11, 11, 16, 16);

    setFont(IDC_MSG_NAME, m_textFont);
    PlaceItem(IDC_MSG_NAME, 200, 115, 150, 20);
    // The name field and its label are placed for every style but only the account box shows them.
    ShowItem(IDC_MSG_NAME, false);

    setFont(IDC_MSG_HEADING, m_headingFont);
    SetDlgItemText(IDC_MSG_HEADING, headingText);
    PlaceItem(IDC_MSG_HEADING, 102, 61, 350, 60);

    setFont(IDC_MSG_NAMELABEL, m_textFont);
    SetDlgItemText(IDC_MSG_NAMELABEL, LangText(L"ACCOUNT", L"NEWACCOUNTTITLE"));
    PlaceItem(IDC_MSG_NAMELABEL, 102, 115, 100, 15);
    ShowItem(IDC_MSG_NAMELABEL, false);

    setFont(IDC_MSG_BODY, m_textFont);
    SetDlgItemText(IDC_MSG_BODY, bodyText);
    // The body moves from y 100 to 130 in those languages, which is why the fade line at y 142 is
    // left out there.
    PlaceItem(IDC_MSG_BODY, 102, lowBody ? 130 : 100, 350, 30);

    // YES at x 191 and NO at x 314; the styles below hide the first or rename them.
    SetupButton(m_first, IDC_MSG_FIRST, L"YES", 191);
    SetupButton(m_second, IDC_MSG_SECOND, L"NO", 314);

    m_lineBitmap.reset(static_cast<HBITMAP>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kLineBitmap), IMAGE_BITMAP, 0, 0, 0)));
    ::SendDlgItemMessageW(m_hWnd, IDC_MSG_LINE, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_lineBitmap.get()));
    PlaceItem(IDC_MSG_LINE, 102, 133, 332, 1);
    // The line at y 133 and the check box at y 142 are only shown by the battery box.
    ShowItem(IDC_MSG_LINE, false);
    setFont(IDC_MSG_CHECK, m_textFont);
    SetDlgItemText(IDC_MSG_CHECK, LangText(L"MAIN", L"BATTERY"));
    PlaceItem(IDC_MSG_CHECK, 102, 142, 300, 14);
    ShowItem(IDC_MSG_CHECK, false);
    ShowItem(IDC_MSG_CHECKLABEL, false);
    ShowItem(IDC_MSG_ANIMATION, false);

    // A question (201) or any unknown style keeps YES and NO with nothing more shown.
    switch (style) {
    case 200:
        m_first.ShowWindow(SW_HIDE);
        SetButtonCaption(m_second, L"OK");
        break;
    case 202:
        m_first.ShowWindow(SW_HIDE);
        SetButtonCaption(m_second, L"OK");
        ShowItem(IDC_MSG_LINE, true);
        ShowItem(IDC_MSG_CHECK, true);
        break;
    case 203: {
        m_first.ShowWindow(SW_HIDE);
        SetButtonCaption(m_second, L"CANCEL");
        // With no picture on the left, the waiting box moves heading and body to x 34 and widens
        // them.
        PlaceItem(IDC_MSG_HEADING, 34, 61, 400, 40);
        const bool longTexts = langId == kGerman || langId == kBulgarian;
        // German and Bulgarian get a 90-pixel body and the animation three pixels lower (152
        // instead of 149).
        PlaceItem(IDC_MSG_BODY, 34, 95, 400, longTexts ? 90 : 70);
        m_animation.SubclassDlgItem(IDC_MSG_ANIMATION, m_hWnd);
        m_animation.MoveWindow(34, longTexts ? 152 : 149, 399, 6, FALSE);
        m_animation.ShowWindow(SW_SHOW);
        // The animation is only drawn if the picture loads; the box still opens without it.
        if (m_animation.Load(kWaitGif)) m_animation.Draw();
        break;
    }
    case 334:
        ShowItem(IDC_MSG_NAMELABEL, true);
        ShowItem(IDC_MSG_NAME, true);
        SetDlgItemText(IDC_MSG_NAME, extraText);
        SetButtonCaption(m_first, L"CREATE");
        SetButtonCaption(m_second, L"CANCEL");
        break;
    default:
        break;
    }

    if (style == 334) {
        HWND name = GetDlgItem(IDC_MSG_NAME);
        ::SetFocus(name);
        ::SendMessageW(name, EM_SETSEL, 0, -1);
    } else {
        ::SetFocus(m_first.IsWindowVisible() ? m_first.m_hWnd : m_second.m_hWnd);
    }
    // FALSE tells the dialog manager that the focus was set here and must not be moved to the
    // first control.
    return FALSE;
}

bool CMessageDlg::OnCommand(UINT id, UINT code, HWND control) {
    switch (id) {
    case IDC_MSG_FIRST:
        // A double click counts as a click, so a fast second press is not lost.
        if (code == BN_CLICKED || code == BN_DOUBLECLICKED) OnFirstButton();
        return true;
    case IDC_MSG_SECOND:
        if (code == BN_CLICKED || code == BN_DOUBLECLICKED) OnSecondButton();
        return true;
    case IDC_MSG_CHECK:
        // The focus goes on to OK: a focus rectangle on the check box would cover the last
        // letter of its text.
        if (code == BN_CLICKED) ::SetFocus(m_second.m_hWnd);
        return true;
    case IDOK:
    // Swallowing them means only the two image buttons can end the box, each with its style's
    // result.
    case IDCANCEL: return true;  // Enter and Escape never close the box
    default: return fw::CDialog::OnCommand(id, code, control);
    }
}

void CMessageDlg::OnFirstButton() {
    if (style == 334) {
        std::wstring name = GetDlgItemText(IDC_MSG_NAME);
        // More than 20 characters keeps the box open with a notice and leaves accountName as it
        // was; 20 exactly is accepted.
        if (name.size() > kMaxAccountName) {
            // The notice text depends on whether the interface language id is 1042.
            const wchar_t* text = Language().langId == 1042
                                      ? L"\uC0AC\uC6A9\uC790 \uACC4\uC815\uC758 \uC774\uB984\uC740 \uAE38\uC774\uB294 "
                                        L"20\uC790\uB97C \uB118\uC744 \uC218 \uC5C6\uC2B5\uB2C8\uB2E4."
                                      : L"The specified username is long.";
            ::MessageBoxW(m_hWnd, text, ProgramFileTitle().c_str(), MB_OK);
            return;
        }
        accountName = name;
    }
    // Every style ends with 6 here; the first button is hidden in the info, battery and waiting
    // boxes, so only the question and account boxes reach it.
    EndDialog(6);
}

void CMessageDlg::OnSecondButton() {
    switch (style) {
    // The second button reads OK in the info and battery boxes, so those end with 6; the battery
    // box first stores the tick state. All others end with 7.
    case 200: EndDialog(6); break;
    case 202:
        checkState = ::IsDlgButtonChecked(m_hWnd, IDC_MSG_CHECK) == BST_CHECKED ? 1 : 0;
        EndDialog(6);
        break;
    case 203:
        // The animation is stopped before the box ends.
        m_animation.Stop();
        EndDialog(7);
        break;
    default: EndDialog(7); break;
    }
}

LRESULT CMessageDlg::OnCtlColorStatic(HDC dc, HWND control) {
    switch (::GetDlgCtrlID(control)) {
    case IDC_MSG_HEADING: return TransparentStatic(dc, kHeadingColor);
    case IDC_MSG_BODY:
    case IDC_MSG_NAMELABEL: return TransparentStatic(dc, kTextColor);
    case IDC_MSG_CHECK:
        // The check box paints its own background; it lies on the white of the box.
        ::SetBkColor(dc, RGB(255, 255, 255));
        return reinterpret_cast<LRESULT>(m_whiteBrush.get());
    default:
        // -1 marks "not handled", so WindowProc passes the message on.
        return -1;
    }
}

LRESULT CMessageDlg::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_NCHITTEST:
        // Answering HTCAPTION lets the borderless box be dragged by its top band.
        if (InDragBand(m_hWnd, lp)) return HTCAPTION;
        break;
    case WM_CTLCOLORSTATIC: {
        LRESULT brush = OnCtlColorStatic(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
        if (brush != -1) return brush;
        break;
    }
    default:
        break;
    }
    LRESULT result = 0;
    // The painter gets every message the two cases above did not answer; what it does not handle
    // goes to the base dialog.
    if (m_painter.HandleMessage(m_hWnd, msg, wp, lp, result)) return result;
    return fw::CDialog::WindowProc(msg, wp, lp);
}
