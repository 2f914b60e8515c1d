#include "net/controller_window.h"

bool CreateHiddenChild(fw::CWnd& window, HWND parent, UINT id) {
    RECT empty{0, 0, 0, 0};
    return window.CreateEx(0, L"", WS_CHILD, empty, parent, id);
}
