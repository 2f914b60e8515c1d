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

TEST(RunCommand, StartsTheProgramInItsWorkingFolderWithoutChangingOurs) {
    TempDir dir, elsewhere;
    ASSERT_TRUE(::CopyFileW((GetAppDir() + L"\\idle_probe.exe").c_str(), (dir / L"probe_there.exe").c_str(), FALSE));
    wchar_t previous[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    // Our own current folder is another one (another thread may have set it at any time):
    // the program is still found in the working folder and runs there, so its relative
    // marker name lands in the working folder.
    ::SetCurrentDirectoryW(elsewhere.path().c_str());
    int result = RunCommand(L"probe_there 10 ran.txt", dir.path());
    wchar_t during[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, during);
    ::SetCurrentDirectoryW(previous);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Exists(dir / L"ran.txt"));
    EXPECT_FALSE(Exists(elsewhere / L"ran.txt"));
    EXPECT_EQ(::lstrcmpiW(during, elsewhere.path().c_str()), 0) << "the caller's current folder stays as it was";
}

TEST(RunCommand, ProgramOfACommandLineInAWorkingFolder) {
    TempDir dir;
    dir.Write(L"scanstate.exe", "x");
    dir.Write(L"tool.com", "x");
    const std::wstring scan = dir / L"scanstate.exe";
    const struct {
        const wchar_t* command;
        std::wstring folder;
        std::wstring program;
    } cases[] = {
        {L"scanstate  \"C:\\Prog\" /i:migapp.xml", dir.path(), scan},
        {L"\"scanstate\" /o", dir.path(), scan},
        {L"scanstate.exe /o", dir.path() + L"\\", scan},
        {L"tool.com", dir.path(), dir / L"tool.com"},
        {L"loadstate /o", dir.path(), L""},              // not in the folder: the usual search
        {L"C:\\x\\scanstate.exe /o", dir.path(), L""},  // a program with its own folder
        {L"scanstate /o", L"", L""},                   // no working folder
        {L"   ", dir.path(), L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgramInFolder(c.command, c.folder), c.program) << std::string(c.command, c.command + wcslen(c.command));
}

}  // namespace
