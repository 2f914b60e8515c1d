// Runs one command line as a hidden child process and waits for it (and for the first
// process it started) to end. Shared with the launcher, so it uses only Win32 and the
// C++ library.
#pragma once
#include <string>

// 0 when the process was started and has ended, -1 when it could not be started (after a
// message box). Blocking: call it from a worker thread when a window must stay responsive.
int RunCommand(const std::wstring& commandLine);
