// PNG pictures with alpha, loaded from the program's resources for drawing through GDI+.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

namespace controls {

// Starts GDI+ once for the process (it stays up until the process ends); true when running.
bool EnsureGdiPlus();

// The bytes of a resource of the module (null module: the program), or null when it is
// missing or empty; *size receives their count.
const void* ResourceBytes(const wchar_t* name, const wchar_t* type, HMODULE module, DWORD* size);

}  // namespace controls

// One GDI+ image; empty (null) when nothing is loaded.
class CGdiPlusBitmap {
public:
    CGdiPlusBitmap() = default;
    virtual ~CGdiPlusBitmap() { Empty(); }
    CGdiPlusBitmap(const CGdiPlusBitmap&) = delete;
    CGdiPlusBitmap& operator=(const CGdiPlusBitmap&) = delete;

    Gdiplus::GpBitmap* m_pBitmap = nullptr;

    virtual void Empty();
    bool IsEmpty() const { return m_pBitmap == nullptr; }
    Gdiplus::GpImage* Image() const { return m_pBitmap; }
    UINT Width() const;
    UINT Height() const;

    // Draws the image at a rectangle (its own size when w or h is 0); an empty image draws
    // nothing. Returns true when something was drawn.
    bool Draw(Gdiplus::GpGraphics* graphics, int x, int y, int w = 0, int h = 0) const;
    bool Draw(HDC dc, int x, int y, int w = 0, int h = 0) const;
};

// An image read from a resource (type "PNG" unless told), through a stream on a movable
// global block that lives as long as the image.
class CGdiPlusBitmapResource : public CGdiPlusBitmap {
public:
    CGdiPlusBitmapResource() = default;
    ~CGdiPlusBitmapResource() override { Empty(); }

    void Empty() override;
    bool Load(UINT id, const wchar_t* type = L"PNG", HMODULE module = nullptr);
    bool Load(const wchar_t* name, const wchar_t* type = L"PNG", HMODULE module = nullptr);
    // The same from bytes in memory (a PNG, or any format GDI+ reads).
    bool LoadFromMemory(const void* data, size_t size);

protected:
    HGLOBAL m_hBuffer = nullptr;
};
