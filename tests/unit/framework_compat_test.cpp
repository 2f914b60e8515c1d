// What the programs use in place of functions Windows XP lacks: the 64-bit tick count every
// program links in place of the system's import, the cancelling of another thread's I/O and
// the ordinal comparison without regard to case.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "framework/compat.h"
#include "framework/runtime/tick_count64.h"

// The program's import pointer of GetTickCount64, under the name the runtime's calls use.
#if defined(__i386__)
extern "C" ULONGLONG(WINAPI* const tessaro_test_tick_import)() __asm__("__imp__GetTickCount64@0");
#else
extern "C" ULONGLONG(WINAPI* const tessaro_test_tick_import)() __asm__("__imp_GetTickCount64");
#endif

namespace {

constexpr ULONGLONG State(ULONGLONG wraps, DWORD last) { return (wraps << 32) | last; }

TEST(TickCount64, ExtendsThe32BitCountAcrossItsWraps) {
    const struct {
        const char* what;
        ULONGLONG state;
        DWORD now;
        ULONGLONG expected;
    } cases[] = {
        {"the first reading", 0, 5, 5},
        {"later, no wrap", State(0, 100), 200, 200},
        {"the same reading again", State(2, 50), 50, State(2, 50)},
        {"just before the wrap", State(0, 0xFFFFFF00u), 0xFFFFFFFFu, 0xFFFFFFFFull},
        {"across the wrap", State(0, 0xFFFFFF00u), 0x10, State(1, 0x10)},
        {"onto zero", State(3, 0xFFFFFFFFu), 0, State(4, 0)},
        {"later wraps keep counting", State(7, 0x80000000u), 0x7FFFFFFFu, State(8, 0x7FFFFFFFu)},
    };
    for (const auto& c : cases) EXPECT_EQ(tessaro::NextTickState(c.state, c.now), c.expected) << c.what;

    // Readings over 100 days (two wraps): the extension grows exactly by each 32-bit difference.
    tessaro::TickState state = 0;
    ULONGLONG previous = 0;
    DWORD last = 0;
    for (ULONGLONG t = 0; t <= 100ull * 24 * 3600 * 1000; t += 7ull * 3600 * 1000 + 12345) {
        const DWORD reading = static_cast<DWORD>(t);
        state = tessaro::NextTickState(state, reading);
        EXPECT_EQ(state, t);
        EXPECT_EQ(state - previous, static_cast<DWORD>(reading - last));
        previous = state;
        last = reading;
    }
}

TEST(TickCount64, EveryProgramUsesItsOwnStandInOrderedWithTheSystemsCount) {
    // The link gave the import pointer our function: no program imports the system's.
    EXPECT_EQ(reinterpret_cast<void*>(tessaro_test_tick_import), reinterpret_cast<void*>(&tessaro::TickCount64));

    // Where kernel32 has GetTickCount64 (as here) the stand-in gives its count.
    using TickFunction = ULONGLONG(WINAPI*)();
    auto system = reinterpret_cast<TickFunction>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetTickCount64")));
    ASSERT_NE(system, nullptr) << "this system's kernel32 has no GetTickCount64";
    const ULONGLONG before = system();
    const ULONGLONG ours = tessaro_test_tick_import();
    const ULONGLONG after = system();
    EXPECT_LE(before, ours);
    EXPECT_LE(ours, after);

    // The extension used where it has not: its low half is the 32-bit count of that moment.
    const DWORD low = ::GetTickCount();
    const ULONGLONG extended = tessaro::ExtendedTickCount();
    const DWORD high = ::GetTickCount();
    EXPECT_LE(static_cast<DWORD>(static_cast<DWORD>(extended) - low), static_cast<DWORD>(high - low));
    EXPECT_LE(extended, tessaro::ExtendedTickCount()) << "it never goes back";
}

TEST(Compat, EqualIgnoringCaseComparesCharacterByCharacter) {
    const struct {
        const wchar_t* a;
        size_t aLength;  // of a, or SIZE_MAX for all of it
        const wchar_t* b;
        bool expected;
    } cases[] = {
        {L"C:\\Users\\Ann\\Documents", SIZE_MAX, L"c:\\users\\ANN\\documents", true},
        {L"C:\\Users\\Ann", SIZE_MAX, L"C:\\Users\\Anna", false},
        {L"C:\\Users\\Ann\\Documents", 12, L"c:\\USERS\\ann", true},  // a leading part only
        {L"\u00C4rger \u00D6l \u00DCbel", SIZE_MAX, L"\u00E4RGER \u00F6L \u00FCBEL", true},
        {L"\u0416\u0443\u0440\u043D\u0430\u043B", SIZE_MAX, L"\u0436\u0423\u0420\u041D\u0410\u041B", true},
        {L"stra\u00DFe", SIZE_MAX, L"STRASSE", false},  // no language rules: one unit each
        {L"file1", SIZE_MAX, L"file2", false},
        {L"", SIZE_MAX, L"", true},
        {L"", SIZE_MAX, L"a", false},
    };
    for (const auto& c : cases) {
        const std::wstring a(c.a), b(c.b);
        const size_t aLength = c.aLength == SIZE_MAX ? a.size() : c.aLength;
        EXPECT_EQ(fw::EqualIgnoringCase(a.c_str(), aLength, b.c_str(), b.size()), c.expected)
            << std::string(b.begin(), b.end());
    }
}

// A read that waits on an empty pipe, started by another thread.
struct PendingRead {
    HANDLE pipe = nullptr;
    HANDLE started = nullptr;
    OVERLAPPED ov{};
    DWORD error = 0;
};

DWORD WINAPI ReadUntilCalledOff(void* param) {
    auto* read = static_cast<PendingRead*>(param);
    char byte;
    DWORD got = 0;
    if (::ReadFile(read->pipe, &byte, 1, &got, &read->ov)) return 0;
    read->error = ::GetLastError();
    ::SetEvent(read->started);
    if (read->error != ERROR_IO_PENDING) return 0;
    read->error = ::GetOverlappedResult(read->pipe, &read->ov, &got, TRUE) ? 0 : ::GetLastError();
    return 0;
}

TEST(Compat, AnotherThreadsIoIsCalledOff) {
    const std::wstring name = L"\\\\.\\pipe\\tessaro-cancel-" + std::to_wstring(::GetCurrentProcessId());
    HANDLE server = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, 0, 1, 64, 64, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    HANDLE client = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    PendingRead read;
    read.pipe = server;
    read.started = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    read.ov.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = ::CreateThread(nullptr, 0, ReadUntilCalledOff, &read, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ::WaitForSingleObject(read.started, INFINITE);
    ASSERT_EQ(read.error, static_cast<DWORD>(ERROR_IO_PENDING)) << "the read did not wait";

    EXPECT_TRUE(fw::CancelIoOfAnyThread(server, &read.ov)) << "this system has CancelIoEx";
    // A hang guard, not a measure: a read that was not called off would wait for ever.
    const bool ended = ::WaitForSingleObject(thread, 60000) == WAIT_OBJECT_0;
    if (!ended) {
        DWORD written = 0;
        ::WriteFile(client, "x", 1, &written, nullptr);  // lets the thread end
        ::WaitForSingleObject(thread, INFINITE);
    }
    EXPECT_TRUE(ended) << "the other thread's read was not called off";
    EXPECT_EQ(read.error, static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    for (HANDLE h : {thread, read.started, read.ov.hEvent, client, server}) ::CloseHandle(h);
}

}  // namespace
