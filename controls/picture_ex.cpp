/*
 * Shows a picture or an animated GIF in a window by composing it into a memory context that
 * WM_PAINT copies to the screen. LoadFromMemory sends anything that is not a GIF, and a GIF of one
 * frame, to OleLoadPicture whole; a GIF of several frames is parsed, and each frame is rebuilt as
 * its own GIF and loaded as its own picture. PrepareDC then creates the memory context filled with
 * the background. Draw either renders the single picture or starts a thread that shows, waits and
 * disposes frame after frame, and m_dcLock keeps that thread and painting from using the context
 * at the same time.
 */
#include "controls/picture_ex.h"

#include <cstring>

#include "controls/gdiplus_bitmap.h"
#include "framework/handles.h"

namespace {

constexpr DWORD kStopWaitMs = 5000;
constexpr int kHimetricPerInch = 2540;

class CLock {
public:
    explicit CLock(CRITICAL_SECTION& cs) : m_cs(cs) { ::EnterCriticalSection(&m_cs); }
    ~CLock() { ::LeaveCriticalSection(&m_cs); }
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;

private:
    CRITICAL_SECTION& m_cs;
};

}  // namespace

CPictureEx::CPictureEx() {
    // The event is manual-reset: once Stop sets it, every wait returns at once until it is reset.
    m_stopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::InitializeCriticalSection(&m_dcLock);
}

CPictureEx::~CPictureEx() {
    UnLoad();
    if (m_stopEvent) ::CloseHandle(m_stopEvent);
    ::DeleteCriticalSection(&m_dcLock);
}

IPicture* CPictureEx::LoadPicture(const void* data, size_t size) {
    if (!data || size == 0) return nullptr;
    // CreateStreamOnHGlobal builds its stream on a global block; passing TRUE lets the stream own
    // the block, so the block is freed by hand only when no stream was made.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return nullptr;
    void* p = ::GlobalLock(block);
    if (!p) {
        ::GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, data, size);
    ::GlobalUnlock(block);
    IStream* stream = nullptr;
    if (FAILED(::CreateStreamOnHGlobal(block, TRUE, &stream))) {
        ::GlobalFree(block);
        return nullptr;
    }
    // The loader may need COM on this thread (pictures are also loaded on short-lived threads).
    fw::CComInit com(COINIT_APARTMENTTHREADED);
    IPicture* picture = nullptr;
    HRESULT hr = ::OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture,
                                  reinterpret_cast<void**>(&picture));
    stream->Release();  // frees the block
    if (FAILED(hr)) {
        if (picture) picture->Release();
        return nullptr;
    }
    return picture;
}

bool CPictureEx::Load(UINT id, const wchar_t* type) { return Load(MAKEINTRESOURCEW(id), type); }

bool CPictureEx::Load(const wchar_t* name, const wchar_t* type) {
    UnLoad();
    DWORD size = 0;
    const void* data = controls::ResourceBytes(name, type, nullptr, &size);
    return data && LoadFromMemory(data, size);
}

