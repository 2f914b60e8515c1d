// The selection counting: the figures of one count, the per-drive sums, the stop-and-restart
// handshake with the page, and folders that are odd or go away.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pages/choose/selection_count.h"
#include "temp_dir.h"

namespace {

// A count that records what it tells the wizard, in order.
class RecordingCount : public CSelectionCount {
public:
    std::vector<std::string> events;
    std::mutex lock;
    // Called once when the passes start (the test plays the page asking to stop there).
    std::function<void()> atPassesStart;
    // Called once as a count finishes, before it is recorded (the page changing the lists).
    std::function<void()> atFinish;
    std::vector<uint32_t> finishedGenerations;
    std::vector<DWORD> measuringThreads;

    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> guard(lock);
        return events;
    }

protected:
    void OnCountStarting() override { Record("start"); }
    void OnPassesStarting() override {
        if (atPassesStart) {
            auto once = std::move(atPassesStart);
            atPassesStart = nullptr;
            once();
        }
    }
    void OnCountFinished(uint32_t generation) override {
        if (atFinish) {
            auto once = std::move(atFinish);
            atFinish = nullptr;
            once();
        }
        std::lock_guard<std::mutex> guard(lock);
        finishedGenerations.push_back(generation);
        events.push_back(IsCurrentCount(generation) ? "finish" : "stale finish");
    }
    void OnFolderMeasured(const std::wstring& folder, int64_t bytes) override {
        std::lock_guard<std::mutex> guard(lock);
        measuringThreads.push_back(::GetCurrentThreadId());
        events.push_back("measured " + std::string(folder.end() - 1, folder.end()) + " " + std::to_string(bytes));
    }

private:
    void Record(const char* event) {
        std::lock_guard<std::mutex> guard(lock);
        events.push_back(event);
    }
};

// The worker of a count, ended with the test.
class WorkerThread {
public:
    explicit WorkerThread(CSelectionCount& count) : count_(count), thread_([&count] { count.CountWorker(); }) {}
    ~WorkerThread() {
        count_.QuitWorker();
        thread_.join();
    }

private:
    CSelectionCount& count_;
    std::thread thread_;
};

bool WaitFor(const std::function<bool()>& condition, int ms = 20000) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (condition()) return true;
        ::Sleep(10);
    }
    return condition();
}

void MakeFile(const std::wstring& path, size_t bytes) {
    HANDLE h = ::CreateFileW(LongPathForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << "cannot create a file of the fixture";
    std::string data(bytes, 'x');
    DWORD written = 0;
    ::WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    ::CloseHandle(h);
}

// Removes a folder with everything in it, at any depth (the shell's delete stops at the
// classic path limit).
bool RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE h = ::FindFirstFileW(LongPathForm(folder + L"\\*").c_str(), &data);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring path = folder + L"\\" + name;
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                RemoveTree(path);
            else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                ::RemoveDirectoryW(LongPathForm(path).c_str());
            else
                ::DeleteFileW(LongPathForm(path).c_str());
        } while (::FindNextFileW(h, &data));
        ::FindClose(h);
    }
    return ::RemoveDirectoryW(LongPathForm(folder).c_str()) != 0;
}

std::wstring DriveOf(const std::wstring& path) { return path.substr(0, 3); }

st_Drive Drive(const std::wstring& root) {
    st_Drive drive;
    drive.displayName = L"Local Disk (" + root.substr(0, 2) + L")";
    drive.rootPath = root;
    return drive;
}

// A small tree: 3 files (10, 20, 5 bytes), one subfolder.
void MakeSmallTree(const TempDir& dir) {
    MakeFile(dir / L"a.txt", 10);
    MakeFile(dir / L"b.txt", 20);
    ::CreateDirectoryW((dir / L"sub").c_str(), nullptr);
    MakeFile(dir / L"sub\\c.txt", 5);
}

}  // namespace

TEST(SelectionCount, OneEmptyFolderWithTwoAccounts) {
    TempDir dir;
    CSelectionCount count;
    count.accounts.resize(2);
    count.drives = {Drive(DriveOf(dir.path()))};
    count.selectedFolders = {dir.path()};
    count.countState = kCountRequested;
    ASSERT_TRUE(count.RunCount());
    EXPECT_EQ(count.folderCount.load(), 1);
    EXPECT_EQ(count.fileCount.load(), 0);
    EXPECT_EQ(count.totalBytes.load(), 304087040);
    EXPECT_EQ(count.drives[0].selectedBytes, 0);
    EXPECT_EQ(count.countState.load(), kCountIdle);
    EXPECT_EQ(count.firstPassDone.load(), 1);
    EXPECT_EQ(count.secondPassDone.load(), 1);
}

