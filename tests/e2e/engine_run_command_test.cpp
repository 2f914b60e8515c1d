// The process runner returns only after the started program and the first process it
// started have ended.
#include <gtest/gtest.h>

#include "engine_e2e_support.h"

namespace {

using namespace e2e;

TEST(RunCommand, WaitsForTheProgramsChild) {
    TempDir dir;
    const std::wstring marker = dir / L"child finished.txt";
    const std::wstring probe = GetAppDir() + L"\\idle_probe.exe";
    ASSERT_TRUE(Exists(probe));
    // The program ends at once; its child writes the marker after a second and a half.
    EXPECT_EQ(RunCommand(L"\"" + probe + L"\" --child 1500 \"" + marker + L"\""), 0);
    EXPECT_TRUE(Exists(marker));
}

TEST(RunCommand, FindsTheProgramInTheCurrentFolder) {
    TempDir dir;
    ASSERT_TRUE(::CopyFileW((GetAppDir() + L"\\idle_probe.exe").c_str(), (dir / L"probe_here.exe").c_str(), FALSE));
    wchar_t previous[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    ::SetCurrentDirectoryW(dir.path().c_str());
    int result = RunCommand(L"probe_here 10 \"" + (dir / L"ran.txt") + L"\"");
    ::SetCurrentDirectoryW(previous);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Exists(dir / L"ran.txt"));
}

}  // namespace
