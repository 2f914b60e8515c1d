#include "services/worker_thread.h"

#include <string>

#include "framework/thread.h"
#include "services/services.h"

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
