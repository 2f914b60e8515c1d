/*
 * An owner-drawn, image-skinned button subclassed over an existing dialog button. BuildLooks
 * captures the parent's background and composes one cached memory bitmap per look from it and the
 * loaded pictures. OnDrawItem then copies the look that LookFor picks, putting any caption on a
 * scratch copy. Mouse tracking sets the hover flag and pops up a tooltip, which receives every
 * mouse message through RelayToToolTip. ReleaseLooks drops the cached looks, and the next paint
 * rebuilds them.
 */
#include "controls/gdip_button.h"

#include <commctrl.h>

#include "controls/page_painter.h"

namespace {
// The same id is used when the tool is added and when its text is updated, so the update finds the
// tool.
constexpr UINT_PTR kToolId = 1;
// Passed as TTDT_AUTOMATIC, so the tooltip control derives its initial, reshow and pop delays from
// this one value.
constexpr int kToolTipDelayMs = 2000;
}  // namespace

CGdipButton::~CGdipButton() {
    ReleaseLooks();
    // WM_DESTROY may already have destroyed the tooltip; IsWindow covers a handle that outlived
    // its window.
    if (m_toolTip && ::IsWindow(m_toolTip)) ::DestroyWindow(m_toolTip);
}

bool CGdipButton::SubclassDlgItem(UINT id, HWND parent) {
    return SubclassWindow(::GetDlgItem(parent, static_cast<int>(id)));
}

bool CGdipButton::SubclassWindow(HWND hwnd) {
    if (!fw::CWnd::SubclassWindow(hwnd)) return false;
    PreSubclassWindow();
    return true;
}

