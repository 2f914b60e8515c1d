// The size of the data selection: a background worker walks the selected folders and files
// and counts folders, files and bytes, overall and per drive. The page and the worker share
// the lists and the counters without a lock; the state word `countState` is their handshake
// (0 idle, 1 a count is requested or running, 3 the page asks a running count to stop).
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "services/selection_types.h"

constexpr int64_t kCountAllowance = 262144000;            // 250 MiB on top of every count
constexpr int64_t kCountAccountAllowance = 20971520;      // and 20 MiB per account
constexpr int64_t kTotalBytesBeforeCount = 314572800;     // 300 MiB until the first count
constexpr DWORD kCountPollMs = 200;

enum CountState : int { kCountIdle = 0, kCountRequested = 1, kCountStopping = 3 };

// What one walk of a folder met.
struct FolderTally {
    int64_t folders = 0;
    int64_t files = 0;
    int64_t bytes = 0;
};

// Walks everything below folder (a queue of folders, no recursion on the stack, so any depth
// is safe; helper threads list folders alongside once there is more than one to list).
// Folders that cannot be listed add nothing; folders that only name another place
// (junctions, mounted folders, links) are counted but not entered, so a junction that
// points back up cannot loop. When stop is given and reads kCountStopping after an entry,
// the walk ends there. onFolderDone, when given, gets what each listed folder held, one
// folder at a time.
FolderTally WalkFolder(const std::wstring& folder, const std::atomic<int>* stop = nullptr,
                       const std::function<void(const FolderTally&)>& onEntry = nullptr);
// A path the file functions accept at any length ("\\?\" form beyond the classic limit).
std::wstring LongPathForm(const std::wstring& path);

class CSelectionCount {
public:
    CSelectionCount() = default;
    virtual ~CSelectionCount() = default;
    CSelectionCount(const CSelectionCount&) = delete;
    CSelectionCount& operator=(const CSelectionCount&) = delete;

    AccountList accounts;
    DriveList drives;
    std::vector<std::wstring> selectedFolders;  // carried whole
    std::vector<std::wstring> selectedFiles;    // carried one by one
    // Folders whose own size the page shows (the categories): a count measures those not yet
    // known before its passes, and finishes only when all are known. Changed by the page
    // only as the lists are.
    std::vector<std::wstring> measureFolders;

    std::atomic<int64_t> totalBytes{kTotalBytesBeforeCount};
    std::atomic<int64_t> folderCount{0};
    std::atomic<int64_t> fileCount{0};
    std::atomic<int> countState{kCountIdle};
    std::atomic<int> firstPassDone{0};
    std::atomic<int> secondPassDone{0};

    // The allowance every count starts from.
    int64_t Allowance() const;

    // Bytes below the folder; adds to folderCount (each subfolder), fileCount and totalBytes.
    int64_t FolderSize(const std::wstring& folder);
    // Size of one file; adds to fileCount and totalBytes. 0 when the file is not found.
    int64_t FileSize(const std::wstring& file);

    // The worker: waits for requests and counts, until QuitWorker.
    void CountWorker();
    // One count (the worker's steps after a request): true when it finished, false when a
    // stop request ended it (the request then stands as a new one).
    bool RunCount();

    // User-interface thread: asks for a count.
    void RequestCount() { countState = kCountRequested; }
    // User-interface thread, before changing the lists or drives: stops a running count and
    // waits until the worker has let go of them; `pump` is called while waiting so that the
    // messages the worker sends can be handled. Returns whether a count was requested or
    // running. EndListChange lets the worker go on, with a fresh count when recount is set.
    bool BeginListChange(const std::function<void()>& pump);
    void EndListChange(bool recount = true);
    // Ends CountWorker (at its next check) and stops a running walk.
    void QuitWorker();

    // The selection the lists hold now: every change of the lists by the page makes a new
    // one. A count belongs to the selection it started on; its result counts only while
    // that selection is still the current one.
    uint32_t SelectionGeneration() const { return m_generation.load(); }
    bool IsCurrentCount(uint32_t generation) const { return generation == m_generation.load(); }

    // The size of a folder of measureFolders once a count has measured it (any thread).
    bool MeasuredSize(const std::wstring& folder, int64_t& bytes) const;
    // Forgets the sizes measured (page, while it changes the lists): they are measured again.
    void ForgetMeasuredSizes();

protected:
    // Called on the worker thread: a count starts (Back and Next off), the passes begin
    // (the display may start), the count has finished (Back and Next on).
    virtual void OnCountStarting() {}
    virtual void OnPassesStarting() {}
    // generation: the selection the count belongs to (see IsCurrentCount).
    virtual void OnCountFinished(uint32_t generation) { (void)generation; }
    // A folder of measureFolders has been measured (worker thread).
    virtual void OnFolderMeasured(const std::wstring& folder, int64_t bytes) {
        (void)folder;
        (void)bytes;
    }

private:
    // Waits for a request; false when the worker is to end.
    bool WaitForRequest();
    bool Stopping() const { return countState.load() == kCountStopping; }
    void AddCounts(const FolderTally& delta);

    std::atomic<int> m_editing{0};     // the page is changing the lists
    std::atomic<int> m_workerBusy{0};  // the worker reads the lists (between claim and passes' end)
    std::atomic<int> m_quit{0};
    std::atomic<uint32_t> m_generation{0};  // written by the page while it edits the lists
    uint32_t m_countGeneration = 0;         // the worker's: the selection of its count

    mutable std::mutex m_sizesLock;
    std::map<std::wstring, int64_t> m_measured;
};
