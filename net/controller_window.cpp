#include "net/controller_window.h"

#include <string>

#include "framework/thread.h"
#include "services/services.h"

bool CreateHiddenChild(fw::CWnd& window, HWND parent, UINT id) {
    RECT empty{0, 0, 0, 0};
    return window.CreateEx(0, L"", WS_CHILD, empty, parent, id);
}

void EndWorker(HANDLE& thread) {
    if (!thread) return;
    DWORD code = 0;
    // Poll the exit code, as the framework's wait does, but say so when the poll itself fails.
    if (!::GetExitCodeThread(thread, &code)) {
        std::wstring text = L"GetExitCodeThread Error Code: " + std::to_wstring(::GetLastError());
        ::MessageBoxW(nullptr, text.c_str(), ProgramFileTitle().c_str(), MB_OK);
    } else {
        fw::WaitThreadExit(thread);
    }
    ::CloseHandle(thread);
    thread = nullptr;
}

void ShutdownAndDrain(SOCKET socket) {
    if (socket == INVALID_SOCKET) return;
    ::shutdown(socket, SD_SEND);
    u_long pending = 0;
    char drain[4096];
    while (::ioctlsocket(socket, FIONREAD, &pending) == 0 && pending > 0)
        if (::recv(socket, drain, sizeof(drain), 0) <= 0) break;
}
