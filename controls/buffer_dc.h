// Off-screen painting: a window paints into memory and the result reaches the screen in
// one copy, so nothing flickers.
#pragma once
#include <windows.h>

// The paint cycle of a window drawn into a memory context of the client size; the
// destructor copies the cycle's paint rectangle to the window and ends the cycle.
class CBufferDC {
public:
    explicit CBufferDC(HWND hwnd);
    ~CBufferDC();
    CBufferDC(const CBufferDC&) = delete;
    CBufferDC& operator=(const CBufferDC&) = delete;

    // The memory context; the window's own when no memory could be had.
    operator HDC() const { return GetSafeHdc(); }
    HDC GetSafeHdc() const { return m_memDC ? m_memDC : m_paintDC; }
    const PAINTSTRUCT& PaintInfo() const { return m_paint; }
    const RECT& ClientRect() const { return m_clientRect; }

private:
    HWND m_hWnd;
    PAINTSTRUCT m_paint{};
    HDC m_paintDC = nullptr;
    RECT m_clientRect{};
    RECT m_windowRect{};
    HDC m_memDC = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
};

// A memory context over a rectangle of a target context (the target's clip box when the
// rectangle is empty), with its origin at the rectangle's top-left so callers draw in the
// target's coordinates; the destructor copies the rectangle back. On a printer it draws
// straight to the target.
class CmyMemDC {
public:
    CmyMemDC(HDC target, const RECT* rect = nullptr);
    ~CmyMemDC();
    CmyMemDC(const CmyMemDC&) = delete;
    CmyMemDC& operator=(const CmyMemDC&) = delete;

    operator HDC() const { return m_dc; }
    HDC GetSafeHdc() const { return m_dc; }
    const RECT& Rect() const { return m_rect; }
    bool IsMemory() const { return m_bMemDC; }

private:
    HDC m_target;
    HDC m_dc = nullptr;
    RECT m_rect{};
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    bool m_bMemDC = false;
};