TEST(SelectionCount, FoldersFilesAndDrives) {
    TempDir dir;
    MakeSmallTree(dir);
    const std::wstring root = DriveOf(dir.path());
    std::wstring otherCase = dir.path();
    otherCase[0] = static_cast<wchar_t>(::towlower(otherCase[0]) == otherCase[0] ? ::towupper(otherCase[0])
                                                                                  : ::towlower(otherCase[0]));
    struct Case {
        const char* what;
        std::vector<std::wstring> folders, files;
        int64_t folderCount, fileCount, bytes, driveBytes;
    } cases[] = {
        {"a folder with a subfolder", {dir.path()}, {}, 2, 3, 35, 35},
        {"a folder listed twice counts twice", {dir.path(), dir.path()}, {}, 4, 6, 70, 70},
        {"a drive letter in another case is not that drive", {otherCase}, {}, 1, 0, 0, 0},
        {"a path on no drive counts as one folder", {L"\\\\server\\share\\x"}, {}, 1, 0, 0, 0},
        {"single files, a missing one adds nothing", {}, {dir / L"a.txt", dir / L"sub\\c.txt", dir / L"gone.txt"}, 0, 2, 15, 15},
        {"a folder that does not exist", {dir / L"missing"}, {}, 1, 0, 0, 0},
        {"nothing selected", {}, {}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSelectionCount count;
        count.accounts.resize(1);
        count.drives = {Drive(L"Q:\\"), Drive(root)};
        count.drives[1].selectedBytes = 12345;  // from an earlier count
        count.selectedFolders = c.folders;
        count.selectedFiles = c.files;
        count.countState = kCountRequested;
        ASSERT_TRUE(count.RunCount());
        EXPECT_EQ(count.folderCount.load(), c.folderCount);
        EXPECT_EQ(count.fileCount.load(), c.fileCount);
        EXPECT_EQ(count.totalBytes.load(), kCountAllowance + kCountAccountAllowance + c.bytes);
        EXPECT_EQ(count.drives[1].selectedBytes, c.driveBytes);
        EXPECT_EQ(count.drives[0].selectedBytes, 0);
    }
}

TEST(SelectionCount, OddNamesDeepPathsAndLoopsEndTheCount) {
    TempDir dir;
    struct Cleanup {
        std::wstring folder;
        ~Cleanup() { RemoveTree(folder); }
    } cleanup{dir.path()};
    // Brackets and letters of other scripts.
    ::CreateDirectoryW((dir / L"a[1]").c_str(), nullptr);
    MakeFile(dir / L"a[1]\\x]y[.txt", 7);
    ::CreateDirectoryW((dir / L"\u0424\u043e\u0442\u043e \u5199\u771f").c_str(), nullptr);
    MakeFile(dir / L"\u0424\u043e\u0442\u043e \u5199\u771f\\\u00e9t\u00e9.txt", 3);
    // A path far beyond 260 characters.
    std::wstring deep = dir.path();
    for (int i = 0; i < 12; ++i) {
        deep += L"\\" + std::wstring(30, static_cast<wchar_t>(L'a' + i));
        ASSERT_TRUE(::CreateDirectoryW(LongPathForm(deep).c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS) << "deep folder " << i << " error " << ::GetLastError() << " length " << deep.size();
    }
    ASSERT_GT(deep.size(), 300u);
    MakeFile(deep + L"\\deep.txt", 11);
    // A link that points back to its parent, where the system can make one (Vista and later:
    // looked up, as the programs are built for XP).
    using CreateLinkFunction = BOOLEAN(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);
    constexpr DWORD kLinkToFolder = 0x1;
    auto createLink = reinterpret_cast<CreateLinkFunction>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "CreateSymbolicLinkW")));
    bool loop = createLink && createLink((dir / L"a[1]\\loop").c_str(), dir.path().c_str(), kLinkToFolder) != 0;

    FolderTally tally = WalkFolder(dir.path());
    EXPECT_GE(tally.files, 3);
    EXPECT_EQ(tally.folders >= 14, true);
    if (!loop) {
        EXPECT_EQ(tally.files, 3);
        EXPECT_EQ(tally.bytes, 21);
        EXPECT_EQ(tally.folders, 14);
    }
    // A folder that goes away while the walk runs adds nothing and ends nothing.
    ::CreateDirectoryW((dir / L"gone").c_str(), nullptr);
    MakeFile(dir / L"gone\\g.txt", 5);
    bool removed = false;
    FolderTally partial = WalkFolder(dir.path(), nullptr, [&](const FolderTally&) {
        if (!removed) removed = RemoveTree(dir / L"gone");
    });
    EXPECT_TRUE(removed);
    EXPECT_GE(partial.folders, 15);
    EXPECT_EQ(partial.bytes, tally.bytes) << "the folder was gone before it was listed";
    // The same through a count, and one deep file picked by itself.
    CSelectionCount count;
    count.drives = {Drive(DriveOf(dir.path()))};
    count.selectedFolders = {deep};
    count.selectedFiles = {deep + L"\\deep.txt", dir / L"a[1]\\x]y[.txt"};
    count.countState = kCountRequested;
    ASSERT_TRUE(count.RunCount());
    EXPECT_EQ(count.fileCount.load(), 3);
    EXPECT_EQ(count.drives[0].selectedBytes, 11 + 11 + 7);
}

