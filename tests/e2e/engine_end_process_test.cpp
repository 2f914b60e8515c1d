// Ending a tool process by its image name: only the first process of exactly that name.
#include <gtest/gtest.h>

#include "engine_e2e_support.h"

#include <tlhelp32.h>

namespace {

using namespace e2e;

// Launches the program with its path quoted as the whole command line and closes the thread handle
// at once. It returns the process handle, which the caller must close, or nullptr when the start
// fails.
HANDLE Start(const std::wstring& exe) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + exe + L"\"";
    if (!::CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return nullptr;
    ::CloseHandle(process.hThread);
    return process.hProcess;
}

// A zero-timeout wait reports WAIT_TIMEOUT only while the process is still alive. A process that
// has ended, or a failed wait, counts as not running.
bool Running(HANDLE process) { return ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

// Process ids with exactly this image name, in the order a process snapshot lists them.
std::vector<DWORD> IdsNamed(const std::wstring& name) {
    std::vector<DWORD> ids;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    // The std::wstring comparison is exact and case-sensitive, so the other-case copy never
    // matches here. If the snapshot cannot be taken, Process32FirstW fails and the list comes back
    // empty.
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
        if (name == entry.szExeFile) ids.push_back(entry.th32ProcessID);
    ::CloseHandle(snapshot);
    return ids;
}

TEST(EndProcessByName, EndsOnlyTheFirstExactMatch) {
    TempDir dir;
    const std::wstring probe = GetAppDir() + L"\\idle_probe.exe";
    ASSERT_TRUE(Exists(probe));
    // A name of our own, so no other test's tool run can be hit.
    const std::wstring name = L"tessaro-probe-" + std::to_wstring(::GetCurrentProcessId()) + L".exe";
    // This name differs from name only in letter case; it checks that the ending matches case
    // exactly.
    const std::wstring otherCase = L"Tessaro-Probe-" + std::to_wstring(::GetCurrentProcessId()) + L".exe";
    MakeFolders(dir / L"one");
    MakeFolders(dir / L"two");
    // szExeFile holds the image name without its folder, so the two copies in separate folders
    // share one name.
    ASSERT_TRUE(::CopyFileW(probe.c_str(), (dir / (L"one\\" + name)).c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW(probe.c_str(), (dir / (L"two\\" + name)).c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW(probe.c_str(), (dir / otherCase).c_str(), FALSE));

    HANDLE processes[3] = {Start(dir / (L"one\\" + name)), Start(dir / (L"two\\" + name)), Start(dir / otherCase)};
    for (HANDLE p : processes) ASSERT_NE(p, nullptr);
    std::vector<DWORD> named = IdsNamed(name);
    ASSERT_EQ(named.size(), 2u);
    ASSERT_EQ(IdsNamed(otherCase).size(), 1u);

    EXPECT_EQ(EndProcessByName(name), 0);
    int ended = 0;
    for (int i = 0; i < 2; ++i) {
        bool running = Running(processes[i]);
        if (!running) {
            ++ended;
            // Only the process listed first in the snapshot taken before the call may be ended.
            EXPECT_EQ(::GetProcessId(processes[i]), named[0]) << "not the first one listed was ended";
            DWORD code = 0;
            ::GetExitCodeProcess(processes[i], &code);
            EXPECT_NE(code, static_cast<DWORD>(STILL_ACTIVE));
        }
    }
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(Running(processes[2])) << "a name in other letter case was matched";

    // Processes that have already ended just fail the terminate; each wait is capped at five
    // seconds before its handle is closed.
    for (HANDLE p : processes) {
        ::TerminateProcess(p, 0);
        ::WaitForSingleObject(p, 5000);
        ::CloseHandle(p);
    }
}

}  // namespace
