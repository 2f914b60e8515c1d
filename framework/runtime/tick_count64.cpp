// Linked as an object file into every program, ahead of the runtime libraries, so its import
// pointer for GetTickCount64 takes the place of kernel32's and no program imports the function.
#include "framework/runtime/tick_count64.h"

namespace tessaro {

namespace {

using TickFunction = ULONGLONG(WINAPI*)();

volatile LONGLONG g_extendedState = 0;

// The system's GetTickCount64, or null where kernel32 lacks it. Looked up once; a race only
// looks it up twice.
TickFunction SystemTickCount64() {
    static volatile LONG looked = 0;
    static TickFunction found = nullptr;
    if (::InterlockedCompareExchange(&looked, 0, 0) == 0) {
        HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
        found = kernel ? reinterpret_cast<TickFunction>(reinterpret_cast<void*>(::GetProcAddress(kernel, "GetTickCount64")))
                       : nullptr;
        ::InterlockedExchange(&looked, 1);
    }
    return found;
}

}  // namespace

ULONGLONG ExtendedTickCount() {
    for (;;) {
        // Read the state whole (a plain 64-bit read is two reads on 32-bit x86), then the count.
        LONGLONG seen = ::InterlockedCompareExchange64(&g_extendedState, 0, 0);
        TickState next = NextTickState(static_cast<TickState>(seen), ::GetTickCount());
        if (::InterlockedCompareExchange64(&g_extendedState, static_cast<LONGLONG>(next), seen) == seen) return next;
    }
}

ULONGLONG WINAPI TickCount64() {
    if (TickFunction system = SystemTickCount64()) return system();
    return ExtendedTickCount();
}

}  // namespace tessaro

// The import pointer itself, under the name the runtime's calls go through.
extern "C" {
#if defined(__i386__)
__attribute__((used)) ULONGLONG(WINAPI* tessaro_tick_count64_import)() __asm__("__imp__GetTickCount64@0") =
    tessaro::TickCount64;
#else
__attribute__((used)) ULONGLONG(WINAPI* tessaro_tick_count64_import)() __asm__("__imp_GetTickCount64") =
    tessaro::TickCount64;
#endif
}
