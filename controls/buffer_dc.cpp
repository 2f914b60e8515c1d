/*
 * Double-buffered GDI drawing. CBufferDC wraps a window's whole BeginPaint/EndPaint cycle around a
 * bitmap the size of the client area, and CmyMemDC buffers one rectangle of any context. Each
 * constructor falls back to the real context when memory can't be had, and each destructor copies
 * the buffer out and frees what was made.
 */
#include "controls/buffer_dc.h"

CBufferDC::CBufferDC(HWND hwnd) : m_hWnd(hwnd) {
    m_paintDC = ::BeginPaint(hwnd, &m_paint);
    ::GetClientRect(hwnd, &m_clientRect);
    ::GetWindowRect(hwnd, &m_windowRect);
    int w = m_clientRect.right - m_clientRect.left;
    int h = m_clientRect.bottom - m_clientRect.top;
    // A failed BeginPaint or a zero-sized client leaves m_memDC null, so callers draw straight to
    // the paint context and the destructor only ends the cycle.
    if (!m_paintDC || w <= 0 || h <= 0) return;
    m_memDC = ::CreateCompatibleDC(m_paintDC);
    // The screen's own format, so the final copy is a plain block transfer.
    HDC screen = ::GetDC(nullptr);
    int planes = ::GetDeviceCaps(screen, PLANES);
    int bits = ::GetDeviceCaps(screen, BITSPIXEL);
    ::ReleaseDC(nullptr, screen);
    m_bitmap = ::CreateBitmap(w, h, static_cast<UINT>(planes), static_cast<UINT>(bits), nullptr);
    if (!m_bitmap) m_bitmap = ::CreateCompatibleBitmap(m_paintDC, w, h);
    if (m_memDC && m_bitmap) {
        m_oldBitmap = ::SelectObject(m_memDC, m_bitmap);
    } else {
        if (m_memDC) ::DeleteDC(m_memDC);
        m_memDC = nullptr;
    }
}

CBufferDC::~CBufferDC() {
    if (m_memDC) {
        // Only the invalid rectangle is copied. The bitmap shares the client's coordinates, so the
        // source and destination points are the same.
        const RECT& rc = m_paint.rcPaint;
        ::BitBlt(m_paintDC, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, m_memDC,
                 rc.left, rc.top, SRCCOPY);
        ::SelectObject(m_memDC, m_oldBitmap);
        ::DeleteDC(m_memDC);
    }
    if (m_bitmap) ::DeleteObject(m_bitmap);
    ::EndPaint(m_hWnd, &m_paint);
}

CmyMemDC::CmyMemDC(HDC target, const RECT* rect) : m_target(target) {
    if (rect && !::IsRectEmpty(rect)) m_rect = *rect;
    else ::GetClipBox(target, &m_rect);
    m_bMemDC = ::GetDeviceCaps(target, TECHNOLOGY) != DT_RASPRINTER;
    int w = m_rect.right - m_rect.left;
    int h = m_rect.bottom - m_rect.top;
    if (m_bMemDC && w > 0 && h > 0) {
        m_dc = ::CreateCompatibleDC(target);
        m_bitmap = ::CreateCompatibleBitmap(target, w, h);
        if (m_dc && m_bitmap) {
            m_oldBitmap = ::SelectObject(m_dc, m_bitmap);
            ::SetWindowOrgEx(m_dc, m_rect.left, m_rect.top, nullptr);
            return;
        }
        if (m_dc) ::DeleteDC(m_dc);
        if (m_bitmap) ::DeleteObject(m_bitmap);
        m_dc = nullptr;
        m_bitmap = nullptr;
    }
    // Printer, empty area or no memory: draw straight to the target.
    m_bMemDC = false;
    m_dc = target;
}

CmyMemDC::~CmyMemDC() {
    // A direct context is the target itself, so nothing is copied or freed.
    if (!m_bMemDC) return;
    ::BitBlt(m_target, m_rect.left, m_rect.top, m_rect.right - m_rect.left,
             m_rect.bottom - m_rect.top, m_dc, m_rect.left, m_rect.top, SRCCOPY);
    ::SelectObject(m_dc, m_oldBitmap);
    ::DeleteObject(m_bitmap);
    ::DeleteDC(m_dc);
}
