// The install package on another PC: the package the build assembles beside the program is
// copied as the Install button copies it, into a fresh folder of a PC that has never had the
// program, and the copied wizard starts there and runs from its own folder.
#include <gtest/gtest.h>

#include <algorithm>

#include "driver.h"
#include "engine_e2e_support.h"
#include "wizard/install_package.h"

namespace {

using namespace e2e;

// The built program folder, reached through drive B: of this PC.
std::wstring BuiltProgram() {
    wchar_t dist[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"TESSARO_DIST", dist, MAX_PATH);
    return std::wstring(dist) + L"\\Tessaro.exe";
}

TEST(InstallPackage, CopiedPackageStartsOnAnotherPc) {
    const std::wstring program = BuiltProgram();
    ASSERT_TRUE(Exists(program)) << "no built program at " << std::string(program.begin(), program.end());
    const std::wstring fresh = L"C:\\Fresh-" + std::to_wstring(::GetCurrentProcessId());
    DeleteTree(fresh);
    ASSERT_TRUE(::CreateDirectoryW(fresh.c_str(), nullptr));

    // The copy the Install button makes once the user has chosen the fresh folder.
    std::wstring error;
    ASSERT_TRUE(CopyInstallPackageTo(InstallPackageSource(program), fresh, error))
        << std::string(error.begin(), error.end());

    // A ready-to-run program folder: the wizard, its texts and help, the rules template and
    // both tool folders; no package inside the package and nothing a run leaves behind.
    const std::wstring copied = fresh + L"\\Tessaro";
    std::vector<std::wstring> files;
    ListFiles(copied, L"", files);
    std::sort(files.begin(), files.end());
    for (const wchar_t* needed : {L"Tessaro.exe", L"MigCustom.xml", L"Lang\\LangENG.ini", L"Help\\help_eng.chm",
                                  L"x86\\scanstate.exe", L"x86\\loadstate.exe", L"x86\\migapp.xml", L"x86\\config.xml",
                                  L"x86\\MigCustom.xml", L"x64\\scanstate.exe", L"x64\\loadstate.exe",
                                  L"x64\\migapp.xml", L"x64\\config.xml", L"x64\\MigCustom.xml"})
        EXPECT_TRUE(std::find(files.begin(), files.end(), needed) != files.end())
            << "the package lacks " << std::string(needed, needed + wcslen(needed));
    for (const std::wstring& file : files) {
        EXPECT_NE(file.compare(0, 8, L"Tessaro\\"), 0) << "a package inside the package";
        for (const wchar_t* runData : {L"PCInfo.txt", L"JXQ_LOG.txt", L"Applist.ini", L"progress.txt", L"list.txt"})
            EXPECT_NE(::lstrcmpiW(file.c_str(), runData), 0) << "run data in the package";
        EXPECT_NE(file.compare(0, 5, L"USMT\\"), 0) << "a store in the package";
    }

    // The copied wizard starts on this PC and works in its own folder.
    gui::Process wizard = gui::Process::Start(copied + L"\\Tessaro.exe");
    ASSERT_TRUE(wizard.valid());
    HWND window = gui::WaitWindow(wizard.id(), L"Velkor Tessaro", 60000);
    EXPECT_NE(window, nullptr) << "the copied wizard shows no window";
    if (window) {
        EXPECT_NE(gui::FindControl(window, 103), nullptr) << "the intro page is missing";
        gui::Screenshot(L"install-package-copy-started");
    }
    EXPECT_EQ(gui::ProfileValue(copied + L"\\PCInfo.txt", L"OS", L"OSARCI"), L"8")
        << "the copied wizard did not describe this PC in its own folder";
    wizard.Kill();
    wizard.WaitExit(10000);
    DeleteTree(fresh);
}

}  // namespace
