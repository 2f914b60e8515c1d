/*
 * Loads pictures from module resources into GDI+ bitmaps through the flat API and draws them onto
 * device contexts. ResourceBytes finds and locks the resource. LoadFromMemory copies the bytes
 * into movable global memory and decodes them through a stream over it; that memory is kept until
 * Empty disposes the bitmap and frees it. GDI+ is started once per process, on the first load.
 */
#include "controls/gdiplus_bitmap.h"

#include <cstring>
#include <mutex>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace controls {

bool EnsureGdiPlus() {
    static std::once_flag once;
    static bool running = false;
    // call_once lets concurrent first callers start GDI+ only once. A failed start isn't retried,
    // so every later load fails.
    std::call_once(once, [] {
        GdiplusStartupInput input;
        ULONG_PTR token = 0;
        running = GdiplusStartup(&token, &input, nullptr) == Ok;
    });
    return running;
}

}  // namespace controls

void CGdiPlusBitmap::Empty() {
    if (m_pBitmap) GdipDisposeImage(m_pBitmap);
    m_pBitmap = nullptr;
}

UINT CGdiPlusBitmap::Width() const {
    UINT w = 0;
    if (m_pBitmap) GdipGetImageWidth(m_pBitmap, &w);
    return w;
}

UINT CGdiPlusBitmap::Height() const {
    UINT h = 0;
    if (m_pBitmap) GdipGetImageHeight(m_pBitmap, &h);
    return h;
}

bool CGdiPlusBitmap::Draw(GpGraphics* graphics, int x, int y, int w, int h) const {
    if (!m_pBitmap || !graphics) return false;
    // A width or height of zero or less means the picture's natural size.
    if (w <= 0 || h <= 0) {
        w = static_cast<int>(Width());
        h = static_cast<int>(Height());
    }
    return GdipDrawImageRectI(graphics, m_pBitmap, x, y, w, h) == Ok;
}

bool CGdiPlusBitmap::Draw(HDC dc, int x, int y, int w, int h) const {
    if (!m_pBitmap || !dc) return false;
    GpGraphics* graphics = nullptr;
    if (GdipCreateFromHDC(dc, &graphics) != Ok) return false;
    bool drawn = Draw(graphics, x, y, w, h);
    // The temporary Graphics is deleted whether or not the draw succeeded.
    GdipDeleteGraphics(graphics);
    return drawn;
}

void CGdiPlusBitmapResource::Empty() {
    // The bitmap is disposed before the buffer it was decoded from is freed.
    CGdiPlusBitmap::Empty();
    if (m_hBuffer) ::GlobalFree(m_hBuffer);
    m_hBuffer = nullptr;
}

const void* controls::ResourceBytes(const wchar_t* name, const wchar_t* type, HMODULE module, DWORD* size) {
    *size = 0;
    if (!module) module = ::GetModuleHandleW(nullptr);
    HRSRC res = ::FindResourceW(module, name, type);
    if (!res) return nullptr;
    HGLOBAL loaded = ::LoadResource(module, res);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    *size = data ? ::SizeofResource(module, res) : 0;
    // A zero-byte resource counts as missing. Locked resource data needs no freeing.
    return *size ? data : nullptr;
}

bool CGdiPlusBitmapResource::Load(UINT id, const wchar_t* type, HMODULE module) {
    return Load(MAKEINTRESOURCEW(id), type, module);
}

bool CGdiPlusBitmapResource::Load(const wchar_t* name, const wchar_t* type, HMODULE module) {
    // Emptied first, so any failure leaves the object empty.
    Empty();
    DWORD size = 0;
    const void* data = controls::ResourceBytes(name, type, module, &size);
    return data && LoadFromMemory(data, size);
}

bool CGdiPlusBitmapResource::LoadFromMemory(const void* data, size_t size) {
    Empty();
    if (!data || size == 0 || !controls::EnsureGdiPlus()) return false;
    m_hBuffer = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!m_hBuffer) return false;
    void* block = ::GlobalLock(m_hBuffer);
    if (!block) {
        Empty();
        return false;
    }
    std::memcpy(block, data, size);
    ::GlobalUnlock(m_hBuffer);

    IStream* stream = nullptr;
    // FALSE keeps the stream from freeing m_hBuffer on release; the buffer stays owned here and is
    // freed in Empty.
    if (FAILED(::CreateStreamOnHGlobal(m_hBuffer, FALSE, &stream))) {
        Empty();
        return false;
    }
    GpBitmap* bitmap = nullptr;
    GpStatus status = GdipCreateBitmapFromStream(stream, &bitmap);
    stream->Release();  // GDI+ keeps its own reference while it needs the data
    if (status != Ok || !bitmap) {
        // A partly created bitmap is disposed before failure is reported.
        if (bitmap) GdipDisposeImage(bitmap);
        Empty();
        return false;
    }
    m_pBitmap = bitmap;
    return true;
}
