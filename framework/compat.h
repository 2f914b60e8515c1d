// What later Windows offer and Windows XP lacks: each call here uses the later function where the
// system has it (looked up at run time) and does without it, or what XP has instead, elsewhere.
#pragma once
#include <windows.h>

#include <cstddef>

namespace fw {

// Calls off the I/O under way on a handle, whichever thread started it. Needs CancelIoEx
// (Vista and later); false where the system lacks it, and the thread that started the I/O must
// call it off itself (CancelIo), as on XP.
bool CancelIoOfAnyThread(HANDLE handle, OVERLAPPED* overlapped);

// Whether two texts are equal, letter case aside, character by character (no language rules):
// what CompareStringOrdinal with ignoreCase does, on every Windows.
bool EqualIgnoringCase(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength);

}  // namespace fw