TEST(SelectionCount, AWorkerCountsOnRequestAndTellsTheWizard) {
    TempDir dir;
    MakeSmallTree(dir);
    RecordingCount count;
    count.drives = {Drive(DriveOf(dir.path()))};
    count.selectedFolders = {dir.path()};
    WorkerThread worker(count);
    ::Sleep(300);
    EXPECT_TRUE(count.Events().empty()) << "no count without a request";
    count.RequestCount();
    ASSERT_TRUE(WaitFor([&] { return count.countState.load() == kCountIdle && count.Events().size() == 2; }));
    EXPECT_EQ(count.Events(), (std::vector<std::string>{"start", "finish"}));
    EXPECT_EQ(count.fileCount.load(), 3);

    // With no accounts and nothing selected a count still runs and ends.
    count.selectedFolders.clear();
    count.RequestCount();
    ASSERT_TRUE(WaitFor([&] { return count.Events().size() == 4; }));
    EXPECT_EQ(count.totalBytes.load(), kCountAllowance);
}

TEST(SelectionCount, AStopDuringTheFolderPassStartsAFreshCountWithoutFinishing) {
    TempDir dir;
    MakeSmallTree(dir);
    RecordingCount count;
    count.accounts.resize(1);
    count.drives = {Drive(DriveOf(dir.path()))};
    count.selectedFolders = {dir.path(), dir.path()};
    count.selectedFiles = {dir / L"a.txt"};
    // The page asks the first count to stop as soon as its passes begin.
    count.atPassesStart = [&count] { count.countState = kCountStopping; };
    WorkerThread worker(count);
    count.RequestCount();
    ASSERT_TRUE(WaitFor([&] { return count.Events().size() >= 3 && count.countState.load() == kCountIdle; }));
    EXPECT_EQ(count.Events(), (std::vector<std::string>{"start", "start", "finish"}))
        << "the stopped count sends no finish before the new one starts";
    EXPECT_EQ(count.fileCount.load(), 7);
    EXPECT_EQ(count.folderCount.load(), 4);
    EXPECT_EQ(count.drives[0].selectedBytes, 80);
}

TEST(SelectionCount, ThePageChangesTheListsOnlyWhileTheWorkerLetsGo) {
    // A tree big enough that the page's stop arrives while the walk runs.
    TempDir dir;
    for (int f = 0; f < 40; ++f) {
        std::wstring folder = dir / (L"f" + std::to_wstring(f));
        ::CreateDirectoryW(folder.c_str(), nullptr);
        for (int i = 0; i < 50; ++i) MakeFile(folder + L"\\" + std::to_wstring(i), 1);
    }
    TempDir small;
    MakeSmallTree(small);
    RecordingCount count;
    count.drives = {Drive(DriveOf(dir.path()))};
    count.selectedFolders = {dir.path()};
    WorkerThread worker(count);
    for (int round = 0; round < 5; ++round) {
        count.RequestCount();
        ::Sleep(round * 40);
        bool wasActive = count.BeginListChange(nullptr);
        EXPECT_TRUE(wasActive || count.countState.load() == kCountIdle);
        // The worker has let go: changing the lists is safe now.
        count.selectedFolders = {round % 2 == 0 ? dir.path() : small.path()};
        count.EndListChange(true);
    }
    ASSERT_TRUE(WaitFor([&] { return count.countState.load() == kCountIdle; }));
    EXPECT_EQ(count.Events().back(), "finish");
    EXPECT_EQ(count.fileCount.load(), 2000) << "the last lists were counted, whole";
    EXPECT_EQ(count.folderCount.load(), 41);
}

