/*
 * Gives two calls the same behaviour on every Windows: CancelIoOfAnyThread looks up CancelIoEx in
 * kernel32 once, in a function-local static, and reports false where it is absent;
 * EqualIgnoringCase compares upper-cased copies of both texts.
 */
#include "framework/compat.h"

#include <string>

namespace fw {

bool CancelIoOfAnyThread(HANDLE handle, OVERLAPPED* overlapped) {
    using CancelIoExFunction = BOOL(WINAPI*)(HANDLE, LPOVERLAPPED);
    static const CancelIoExFunction cancelIoEx = [] {
        HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
        return kernel ? reinterpret_cast<CancelIoExFunction>(reinterpret_cast<void*>(::GetProcAddress(kernel, "CancelIoEx")))
                      : nullptr;
    }();
    // Without CancelIoEx nothing is cancelled and the caller gets false.
    return cancelIoEx && cancelIoEx(handle, overlapped);
}

bool EqualIgnoringCase(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength) {
    // Texts of different lengths are unequal, whatever their case.
    if (aLength != bLength) return false;
    // Two empty texts are equal without making any copies.
    if (aLength == 0) return true;
    // The system's upper-case table maps each UTF-16 unit on its own, as an ordinal comparison does.
    std::wstring upperA(a, aLength), upperB(b, bLength);
    ::CharUpperBuffW(upperA.data(), static_cast<DWORD>(aLength));
    ::CharUpperBuffW(upperB.data(), static_cast<DWORD>(bLength));
    return upperA == upperB;
}

}  // namespace fw
