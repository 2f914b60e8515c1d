/*
 * Starts and waits for worker threads: StartThread moves the callable to the heap and hands it
 * through _beginthreadex to ThreadEntry, which runs it and deletes it. WaitThreadExit polls the
 * exit code and lets sent messages through while it waits.
 */
#include "framework/thread.h"
#include <process.h>

namespace fw {

namespace {
unsigned __stdcall ThreadEntry(void* arg) {
    auto* fn = static_cast<std::function<DWORD()>*>(arg);
    DWORD code = (*fn)();
    // The worker owns the heap copy and frees it once the callable returns.
    delete fn;
    return code;
}
}  // namespace

HANDLE StartThread(std::function<DWORD()> fn) {
    auto* heapFn = new std::function<DWORD()>(std::move(fn));
    uintptr_t h = _beginthreadex(nullptr, 0, &ThreadEntry, heapFn, 0, nullptr);
    if (!h) {
        // The thread never started, so ThreadEntry will not free the copy.
        delete heapFn;
        return nullptr;
    }
    return reinterpret_cast<HANDLE>(h);
}

DWORD WaitThreadExit(HANDLE thread, DWORD pollMs) {
    DWORD code = 0;
    if (!thread) return code;
    for (;;) {
        // If the exit code cannot be read, the wait ends with the last value read, 0 at first.
        if (!::GetExitCodeThread(thread, &code)) return code;
        if (code != STILL_ACTIVE) return code;
        // Let messages sent to this thread's windows through; posted ones wait in the queue.
        ::MsgWaitForMultipleObjects(1, &thread, FALSE, pollMs, QS_SENDMESSAGE);
        // The wait ends early when the thread exits or a message is sent; otherwise it ends after
        // pollMs, and the loop checks the exit code again.
        MSG msg;
        ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

}  // namespace fw