// A count that finishes just as the page changes the lists belongs to the old selection: the
// page must not act on it (its "enable" would switch Next on with the old total); the count
// of the new selection is the current one.
TEST(SelectionCount, AFinishedCountOfAnEarlierSelectionIsStale) {
    TempDir dir;
    MakeSmallTree(dir);
    RecordingCount count;
    count.drives = {Drive(DriveOf(dir.path()))};
    count.selectedFolders = {dir.path()};
    // The page changes the selection as the first count finishes.
    count.atFinish = [&count, &dir] {
        count.BeginListChange(nullptr);
        count.selectedFolders = {dir / L"sub"};
        count.EndListChange(true);
    };
    WorkerThread worker(count);
    const uint32_t before = count.SelectionGeneration();
    count.RequestCount();
    ASSERT_TRUE(WaitFor([&] { return count.Events().size() == 4 && count.countState.load() == kCountIdle; }));
    EXPECT_EQ(count.Events(), (std::vector<std::string>{"start", "stale finish", "start", "finish"}));
    EXPECT_EQ(count.finishedGenerations.front(), before);
    EXPECT_TRUE(count.IsCurrentCount(count.finishedGenerations.back()));
    EXPECT_EQ(count.fileCount.load(), 1) << "the new selection was counted";
}

// The sizes the page shows for the categories are measured by the worker, before its count
// finishes, and once: a later count does not walk them again until the page forgets them.
TEST(SelectionCount, TheWorkerMeasuresTheCategoriesBeforeItFinishes) {
    TempDir a, b;
    MakeSmallTree(a);
    MakeFile(b / L"one.bin", 7);
    RecordingCount count;
    count.drives = {Drive(DriveOf(a.path()))};
    const std::wstring missing = a / L"gone";
    count.measureFolders = {a.path(), b.path(), missing};
    count.selectedFolders = {a.path()};
    WorkerThread worker(count);
    count.RequestCount();
    ASSERT_TRUE(WaitFor([&] { return count.countState.load() == kCountIdle && count.Events().size() == 5; }));
    const std::vector<std::string> events = count.Events();
    EXPECT_EQ(events.front(), "start");
    EXPECT_EQ(events.back(), "finish") << "the count finishes after the sizes are known";
    int64_t bytes = -1;
    ASSERT_TRUE(count.MeasuredSize(a.path(), bytes));
    EXPECT_EQ(bytes, 35);
    ASSERT_TRUE(count.MeasuredSize(b.path(), bytes));
    EXPECT_EQ(bytes, 7);
    ASSERT_TRUE(count.MeasuredSize(missing, bytes)) << "a folder that is not there measures 0";
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(count.fileCount.load(), 3) << "the selected folder that was measured is counted once";
    EXPECT_EQ(count.drives[0].selectedBytes, 35);
    for (DWORD thread : count.measuringThreads) EXPECT_NE(thread, ::GetCurrentThreadId());

    count.RequestCount();
    ASSERT_TRUE(WaitFor([&] { return count.countState.load() == kCountIdle && count.Events().size() == 7; }));
    EXPECT_EQ(count.measuringThreads.size(), 3u) << "known sizes are not measured again";
    EXPECT_EQ(count.fileCount.load(), 3);

    count.BeginListChange(nullptr);
    count.ForgetMeasuredSizes();
    count.EndListChange(true);
    ASSERT_TRUE(WaitFor([&] { return count.countState.load() == kCountIdle && count.Events().size() == 12; }));
    EXPECT_EQ(count.measuringThreads.size(), 6u);
}

// A stop while the categories are measured drops the half-measured size; the fresh count
// measures it whole.
TEST(SelectionCount, AStopWhileMeasuringMeasuresAgain) {
    TempDir a;
    MakeSmallTree(a);
    RecordingCount count;
    count.drives = {Drive(DriveOf(a.path()))};
    count.measureFolders = {a.path()};
    count.atPassesStart = [&count] { count.countState = kCountStopping; };
    WorkerThread worker(count);
    count.RequestCount();
    ASSERT_TRUE(WaitFor([&] { return count.countState.load() == kCountIdle && count.Events().size() == 4; }));
    EXPECT_EQ(count.Events(), (std::vector<std::string>{"start", "start", "measured " +
                                                                              std::string(1, static_cast<char>(a.path().back())) +
                                                                              " 35",
                                                        "finish"}));
}
