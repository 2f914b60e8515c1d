/*
 * Paints a window in layers: what lies behind it, then its PNG pictures in the order they were
 * added, then an optional callback. The background comes from the parent through WM_PRINTCLIENT,
 * or else from the window's current pixels on the screen. HandleMessage sends WM_PAINT through an
 * off-screen buffer and answers WM_PRINTCLIENT itself, so windows that use this painter can supply
 * the background for one another.
 */
#include "controls/page_painter.h"

#include "controls/buffer_dc.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace controls {

bool DrawParentBackground(HWND child, HDC dc) {
    HWND parent = child ? ::GetParent(child) : nullptr;
    // A window without WS_CHILD returns false, so Compose falls back to copying from the screen.
    if (!parent || (::GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD) == 0) return false;
    POINT pt{0, 0};
    ::MapWindowPoints(child, parent, &pt, 1);
    POINT old{};
    ::OffsetWindowOrgEx(dc, pt.x, pt.y, &old);
    LRESULT drawn = ::SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    ::SetWindowOrgEx(dc, old.x, old.y, nullptr);
    // A parent whose window procedure returns 0 for WM_PRINTCLIENT counts as not having drawn.
    return drawn != 0;
}

int CPagePainter::AddImage(UINT pngId, int x, int y, int w, int h, bool visible) {
    Entry e;
    e.image = std::make_unique<CGdiPlusBitmapResource>();
    // A failed load still takes an index and draws nothing, so indexes follow the order of calls;
    // IsLoaded reports whether the load succeeded.
    e.image->Load(pngId);
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    e.visible = visible;
    m_images.push_back(std::move(e));
    return static_cast<int>(m_images.size()) - 1;
}

void CPagePainter::SetVisible(int index, bool visible) {
    if (index >= 0 && index < static_cast<int>(m_images.size())) m_images[index].visible = visible;
}

bool CPagePainter::IsVisible(int index) const {
    return index >= 0 && index < static_cast<int>(m_images.size()) && m_images[index].visible;
}

void CPagePainter::Move(int index, int x, int y, int w, int h) {
    if (index < 0 || index >= static_cast<int>(m_images.size())) return;
    Entry& e = m_images[index];
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
}

bool CPagePainter::IsLoaded(int index) const {
    return index >= 0 && index < static_cast<int>(m_images.size()) && !m_images[index].image->IsEmpty();
}

void CPagePainter::Compose(HWND hwnd, HDC dc, const RECT& client) const {
    // What the window shows behind its pictures: the parent's painting where the parent
    // draws itself this way, else the window's present look on the screen.
    if (hwnd && !DrawParentBackground(hwnd, dc)) {
        HDC windowDC = ::GetDC(hwnd);
        if (windowDC) {
            ::BitBlt(dc, client.left, client.top, client.right - client.left,
                     client.bottom - client.top, windowDC, client.left, client.top, SRCCOPY);
            ::ReleaseDC(hwnd, windowDC);
        }
    }
    // Without GDI+ the pictures are skipped, but the extra painter still runs, and it runs last so
    // its drawing lies on top.
    if (!m_images.empty() && EnsureGdiPlus()) {
        GpGraphics* graphics = nullptr;
        if (GdipCreateFromHDC(dc, &graphics) == Ok) {
            for (const Entry& e : m_images)
                if (e.visible) e.image->Draw(graphics, e.x, e.y, e.w, e.h);
            GdipDeleteGraphics(graphics);
        }
    }
    if (m_extra) m_extra(dc);
}

void CPagePainter::Paint(HWND hwnd) {
    CBufferDC buffer(hwnd);
    RECT client = buffer.ClientRect();
    CmyMemDC mem(buffer, &client);
    Compose(hwnd, mem, client);
}

bool CPagePainter::HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
    case WM_ERASEBKGND:
        result = 1;  // everything is painted in WM_PAINT
        return true;
    case WM_PAINT:
        Paint(hwnd);
        result = 0;
        return true;
    case WM_PRINTCLIENT: {
        RECT client{};
        ::GetClientRect(hwnd, &client);
        Compose(hwnd, reinterpret_cast<HDC>(wp), client);
        // Returning 1 tells a child's DrawParentBackground that this window drew.
        result = 1;
        return true;
    }
    default:
        return false;
    }
}

}  // namespace controls
