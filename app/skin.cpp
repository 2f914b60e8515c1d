/*
 * Helpers for the skinned window: a drag-band hit test and transparent static text.
 */
#include "app/skin.h"

#include <windowsx.h>

bool InDragBand(HWND hwnd, LPARAM screenPoint) {
    POINT pt{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
    ::ScreenToClient(hwnd, &pt);
    // Accepts rows 0 up to kDragBandHeight minus one, in client coordinates.
    return pt.y >= 0 && pt.y < kDragBandHeight;
}

LRESULT TransparentStatic(HDC dc, COLORREF color) {
    ::SetTextColor(dc, color);
    ::SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
}
