// Whether a page's texts fit their controls: a translation longer than the original must not
// be cut off.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "driver.h"

namespace gui {

// Texts of the visible static controls of a page that do not fit their control: the text
// laid out (word-wrapped) at the control's width must not be taller or wider than it.
inline std::vector<std::wstring> ClippedTexts(HWND page) {
    std::vector<std::wstring> clipped;
    for (HWND child = ::GetWindow(page, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[32] = {};
        ::GetClassNameW(child, cls, 32);
        if (_wcsicmp(cls, L"Static") != 0 || !::IsWindowVisible(child)) continue;
        LONG style = ::GetWindowLongW(child, GWL_STYLE);
        if ((style & SS_TYPEMASK) > SS_RIGHT) continue;  // pictures, frames, owner-drawn
        std::wstring text = gui::Text(child);
        if (text.empty()) continue;
        RECT client;
        ::GetClientRect(child, &client);
        HDC dc = ::GetDC(child);
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(child, WM_GETFONT, 0, 0)));
        RECT need = {0, 0, client.right, 0};
        ::DrawTextW(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        ::SelectObject(dc, old);
        ::ReleaseDC(child, dc);
        if (need.bottom > client.bottom || need.right > client.right) clipped.push_back(text);
    }
    return clipped;
}

}  // namespace gui
