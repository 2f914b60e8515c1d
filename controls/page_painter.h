// The buffered painting of the wizard's windows: each window lists its PNG pictures with
// their rectangles, and the painter draws them off-screen over what lies behind the window
// and copies the result in one step. Background erasing is suppressed.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "controls/gdiplus_bitmap.h"

namespace controls {

// Asks the parent of a child window to draw its client area into dc, shifted so that the
// child's top-left is dc's origin (WM_PRINTCLIENT). True when the parent drew.
bool DrawParentBackground(HWND child, HDC dc);

class CPagePainter {
public:
    // Adds a PNG resource drawn at (x, y), in w x h or its own size when w or h is 0, in the
    // order added. Returns its index. A missing resource draws nothing.
    int AddImage(UINT pngId, int x, int y, int w = 0, int h = 0, bool visible = true);
    void SetVisible(int index, bool visible);
    bool IsVisible(int index) const;
    void Move(int index, int x, int y, int w = 0, int h = 0);
    // Whether the image at index was found.
    bool IsLoaded(int index) const;
    // Called after the pictures, for what a window draws itself (texts, account pictures...).
    void SetExtraPainter(std::function<void(HDC)> painter) { m_extra = std::move(painter); }

    // Handles WM_PAINT, WM_ERASEBKGND and WM_PRINTCLIENT of hwnd; true when handled.
    bool HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    // The WM_PAINT of hwnd: background, pictures and extra drawing, composed off-screen.
    void Paint(HWND hwnd);
    // Draws what lies behind the window, the pictures and the extra drawing into dc
    // (client coordinates of hwnd).
    void Compose(HWND hwnd, HDC dc, const RECT& client) const;

private:
    struct Entry {
        std::unique_ptr<CGdiPlusBitmapResource> image;
        int x = 0, y = 0, w = 0, h = 0;
        bool visible = true;
    };
    std::vector<Entry> m_images;
    std::function<void(HDC)> m_extra;
};

}  // namespace controls
