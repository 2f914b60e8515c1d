// The 64-bit tick count every program of ours uses, on each Windows it runs on.
//
// Windows XP and Server 2003 have no GetTickCount64, and their loader refuses a program that
// imports it. The thread runtime linked into every program calls it, so each program carries its
// own definition of that one import: the system's GetTickCount64 where kernel32 has it, and
// elsewhere GetTickCount extended to 64 bits across its wraps (every 49.7 days).
#pragma once

#include <windows.h>

namespace tessaro {

// The whole state of the extension: the number of wraps seen (high half) and the last 32-bit
// count seen (low half). It starts at zero.
using TickState = ULONGLONG;

// The state after a reading of the 32-bit count: a reading below the last one means the count
// wrapped once since then (the extension must be read at least once in every 49.7 days). The
// 64-bit count is the new state itself.
constexpr TickState NextTickState(TickState state, DWORD now) {
    ULONGLONG wraps = state >> 32;
    DWORD last = static_cast<DWORD>(state);
    if (now < last) ++wraps;
    return (wraps << 32) | now;
}

// GetTickCount extended to 64 bits, safe from any thread (what the programs use where kernel32
// has no GetTickCount64).
ULONGLONG ExtendedTickCount();

// What the programs' GetTickCount64 import resolves to.
ULONGLONG WINAPI TickCount64();

}  // namespace tessaro
