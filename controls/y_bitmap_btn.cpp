/*
 * Turns a push button into an owner-drawn button with up to six bitmap looks and an optional
 * caption. imageState holds the current look: mouse messages move it between normal, hover,
 * pressed and, for radio buttons, selected, while SetEnabled moves it to and from disabled. Each
 * change redraws through DrawLook, which picks the bitmap and the caption's colour and font for
 * that look. SetImages sizes the window from its normal bitmap, and SetCaption sizes it from the
 * text only when no such bitmap loaded. A single remembered state is shared by every button in the
 * process.
 */
#include "controls/y_bitmap_btn.h"

namespace {

// SetEnabled(false) on a selected button stores kSelected here, so a later SetEnabled(true) on any
// button makes that button selected rather than normal.
int g_rememberedState = 0;  // shared by every bitmap button of the program

// This flag is removed from the draw flags of a caption that holds '\r', so DrawTextW breaks the
// caption into lines.
constexpr UINT kSingleLine = DT_SINGLELINE;

DWORD SystemMajorVersion() {
    OSVERSIONINFOW info{sizeof(info)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // When the version cannot be read, 6 is assumed, which leads to the last font face.
    if (!::GetVersionExW(&info)) return 6;
#pragma GCC diagnostic pop
    return info.dwMajorVersion;
}

}  // namespace

int CYBitmapBtn::RememberedState() { return g_rememberedState; }
void CYBitmapBtn::RememberState(int state) { g_rememberedState = state; }

const wchar_t* CYBitmapBtn::CaptionFaceFor(LANGID uiLanguage, DWORD osMajor) {
    // The language test comes first, so for that language the OS version is never checked: (1042,
    // 5) still gives the first face.
    if (uiLanguage == 1042) return L"Malgun Gothic";
    if (osMajor == 5) return L"Tahoma";
    return L"Segoe UI";
}

CYBitmapBtn::~CYBitmapBtn() {
    ReleaseBitmaps();
    ReleaseFonts();
}

void CYBitmapBtn::ReleaseBitmaps() {
    // Each slot is nulled so BitmapForState's fallback treats it as missing and a second release
    // deletes nothing.
    for (HBITMAP& b : m_bitmaps) {
        if (b) ::DeleteObject(b);
        b = nullptr;
    }
    m_bitmapsLoaded = false;
}

void CYBitmapBtn::ReleaseFonts() {
    if (m_font) ::DeleteObject(m_font);
    if (m_fontUnderline) ::DeleteObject(m_fontUnderline);
    m_font = m_fontUnderline = nullptr;
}

bool CYBitmapBtn::SubclassDlgItem(UINT id, HWND parent) {
    return SubclassWindow(::GetDlgItem(parent, static_cast<int>(id)));
}

bool CYBitmapBtn::SubclassWindow(HWND hwnd) {
    // PreSubclassWindow runs only after the base class has attached hwnd, because it reads
    // m_hWnd's style.
    if (!fw::CWnd::SubclassWindow(hwnd)) return false;
    PreSubclassWindow();
    return true;
}

void CYBitmapBtn::PreSubclassWindow() {
    LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
    if (!m_cursor) m_cursor = ::LoadCursorW(nullptr, IDC_ARROW);
}

void CYBitmapBtn::SetImages(UINT normal, UINT pressed, UINT hover, UINT look5, UINT disabled,
                            UINT selected, bool handCursor) {
    ReleaseBitmaps();
    // The array order is the slot order BitmapForState uses: 0 normal, 1 pressed, 2 hover, 3
    // look5, 4 disabled, 5 selected. An id with no bitmap leaves its slot null.
    const UINT ids[6] = {normal, pressed, hover, look5, disabled, selected};
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    for (int i = 0; i < 6; ++i)
        m_bitmaps[i] = static_cast<HBITMAP>(
            ::LoadImageW(module, MAKEINTRESOURCEW(ids[i]), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    // Only the normal bitmap decides whether the images count as loaded and sets the window's
    // size: a 120 x 32 normal bitmap makes the window 120 x 32.
    m_bitmapsLoaded = m_bitmaps[0] != nullptr;
    if (m_bitmapsLoaded) {
        BITMAP info{};
        ::GetObjectW(m_bitmaps[0], sizeof(info), &info);
        m_size = {info.bmWidth, info.bmHeight};
        if (m_hWnd)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_size.cx, m_size.cy,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_cursor = ::LoadCursorW(nullptr, handCursor ? IDC_HAND : IDC_ARROW);
}

void CYBitmapBtn::SetCaption(const std::wstring& text, int weight, int x, int y, int width, int height,
                             int fontHeight, UINT drawFlags, bool underlineOnHover, bool underlineSelected) {
    m_caption = text;
    m_captionSet = true;
    m_captionRect = {x, y, x + width, y + height};
    m_underlineOnHover = underlineOnHover;
    m_underlineSelected = underlineSelected;
    m_drawFlags = drawFlags;
    if (text.find(L'\r') != std::wstring::npos) m_drawFlags &= ~kSingleLine;

    // The fonts are rebuilt on every call, and the underline font is created only when some state
    // uses it.
    ReleaseFonts();
    const wchar_t* face = CaptionFaceFor(::GetUserDefaultUILanguage(), SystemMajorVersion());
    auto makeFont = [&](BOOL underline) {
        return ::CreateFontW(fontHeight, 0, 0, 0, weight, FALSE, underline, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                             DEFAULT_PITCH | FF_SWISS, face);
    };
    m_font = makeFont(FALSE);
    if (underlineOnHover || underlineSelected) m_fontUnderline = makeFont(TRUE);

    if (!m_bitmapsLoaded && m_hWnd) {
        // Without pictures the button is as large as its text.
        HDC dc = ::GetDC(m_hWnd);
        HGDIOBJ old = ::SelectObject(dc, m_font);
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
        // The button is made ten pixels wider and four taller than the text: a 60 x 16 extent
        // gives 70 x 20.
        m_size = {extent.cx + 10, extent.cy + 4};
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_size.cx, m_size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CYBitmapBtn::SetCaptionColors(COLORREF normal, COLORREF hover, COLORREF disabled, COLORREF pressed,
                                   COLORREF selected) {
    m_colorNormal = normal;
    m_colorHover = hover;
    m_colorDisabled = disabled;
    m_colorPressed = pressed;
    m_colorSelected = selected;
}

void CYBitmapBtn::PlaceAt(int x, int y) {
    if (!m_hWnd) return;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    // While no size is known, the window is only moved.
    if (m_size.cx <= 0 || m_size.cy <= 0) flags |= SWP_NOSIZE;
    ::SetWindowPos(m_hWnd, nullptr, x, y, m_size.cx, m_size.cy, flags);
}

HBITMAP CYBitmapBtn::BitmapForState() const {
    // kNormal and any state not listed use slot 0.
    int index = 0;
    switch (imageState) {
    case kPressed: index = 1; break;
    case kDisabled: index = 4; break;
    case kHover: index = 2; break;
    case kLook5: index = 3; break;
    case kSelected: index = 5; break;
    default: index = 0; break;
    }
    // A look whose picture is missing falls back to the normal one.
    return m_bitmaps[index] ? m_bitmaps[index] : m_bitmaps[0];
}

void CYBitmapBtn::DrawLook(HDC dc) {
    if (!m_hWnd || !dc) return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    int w = client.right, h = client.bottom;
    if (w <= 0 || h <= 0) return;
    HBITMAP picture = BitmapForState();

    HDC pictureDC = ::CreateCompatibleDC(dc);
    // A bitmap without a caption needs no composing and is copied straight to dc.
    if (!m_captionSet && picture) {
        HGDIOBJ old = ::SelectObject(pictureDC, picture);
        ::BitBlt(dc, 0, 0, w, h, pictureDC, 0, 0, SRCCOPY);
        ::SelectObject(pictureDC, old);
        ::DeleteDC(pictureDC);
        return;
    }

    // Composed off-screen: the picture (or a white box), then the caption.
    HDC mem = ::CreateCompatibleDC(dc);
    // The canvas and the picture are both copied at the client size from (0, 0), so a larger
    // bitmap is cut off at the client edges.
    HBITMAP canvas = ::CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ oldCanvas = ::SelectObject(mem, canvas);
    if (picture) {
        HGDIOBJ old = ::SelectObject(pictureDC, picture);
        ::BitBlt(mem, 0, 0, w, h, pictureDC, 0, 0, SRCCOPY);
        ::SelectObject(pictureDC, old);
    } else {
        HBRUSH fill = ::CreateSolidBrush(m_colorFill);
        HBRUSH frame = ::CreateSolidBrush(m_colorFrame);
        ::FillRect(mem, &client, fill);
        ::FrameRect(mem, &client, frame);
        ::DeleteObject(fill);
        ::DeleteObject(frame);
    }
    ::DeleteDC(pictureDC);

    if (m_captionSet) {
        RECT rc = m_captionRect;
        COLORREF colour = m_colorNormal;
        HFONT font = m_font;
        switch (imageState) {
        case kPressed:
            ::OffsetRect(&rc, 1, 1);
            colour = m_colorPressed;
            break;
        case kDisabled:
            colour = m_colorDisabled;
            break;
        case kSelected:
            colour = m_colorSelected;
            if (m_underlineSelected && m_fontUnderline) font = m_fontUnderline;
            break;
        // Hover and look5 share the hover colour and the hover underline.
        case kHover:
        case kLook5:
            colour = m_colorHover;
            if (m_underlineOnHover && m_fontUnderline) font = m_fontUnderline;
            break;
        default:
            break;
        }
        ::SetBkMode(mem, TRANSPARENT);
        ::SetTextColor(mem, colour);
        // Without a font, the context's current font is used and nothing needs restoring.
        HGDIOBJ oldFont = font ? ::SelectObject(mem, font) : nullptr;
        ::DrawTextW(mem, m_caption.c_str(), static_cast<int>(m_caption.size()), &rc, m_drawFlags);
        if (oldFont) ::SelectObject(mem, oldFont);
    }
    ::BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, oldCanvas);
    ::DeleteObject(canvas);
    ::DeleteDC(mem);
}

void CYBitmapBtn::Redraw() {
    // A hidden button is only invalidated so it is drawn when it next paints; a visible button is
    // drawn at once through its window context.
    if (!m_hWnd || !::IsWindowVisible(m_hWnd)) {
        if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return;
    }
    HDC dc = ::GetDC(m_hWnd);
    DrawLook(dc);
    ::ReleaseDC(m_hWnd, dc);
}

void CYBitmapBtn::SetEnabled(bool enabled) {
    if (enabled) {
        // Enabling gives the selected look only when the shared remembered state is selected, and
        // the normal look otherwise, whatever this button showed before.
        imageState = g_rememberedState == kSelected ? kSelected : kNormal;
    } else {
        // Disabling a button that is already disabled keeps the look remembered before:
        // remembering "disabled" would hand that look to the next button enabled.
        if (imageState != kDisabled) g_rememberedState = imageState;
        imageState = kDisabled;
    }
    Redraw();
    if (m_hWnd) ::EnableWindow(m_hWnd, enabled ? TRUE : FALSE);
}

void CYBitmapBtn::OnMouseMove(LPARAM lp) {
    // The coordinates pass through short so that points left of or above the button, reported
    // while it holds the capture, stay negative.
    POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The capture is taken while the pointer is inside and released once a move reports it
    // outside, so the move that leaves the button still reaches it.
    if (::PtInRect(&client, pt)) {
        if (::GetCapture() != m_hWnd) ::SetCapture(m_hWnd);
    } else if (::GetCapture() == m_hWnd) {
        ::ReleaseCapture();
    }
    // Only the normal and look5 states turn into hover; TrackMouseEvent then requests the
    // WM_MOUSELEAVE that turns hover back.
    if (imageState == kPressed || imageState == kDisabled || imageState == kHover || imageState == kSelected)
        return;
    imageState = kHover;
    Redraw();
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&track);
}

void CYBitmapBtn::OnLButtonDown() {
    if (imageState == kHover) {
        // The window is disabled directly rather than through SetEnabled, so the remembered state
        // is left alone and the button keeps the selected look instead of the disabled one.
        if (m_radio) {
            imageState = kSelected;
            ::EnableWindow(m_hWnd, FALSE);
        } else {
            imageState = kPressed;
        }
        Redraw();
    }
}

void CYBitmapBtn::OnLButtonUp() {
    if (imageState == kPressed) {
        // Releasing returns the button to normal, not hover, even with the pointer still over it;
        // the next move makes it hover again.
        imageState = kNormal;
        Redraw();
    }
}

void CYBitmapBtn::OnMouseLeave() {
    // The selected and disabled looks stay when the pointer leaves.
    if (imageState == kHover || imageState == kPressed) {
        imageState = kNormal;
        Redraw();
    }
}

LRESULT CYBitmapBtn::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case fw::kReflectBase + WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        // The look comes from imageState; the item state carried in the structure is not read.
        DrawLook(dis->hDC);
        return TRUE;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE:
        // The mouse handlers break rather than return, so the default button procedure still gets
        // each message after the look has changed.
        OnMouseMove(lp);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnLButtonDown();
        break;
    case WM_LBUTTONUP:
        OnLButtonUp();
        break;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
    case WM_SETCURSOR:
        ::SetCursor(m_cursor ? m_cursor : ::LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
    case BM_SETSTYLE:
        // The dialog manager swaps default and plain push styles; the button stays owner-drawn.
        wp = (wp & ~static_cast<WPARAM>(BS_TYPEMASK)) | BS_OWNERDRAW;
        break;
    default:
        break;
    }
    return CWnd::WindowProc(msg, wp, lp);
}