bool CPictureEx::LoadFromMemory(const void* data, size_t size) {
    UnLoad();
    if (!data || size == 0) return false;
    // Resource data is read-only; the walk and the frame pictures work on a copy.
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);

    if (!controls::gif::HasGifSignature(bytes.data(), bytes.size())) {
        m_picture = LoadPicture(bytes.data(), bytes.size());
        if (!m_picture) return false;
        OLE_XSIZE_HIMETRIC hmWidth = 0;
        OLE_YSIZE_HIMETRIC hmHeight = 0;
        m_picture->get_Width(&hmWidth);
        m_picture->get_Height(&hmHeight);
        HDC screen = ::GetDC(nullptr);
        // HIMETRIC counts 2540 per inch, so a 2540 x 1270 picture on a 96-dots-per-inch screen
        // gives 96 x 48 pixels.
        m_size.cx = ::MulDiv(hmWidth, ::GetDeviceCaps(screen, LOGPIXELSX), kHimetricPerInch);
        m_size.cy = ::MulDiv(hmHeight, ::GetDeviceCaps(screen, LOGPIXELSY), kHimetricPerInch);
        ::ReleaseDC(nullptr, screen);
        return PrepareDC(m_size.cx, m_size.cy);
    }

    controls::gif::Info info;
    if (!controls::gif::Parse(bytes.data(), bytes.size(), info)) return false;
    m_isGif = true;
    // A GIF's size is its logical screen rather than any frame's size, and frames keep their own
    // place on that screen.
    m_size = {info.width, info.height};
    m_background = info.background;
    if (info.frames.size() == 1) {
        m_picture = LoadPicture(bytes.data(), bytes.size());
        if (!m_picture) {
            m_isGif = false;
            return false;
        }
    } else {
        for (size_t i = 0; i < info.frames.size(); ++i) {
            std::vector<uint8_t> one = controls::gif::BuildFrameGif(bytes.data(), info, i);
            IPicture* picture = LoadPicture(one.data(), one.size());
            if (!picture) continue;  // a frame the loader refuses is left out
            const controls::gif::Frame& f = info.frames[i];
            m_frames.push_back({picture, f.left, f.top, f.width, f.height, f.delay, f.disposal});
        }
        if (m_frames.empty()) {
            m_isGif = false;
            return false;
        }
    }
    // A screen of zero width or height has nothing to show, so everything just loaded is released.
    if (m_size.cx <= 0 || m_size.cy <= 0) {
        UnLoad();
        return false;
    }
    return PrepareDC(m_size.cx, m_size.cy);
}

bool CPictureEx::PrepareDC(int width, int height) {
    if (width <= 0 || height <= 0) {
        UnLoad();
        return false;
    }
    CLock lock(m_dcLock);
    HDC screen = ::GetDC(nullptr);
    // Both contexts use the screen's format: m_memDC holds the composed image, and m_previousDC
    // holds the area saved for frames with disposal 3.
    m_memDC = ::CreateCompatibleDC(screen);
    m_bitmap = ::CreateCompatibleBitmap(screen, width, height);
    m_previousDC = ::CreateCompatibleDC(screen);
    m_previousBitmap = ::CreateCompatibleBitmap(screen, width, height);
    ::ReleaseDC(nullptr, screen);
    if (!m_memDC || !m_bitmap || !m_previousDC || !m_previousBitmap) {
        ReleaseDC();
        return false;
    }
    m_oldBitmap = ::SelectObject(m_memDC, m_bitmap);
    m_oldPreviousBitmap = ::SelectObject(m_previousDC, m_previousBitmap);
    RECT all{0, 0, width, height};
    HBRUSH brush = ::CreateSolidBrush(m_background);
    ::FillRect(m_memDC, &all, brush);
    ::DeleteObject(brush);
    return true;
}

void CPictureEx::ReleaseDC() {
    if (m_memDC) {
        // Each bitmap is selected out before its context is deleted, and all members are nulled so
        // that a repeated call deletes nothing.
        if (m_oldBitmap) ::SelectObject(m_memDC, m_oldBitmap);
        ::DeleteDC(m_memDC);
    }
    if (m_bitmap) ::DeleteObject(m_bitmap);
    if (m_previousDC) {
        if (m_oldPreviousBitmap) ::SelectObject(m_previousDC, m_oldPreviousBitmap);
        ::DeleteDC(m_previousDC);
    }
    if (m_previousBitmap) ::DeleteObject(m_previousBitmap);
    m_memDC = m_previousDC = nullptr;
    m_bitmap = m_previousBitmap = nullptr;
    m_oldBitmap = m_oldPreviousBitmap = nullptr;
}

void CPictureEx::UnLoad() {
    // Stopping first keeps the frame thread from touching the frames and contexts released below.
    Stop();
    {
        CLock lock(m_dcLock);
        ReleaseDC();
    }
    if (m_picture) m_picture->Release();
    m_picture = nullptr;
    for (FrameInfo& f : m_frames)
        if (f.picture) f.picture->Release();
    m_frames.clear();
    m_size = {};
    m_background = RGB(255, 255, 255);
    m_isGif = false;
}

