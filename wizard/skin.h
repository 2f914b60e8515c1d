// Small pieces of the wizard's skinned look that its windows share.
#pragma once
#include <windows.h>

// The top band of a borderless window acts as its caption, so the window can be dragged by it.
constexpr int kDragBandHeight = 32;
// Whether a hit-test point (screen coordinates, as WM_NCHITTEST gives it) lies in that band.
bool InDragBand(HWND hwnd, LPARAM screenPoint);

// Sets a static's text colour on a transparent background; the brush to answer
// WM_CTLCOLORSTATIC with.
LRESULT TransparentStatic(HDC dc, COLORREF color);

// A font of the wizard's look ("Segoe UI" unless told), ClearType quality; the caller owns it.
HFONT CreateUiFont(int height, int weight, const wchar_t* face = L"Segoe UI");
