/*
 * Shared pieces for the wizard's borderless windows: a drag-band hit test, transparent static text
 * and font creation.
 */
#include "wizard/skin.h"

#include <windowsx.h>

bool InDragBand(HWND hwnd, LPARAM screenPoint) {
    // GET_X_LPARAM and GET_Y_LPARAM keep the sign, so points on monitors left of or above the
    // primary stay right.
    POINT pt{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
    ::ScreenToClient(hwnd, &pt);
    return pt.y >= 0 && pt.y < kDragBandHeight;
}

LRESULT TransparentStatic(HDC dc, COLORREF color) {
    ::SetTextColor(dc, color);
    ::SetBkMode(dc, TRANSPARENT);
    // The null brush leaves the window's own picture visible behind the text.
    return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
}

HFONT CreateUiFont(int height, int weight, const wchar_t* face) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    return ::CreateFontIndirectW(&lf);
}
