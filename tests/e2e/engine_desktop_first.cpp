// Under Wine the first program of a session that needs the desktop starts the desktop
// process as its own child; were that a tool, RunCommand would wait for that child like for
// a helper of the tool (up to 42 s). The test program claims the desktop first.
#include <windows.h>

namespace {
const bool kDesktopReady = ::GetDesktopWindow() != nullptr;
}