void CGdipButton::PreSubclassWindow() {
    LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CGdipButton::SetImages(UINT normal, UINT hover, UINT latched, UINT pressed, UINT fifth) {
    // The argument order matches the Look values, so each picture lands at its look's index. A
    // picture that fails to load stays empty.
    const UINT ids[kLookCount] = {normal, hover, latched, pressed, fifth};
    for (int i = 0; i < kLookCount; ++i) m_images[i].Load(ids[i]);
    m_hand = ::LoadCursorW(nullptr, IDC_HAND);
    ResetLooks();
}

void CGdipButton::SetCaption(const std::wstring& text, HFONT font) {
    m_caption = text;
    // Only the handle is stored; nothing in this class deletes the font.
    m_font = font;
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CGdipButton::SetLatched(bool latched) {
    m_latched = latched;
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CGdipButton::ReleaseLooks() {
    for (int i = 0; i < kLookCount; ++i) {
        if (m_lookDC[i]) {
            ::SelectObject(m_lookDC[i], m_lookOld[i]);
            ::DeleteDC(m_lookDC[i]);
        }
        if (m_lookBitmap[i]) ::DeleteObject(m_lookBitmap[i]);
        m_lookDC[i] = nullptr;
        m_lookBitmap[i] = nullptr;
        m_lookOld[i] = nullptr;
    }
    if (m_backgroundDC) {
        ::SelectObject(m_backgroundDC, m_backgroundOld);
        ::DeleteDC(m_backgroundDC);
    }
    if (m_backgroundBitmap) ::DeleteObject(m_backgroundBitmap);
    m_backgroundDC = nullptr;
    m_backgroundBitmap = nullptr;
    m_backgroundOld = nullptr;
    m_looksBuilt = false;
}

void CGdipButton::ResetLooks() {
    ReleaseLooks();
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CGdipButton::BuildLooks() {
    ReleaseLooks();
    if (!m_hWnd) return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    int w = client.right, h = client.bottom;
    // A zero-sized client leaves m_looksBuilt false, so each paint retries and draws nothing until
    // a size is known.
    if (w <= 0 || h <= 0) return;
    HDC windowDC = ::GetDC(m_hWnd);
    auto makeDC = [&](HDC& dc, HBITMAP& bitmap, HGDIOBJ& old) {
        dc = ::CreateCompatibleDC(windowDC);
        bitmap = ::CreateCompatibleBitmap(windowDC, w, h);
        old = ::SelectObject(dc, bitmap);
    };

    // The parent's background behind the button: drawn by the parent when it can, else
    // taken from what the parent shows there.
    makeDC(m_backgroundDC, m_backgroundBitmap, m_backgroundOld);
    HWND parent = ::GetParent(m_hWnd);
    ::FillRect(m_backgroundDC, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    if (!controls::DrawParentBackground(m_hWnd, m_backgroundDC) && parent) {
        // Example: a button whose top-left sits at (300,400) in the parent's client area copies
        // the parent's pixels from (300,400).
        POINT pt{0, 0};
        ::MapWindowPoints(m_hWnd, parent, &pt, 1);
        HDC parentDC = ::GetDC(parent);
        ::BitBlt(m_backgroundDC, 0, 0, w, h, parentDC, pt.x, pt.y, SRCCOPY);
        ::ReleaseDC(parent, parentDC);
    }

    struct Build { Look look; int image; int shift; };
    // Each look is the background with its own picture blended over it. Only the pressed picture
    // is offset one pixel right and down, so it looks pushed in.
    const Build builds[kLookCount] = {
        {kNormal, kNormal, 0}, {kPressed, kPressed, 1}, {kHover, kHover, 0},
        {kLatched, kLatched, 0}, {kFifth, kFifth, 0}};
    for (const Build& b : builds) {
        makeDC(m_lookDC[b.look], m_lookBitmap[b.look], m_lookOld[b.look]);
        ::BitBlt(m_lookDC[b.look], 0, 0, w, h, m_backgroundDC, 0, 0, SRCCOPY);
        const CGdiPlusBitmap& image = m_images[b.image];
        if (!image.IsEmpty())
            image.Draw(m_lookDC[b.look], b.shift, b.shift, static_cast<int>(image.Width()),
                       static_cast<int>(image.Height()));
    }
    ::ReleaseDC(m_hWnd, windowDC);
    m_looksBuilt = true;
}

CGdipButton::Look CGdipButton::LookFor(UINT itemState) const {
    // Precedence runs latched, then pressed or selected, then hover, then normal, so a hovered
    // latched button still shows kLatched. Disabled changes only the caption colour.
    if (m_latched) return kLatched;
    if (m_pressed || (itemState & ODS_SELECTED)) return kPressed;
    if (m_hover) return kHover;
    return kNormal;
}

void CGdipButton::OnDrawItem(const DRAWITEMSTRUCT& dis) {
    if (!m_looksBuilt) BuildLooks();
    m_selected = (dis.itemState & ODS_SELECTED) != 0;
    m_disabled = (dis.itemState & ODS_DISABLED) != 0;
    RECT rc = dis.rcItem;
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    Look look = LookFor(dis.itemState);
    HDC source = m_lookDC[look];
    if (!source) return;
    if (m_caption.empty()) {
        ::BitBlt(dis.hDC, rc.left, rc.top, w, h, source, 0, 0, SRCCOPY);
        return;
    }
    // The caption goes onto a copy, so the cached look stays clean for later paints.
    HDC mem = ::CreateCompatibleDC(dis.hDC);
    HBITMAP canvas = ::CreateCompatibleBitmap(dis.hDC, w, h);
    HGDIOBJ old = ::SelectObject(mem, canvas);
    ::BitBlt(mem, 0, 0, w, h, source, 0, 0, SRCCOPY);
    RECT text{0, 0, w, h};
    COLORREF colour = m_colorNormal;
    // Caption colour follows disabled, pressed, selected, hover and normal in that order. Pressed
    // and selected shift the text one pixel to match the pushed picture.
    if (m_disabled) {
        colour = m_colorDisabled;
    } else if (m_pressed) {
        colour = m_colorPressed;
        ::OffsetRect(&text, 1, 1);
    } else if (m_selected) {
        colour = m_colorSelected;
        ::OffsetRect(&text, 1, 1);
    } else if (m_hover) {
        colour = m_colorHover;
    }
    ::SetBkMode(mem, TRANSPARENT);
    ::SetTextColor(mem, colour);
    HGDIOBJ oldFont = m_font ? ::SelectObject(mem, m_font) : nullptr;
    ::DrawTextW(mem, m_caption.c_str(), static_cast<int>(m_caption.size()), &text,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (oldFont) ::SelectObject(mem, oldFont);
    ::BitBlt(dis.hDC, rc.left, rc.top, w, h, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteObject(canvas);
    ::DeleteDC(mem);
}

void CGdipButton::CreateToolTip() {
    if (m_toolTip && ::IsWindow(m_toolTip)) ::DestroyWindow(m_toolTip);
    m_toolTip = nullptr;
    if (!m_hWnd) return;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    m_toolTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                  WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    if (!m_toolTip) return;
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every common-controls version
    // Without TTF_SUBCLASS, the tooltip sees the mouse only through RelayToToolTip. The tool
    // covers the client rectangle.
    tool.uFlags = 0;
    tool.hwnd = m_hWnd;
    tool.uId = kToolId;
    ::GetClientRect(m_hWnd, &tool.rect);
    tool.lpszText = const_cast<wchar_t*>(m_toolTipText.c_str());
    ::SendMessageW(m_toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(m_toolTip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, kToolTipDelayMs);
    ::SendMessageW(m_toolTip, TTM_ACTIVATE, m_toolTipActive ? TRUE : FALSE, 0);
}

void CGdipButton::SetToolTipText(const std::wstring& text, bool activate) {
    m_toolTipText = text;
    m_toolTipActive = activate;
    // CreateToolTip reads the fields just stored. With no window yet it makes nothing, and the
    // next hover tries again.
    if (!m_toolTip) {
        CreateToolTip();
        return;
    }
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = m_hWnd;
    tool.uId = kToolId;
    tool.lpszText = const_cast<wchar_t*>(m_toolTipText.c_str());
    ::SendMessageW(m_toolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(m_toolTip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, kToolTipDelayMs);
    ::SendMessageW(m_toolTip, TTM_ACTIVATE, activate ? TRUE : FALSE, 0);
}

void CGdipButton::RelayToToolTip(UINT msg, WPARAM wp, LPARAM lp) {
    if (!m_toolTip) return;
    MSG relay{m_hWnd, msg, wp, lp, static_cast<DWORD>(::GetMessageTime()), {}};
    DWORD pos = ::GetMessagePos();
    // The packed position holds two signed 16-bit screen coordinates. The short casts keep
    // negatives, so 0xFF9C gives -100, not 65436.
    relay.pt = {static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
    ::SendMessageW(m_toolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
}

void CGdipButton::OnMouseMove() {
    if (m_tracking) return;
    // A hover time of 1 ms makes WM_MOUSEHOVER arrive almost at once. m_tracking stays set after
    // the hover, so tracking is re-armed only after WM_MOUSELEAVE clears it.
    TRACKMOUSEEVENT track{sizeof(track), TME_HOVER | TME_LEAVE, m_hWnd, 1};
    m_tracking = ::TrackMouseEvent(&track) != FALSE;
}

void CGdipButton::OnMouseHover() {
    m_hover = true;
    if (!m_hWnd) return;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    // A fresh tooltip, shown at once rather than after the usual delay.
    if (m_toolTipText.empty()) return;
    CreateToolTip();
    if (m_toolTip && m_toolTipActive) ::SendMessageW(m_toolTip, TTM_POPUP, 0, 0);
}

void CGdipButton::OnMouseLeave() {
    m_hover = false;
    m_tracking = false;
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

LRESULT CGdipButton::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    // Every mouse message reaches the tooltip first, whatever the switch then does with it.
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) RelayToToolTip(msg, wp, lp);
    switch (msg) {
    case fw::kReflectBase + WM_DRAWITEM:
        OnDrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
        return TRUE;
    case fw::kReflectBase + WM_CTLCOLORBTN:
        // Builds the looks if no paint has yet done so. The hollow brush keeps the default
        // handling from filling the button.
        if (!m_looksBuilt) BuildLooks();
        return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
    case WM_ERASEBKGND:
        // Each paint copies a full look over the button, so erasing would only add flicker.
        return 1;
    case WM_MOUSEMOVE:
        OnMouseMove();
        break;
    case WM_MOUSEHOVER:
        OnMouseHover();
        return 0;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
    case WM_SETCURSOR:
        ::SetCursor(m_hand ? m_hand : ::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    case WM_LBUTTONDBLCLK:
        // A double click counts as a second press, so it reaches the parent as a click.
        msg = WM_LBUTTONDOWN;
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        // Without m_stayPressed, the pressed look comes from ODS_SELECTED only while the button is
        // held.
        if (m_stayPressed) m_pressed = true;
        break;
    case BM_SETSTYLE:
        // Keeps BS_OWNERDRAW when the style changes later, for example when the dialog manager
        // toggles the default-button style.
        wp = (wp & ~static_cast<WPARAM>(BS_TYPEMASK)) | BS_OWNERDRAW;
        break;
    case WM_DESTROY:
        if (m_toolTip && ::IsWindow(m_toolTip)) ::DestroyWindow(m_toolTip);
        // Nulled so the destructor doesn't destroy it again.
        m_toolTip = nullptr;
        break;
    default:
        break;
    }
    return CWnd::WindowProc(msg, wp, lp);
}
