// A tool run that is ended part-way (the wizard ends the tool when the run is abandoned): the
// capture leaves its partial store where the whole one would lie, the apply leaves whole
// files and the one it was writing, and neither leaves a temporary side file.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine_e2e_support.h"

namespace {

using namespace e2e;

constexpr uint64_t kBigFileSize = 160ull * 1024 * 1024;

// Starts a tool command line in the tool folder and ends the process as soon as the progress
// log reports some progress, before the end. False when the tool ended by itself first.
bool StartAndEndPartWay(const std::wstring& commandLine, const std::wstring& toolFolder,
                        const std::wstring& progressLog) {
    std::vector<wchar_t> command(commandLine.begin(), commandLine.end());
    command.push_back(L'\0');
    const std::wstring program = ProgramInFolder(commandLine, toolFolder);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, toolFolder.c_str(),
                          &startup, &process))
        return false;
    ::CloseHandle(process.hThread);
    bool endedByUs = false;
    for (int i = 0; i < 6000 && ::WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT; ++i) {
        const std::string log = ReadBytes(progressLog);
        if (log.find("totalPercentageCompleted, 2") != std::string::npos) {
            endedByUs = ::TerminateProcess(process.hProcess, 1) != FALSE;
            break;
        }
    }
    ::WaitForSingleObject(process.hProcess, 10000);
    ::CloseHandle(process.hProcess);
    return endedByUs;
}

std::vector<std::wstring> FilesBelow(const std::wstring& folder) {
    std::vector<std::wstring> files;
    ListFiles(folder, L"", files);
    std::sort(files.begin(), files.end());
    return files;
}

TEST(InterruptedRun, LeavesThePartialStoreOrWholeFilesAndNoSideFiles) {
    TestProgram tools;
    ASSERT_TRUE(tools.Ready()) << "build scanstate and loadstate first";
    TempDir work;
    const std::wstring source = work / L"selection", store = work / L"store";
    MakeFolders(source);
    ASSERT_TRUE(WriteBytes(source + L"\\a first.txt", "first"));
    ASSERT_TRUE(WriteNoiseFile(source + L"\\big.bin", kBigFileSize, 99));
    tools.BuildRules({}, {source});

    // Capture ended part-way: USMT.MIG itself is there, partial, and nothing beside it.
    BuildScanCommand(tools.driver, store, tools.path());
    ASSERT_TRUE(StartAndEndPartWay(tools.driver.commandLine, tools.tools(), tools.path() + L"\\progress.txt"))
        << "the capture ended before it could be interrupted";
    EXPECT_EQ(FilesBelow(store), std::vector<std::wstring>{L"USMT\\USMT.MIG"});
    const int64_t partial = static_cast<int64_t>(ReadBytes(StoreFile(store)).size());
    EXPECT_GT(partial, 0);
    EXPECT_LT(partial, static_cast<int64_t>(kBigFileSize));

    // A whole capture, then an apply ended part-way.
    ASSERT_EQ(tools.Scan(store), 0) << tools.ScanLog();
    const std::wstring aside = work / L"aside";
    ASSERT_TRUE(::MoveFileW(source.c_str(), aside.c_str()));
    BuildLoadCommand(tools.driver, store, L"", tools.path());
    ASSERT_TRUE(StartAndEndPartWay(tools.driver.commandLine, tools.tools(), tools.path() + L"\\progress_load.txt"))
        << "the apply ended before it could be interrupted";
    // The files arrive under their own names only: the first one whole, the big one in part.
    std::vector<std::wstring> arrived = FilesBelow(source);
    for (const std::wstring& file : arrived)
        EXPECT_TRUE(file == L"a first.txt" || file == L"big.bin") << "a side file stayed behind: " << file.c_str();
    EXPECT_EQ(ReadBytes(source + L"\\a first.txt"), "first");
    EXPECT_EQ(FilesBelow(tools.tools()).size(), 5u) << "the tool folder got a side file";
}

}  // namespace
