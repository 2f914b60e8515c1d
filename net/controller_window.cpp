#include "net/controller_window.h"

#include <string>


bool CreateHiddenChild(fw::CWnd& window, HWND parent, UINT id) {
    RECT empty{0, 0, 0, 0};
    return window.CreateEx(0, L"", WS_CHILD, empty, parent, id);
}

void ShutdownAndDrain(SOCKET socket) {
    if (socket == INVALID_SOCKET) return;
    ::shutdown(socket, SD_SEND);
    u_long pending = 0;
    char drain[4096];
    while (::ioctlsocket(socket, FIONREAD, &pending) == 0 && pending > 0)
        if (::recv(socket, drain, sizeof(drain), 0) <= 0) break;
}
