// Runs one command line as a hidden child process and waits for it (and for the first
// process it started) to end. Shared with the launcher, so it uses only Win32 and the
// C++ library.
#pragma once
#include <string>

// 0 when the process was started and has ended, -1 when it could not be started (after a
// message box). Blocking: call it from a worker thread when a window must stay responsive.
// With a working folder, the new process starts in that folder and a program named without a
// folder on the command line is taken from there; the command line itself is passed as it is.
// Without one the process inherits the caller's current folder. The current folder of the
// calling process is never changed: it is shared by every thread.
int RunCommand(const std::wstring& commandLine, const std::wstring& workingFolder = std::wstring());

// The program a command line starts from a working folder: the first token (quoted or up to the
// first blank), with ".exe" added when it has no extension, below the folder. Empty when the
// token names a folder of its own, or the folder holds no such file (the usual search applies).
std::wstring ProgramInFolder(const std::wstring& commandLine, const std::wstring& workingFolder);
