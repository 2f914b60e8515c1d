// Worker threads: started with a callable, waited for by polling their exit code.
#pragma once
#include <windows.h>
#include <functional>

namespace fw {

// Starts fn on a new thread; returns its handle (the caller closes it) or null.
HANDLE StartThread(std::function<DWORD()> fn);

// Waits until the thread's exit code is no longer STILL_ACTIVE, polling every pollMs.
// Sent messages are handled while waiting, so a worker blocked in SendMessage to this
// thread's windows can finish. Returns the thread's exit code.
DWORD WaitThreadExit(HANDLE thread, DWORD pollMs = 50);

}  // namespace fw