void CPictureEx::Render(IPicture* picture, HDC dc, int x, int y, int w, int h) {
    if (!picture || !dc) return;
    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    picture->get_Width(&hmWidth);
    picture->get_Height(&hmHeight);
    // The source starts at the bottom with a negative height, the usual way to pass IPicture's
    // HIMETRIC extent so the picture comes out upright, scaled to w x h.
    picture->Render(dc, x, y, w, h, 0, hmHeight, hmWidth, -hmHeight, nullptr);
}

void CPictureEx::Repaint() {
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

bool CPictureEx::Draw() {
    if (!m_memDC) return false;
    if (m_frames.size() > 1) {
        // Calling Draw again while the animation runs changes nothing and returns true.
        if (m_thread) return true;
        m_stop = false;
        ::ResetEvent(m_stopEvent);
        DWORD id = 0;
        // The thread is created suspended, so m_thread already holds its handle before the thread
        // runs.
        m_thread = ::CreateThread(nullptr, 0, &CPictureEx::ThreadProc, this, CREATE_SUSPENDED, &id);
        if (!m_thread) return false;
        ::ResumeThread(m_thread);
        return true;
    }
    {
        CLock lock(m_dcLock);
        Render(m_picture, m_memDC, 0, 0, m_size.cx, m_size.cy);
    }
    Repaint();
    return true;
}

DWORD WINAPI CPictureEx::ThreadProc(LPVOID self) {
    static_cast<CPictureEx*>(self)->Animate();
    return 0;
}

void CPictureEx::ShowFrame(size_t index) {
    if (index >= m_frames.size()) return;
    const FrameInfo& f = m_frames[index];
    {
        CLock lock(m_dcLock);
        if (!m_memDC) return;
        // The area is saved before the frame covers it, so DisposeFrame can put it back.
        if (f.disposal == 3)
            ::BitBlt(m_previousDC, f.left, f.top, f.width, f.height, m_memDC, f.left, f.top, SRCCOPY);
        Render(f.picture, m_memDC, f.left, f.top, f.width, f.height);
    }
    Repaint();
}

void CPictureEx::DisposeFrame(size_t index) {
    if (index >= m_frames.size()) return;
    const FrameInfo& f = m_frames[index];
    CLock lock(m_dcLock);
    if (!m_memDC) return;
    // Disposal 2 fills the frame's rectangle with the background and 3 restores the saved area; 0
    // and 1 leave the frame in place for the next one to draw over.
    if (f.disposal == 2) {
        RECT area{f.left, f.top, f.left + f.width, f.top + f.height};
        HBRUSH brush = ::CreateSolidBrush(m_background);
        ::FillRect(m_memDC, &area, brush);
        ::DeleteObject(brush);
    } else if (f.disposal == 3) {
        ::BitBlt(m_memDC, f.left, f.top, f.width, f.height, m_previousDC, f.left, f.top, SRCCOPY);
    }
}

void CPictureEx::Animate() {
    while (!m_stop) {
        for (size_t i = 0; i < m_frames.size() && !m_stop; ++i) {
            ShowFrame(i);
            ::WaitForSingleObject(m_stopEvent, controls::gif::FrameDelayMs(m_frames[i].delay));
            // After a stop the frame is not disposed, so the last frame shown stays in the memory
            // context.
            if (m_stop) break;
            DisposeFrame(i);
        }
    }
}

void CPictureEx::Stop() {
    if (!m_thread) return;
    // The flag ends both loops, and the event cuts the current wait short; both are reset
    // afterwards so a later Draw can start again.
    m_stop = true;
    ::SetEvent(m_stopEvent);
    ::WaitForSingleObject(m_thread, kStopWaitMs);
    ::CloseHandle(m_thread);
    m_thread = nullptr;
    ::ResetEvent(m_stopEvent);
    m_stop = false;
}

void CPictureEx::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    {
        CLock lock(m_dcLock);
        // Only the picture's size is copied from the top left, under the lock so the copy never
        // catches a frame partway through rendering.
        if (m_memDC) ::BitBlt(dc, 0, 0, m_size.cx, m_size.cy, m_memDC, 0, 0, SRCCOPY);
    }
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CPictureEx::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_DESTROY:
        // The thread repaints through m_hWnd, so it is stopped before the window goes away.
        Stop();
        break;
    default:
        break;
    }
    return CWnd::WindowProc(msg, wp, lp);
}
