#include "pages/choose/selection_count.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

bool IsDotEntry(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// Opens a listing of "<folder>\*.*". The basic, large-fetch form is much cheaper where the
// system has it (Windows 7 on); older systems refuse it and get the classic call.
HANDLE OpenListing(const std::wstring& folder, WIN32_FIND_DATAW& data) {
    std::wstring pattern = LongPathForm(folder);
    if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
    pattern += L"*.*";
    static std::atomic<int> basicRefused{0};
    if (!basicRefused.load()) {
        // The basic level (1) and large fetch (2), by value: headers for older systems lack them.
        HANDLE h = ::FindFirstFileExW(pattern.c_str(), static_cast<FINDEX_INFO_LEVELS>(1), &data,
                                      FindExSearchNameMatch, nullptr, 2);
        if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_INVALID_PARAMETER) return h;
        basicRefused = 1;
    }
    return ::FindFirstFileW(pattern.c_str(), &data);
}

// A directory that only names another place (junction, mounted folder, symbolic link).
bool IsNameSurrogate(const WIN32_FIND_DATAW& data) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && (data.dwReserved0 & 0x20000000);
}

}  // namespace

std::wstring LongPathForm(const std::wstring& path) {
    // Below the classic limit (with room for "\*.*" and a name) the path stays as it is.
    if (path.size() < 240 || path.rfind(L"\\\\?\\", 0) == 0) return path;
    if (path.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

namespace {

// Lists one folder: its files are tallied, its subfolders (other than name surrogates) are
// collected. false when stop asked to end the walk.
bool ListOneFolder(const std::wstring& current, const std::atomic<int>* stop, FolderTally& here,
                   std::vector<std::wstring>& subfolders) {
    WIN32_FIND_DATAW data;
    HANDLE h = OpenListing(current, data);
    if (h == INVALID_HANDLE_VALUE) return true;
    bool go = true;
    do {
        if (!IsDotEntry(data.cFileName)) {
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                ++here.folders;
                if (!IsNameSurrogate(data)) {
                    std::wstring sub = current;
                    if (!sub.empty() && sub.back() != L'\\') sub += L'\\';
                    subfolders.push_back(sub + data.cFileName);
                }
            } else {
                ++here.files;
                here.bytes +=
                    static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
            }
        }
        if (stop && stop->load(std::memory_order_relaxed) == kCountStopping) {
            go = false;
            break;
        }
    } while (::FindNextFileW(h, &data));
    ::FindClose(h);
    return go;
}

// One walk: the folders still to list, shared by its threads, and what they met.
class Walk {
public:
    Walk(const std::wstring& folder, const std::atomic<int>* stop,
         const std::function<void(const FolderTally&)>& onFolderDone)
        : m_pending{folder}, m_stop(stop), m_onFolderDone(onFolderDone) {}

    // Lists the next folder; false when none is left (or the walk is stopped).
    bool ListNext() {
        std::wstring current;
        if (!Take(current)) return false;
        FolderTally here;
        std::vector<std::wstring> found;
        const bool go = ListOneFolder(current, m_stop, here, found);
        Done(here, found, go);
        return true;
    }
    // Lists folders until none is left.
    void Work() {
        while (ListNext()) {
        }
    }
    size_t Pending() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_pending.size();
    }
    FolderTally Total() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_total;
    }

private:
    bool Take(std::wstring& folder) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_ready.wait(lock, [this] { return !m_pending.empty() || m_listing == 0 || m_stopped; });
        if (m_stopped || m_pending.empty()) return false;
        folder = std::move(m_pending.back());
        m_pending.pop_back();
        ++m_listing;
        return true;
    }
    void Done(const FolderTally& here, std::vector<std::wstring>& found, bool go) {
        std::lock_guard<std::mutex> lock(m_lock);
        --m_listing;
        if (!go) m_stopped = true;
        for (std::wstring& f : found) m_pending.push_back(std::move(f));
        m_total.folders += here.folders;
        m_total.files += here.files;
        m_total.bytes += here.bytes;
        // Under the lock: the callback sees one folder at a time.
        if (m_onFolderDone && (here.folders || here.files)) m_onFolderDone(here);
        m_ready.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_ready;
    std::vector<std::wstring> m_pending;
    int m_listing = 0;
    bool m_stopped = false;
    FolderTally m_total;
    const std::atomic<int>* m_stop;
    const std::function<void(const FolderTally&)>& m_onFolderDone;
};

// Listings of several folders at once finish sooner than one after the other (the file
// system and the processor cores overlap their waits): one helper per further core, at most 3.
int WalkHelpers() {
    unsigned cores = std::thread::hardware_concurrency();
    return cores <= 1 ? 0 : static_cast<int>(cores - 1 > 3 ? 3 : cores - 1);
}

}  // namespace

FolderTally WalkFolder(const std::wstring& folder, const std::atomic<int>* stop,
                       const std::function<void(const FolderTally&)>& onFolderDone) {
    Walk walk(folder, stop, onFolderDone);
    // The first listing shows whether helpers are worth starting.
    walk.ListNext();
    std::vector<std::thread> helpers;
    if (walk.Pending() > 1) {
        try {
            for (int i = 0; i < WalkHelpers(); ++i) helpers.emplace_back([&walk] { walk.Work(); });
        } catch (const std::system_error&) {
            // No thread to spare: this one lists everything.
        }
    }
    walk.Work();
    for (std::thread& helper : helpers) helper.join();
    return walk.Total();
}

int64_t CSelectionCount::Allowance() const {
    return kCountAllowance + kCountAccountAllowance * static_cast<int64_t>(accounts.size());
}

void CSelectionCount::AddCounts(const FolderTally& delta) {
    // Only the worker writes the counters; the display reads them.
    folderCount.store(folderCount.load(std::memory_order_relaxed) + delta.folders, std::memory_order_relaxed);
    fileCount.store(fileCount.load(std::memory_order_relaxed) + delta.files, std::memory_order_relaxed);
    totalBytes.store(totalBytes.load(std::memory_order_relaxed) + delta.bytes, std::memory_order_relaxed);
}

int64_t CSelectionCount::FolderSize(const std::wstring& folder) {
    return WalkFolder(folder, &countState, [this](const FolderTally& delta) { AddCounts(delta); }).bytes;
}

int64_t CSelectionCount::FileSize(const std::wstring& file) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(LongPathForm(file).c_str(), GetFileExInfoStandard, &data)) return 0;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
    int64_t size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    AddCounts({0, 1, size});
    return size;
}

bool CSelectionCount::WaitForRequest() {
    for (;;) {
        if (m_quit.load()) return false;
        int state = countState.load();
        if (state == kCountStopping) {
            // A stop that was acknowledged becomes a fresh request.
            countState.compare_exchange_strong(state, kCountRequested);
        } else if (state == kCountRequested && !m_editing.load()) {
            // Claim the lists, then look again: the page sets m_editing before it looks at
            // m_workerBusy, so one of the two always sees the other.
            m_workerBusy.store(1);
            if (!m_editing.load() && !m_quit.load()) {
                m_countGeneration = m_generation.load();
                return true;
            }
            m_workerBusy.store(0);
        }
        ::Sleep(kCountPollMs);
    }
}

bool CSelectionCount::RunCount() {
    OnCountStarting();
    totalBytes = Allowance();
    folderCount = 0;
    fileCount = 0;
    for (st_Drive& drive : drives)
        if (!Stopping()) drive.selectedBytes = 0;
    firstPassDone = 0;
    secondPassDone = 0;
    OnPassesStarting();

    // The folders whose size the page shows: measured here, off the page's thread. A walk
    // cut short by a stop is not kept; the fresh count measures the folder again. A selected
    // folder that was just measured is not walked a second time by the folder pass.
    std::map<std::wstring, FolderTally> fresh;
    for (const std::wstring& folder : measureFolders) {
        if (Stopping()) break;
        int64_t known = 0;
        if (folder.empty() || fresh.count(folder) || MeasuredSize(folder, known)) continue;
        FolderTally tally = WalkFolder(folder, &countState);
        if (Stopping()) break;
        fresh[folder] = tally;
        {
            std::lock_guard<std::mutex> lock(m_sizesLock);
            m_measured[folder] = tally.bytes;
        }
        OnFolderMeasured(folder, tally.bytes);
    }

    struct Pass {
        const std::vector<std::wstring>& entries;
        bool folders;
    } passes[2] = {{selectedFolders, true}, {selectedFiles, false}};
    for (const Pass& pass : passes) {
        for (const std::wstring& entry : pass.entries) {
            for (st_Drive& drive : drives) {
                if (Stopping()) break;
                // The drive's root must match letter for letter: c:\ is not C:\.
                if (drive.rootPath.empty() || entry.compare(0, drive.rootPath.size(), drive.rootPath) != 0) continue;
                auto measured = pass.folders ? fresh.find(entry) : fresh.end();
                if (measured != fresh.end()) {
                    AddCounts(measured->second);
                    drive.selectedBytes += measured->second.bytes;
                } else {
                    drive.selectedBytes += pass.folders ? FolderSize(entry) : FileSize(entry);
                }
            }
            if (pass.folders) folderCount.store(folderCount.load() + 1);
        }
        (pass.folders ? firstPassDone : secondPassDone) = 1;
    }
    m_workerBusy.store(0);  // the lists are free again

    int expected = kCountRequested;
    if (!countState.compare_exchange_strong(expected, kCountIdle)) return false;
    OnCountFinished(m_countGeneration);
    return true;
}

void CSelectionCount::CountWorker() {
    while (WaitForRequest()) {
        if (RunCount()) ::Sleep(kCountPollMs);
    }
}

bool CSelectionCount::BeginListChange(const std::function<void()>& pump) {
    m_editing.store(1);
    int state = countState.load();
    const bool active = state == kCountRequested || state == kCountStopping;
    if (active) countState.store(kCountStopping);
    while (m_workerBusy.load()) {
        if (pump) pump();
        else ::Sleep(1);
    }
    return active;
}

void CSelectionCount::EndListChange(bool recount) {
    m_generation.store(m_generation.load() + 1);
    countState.store(recount ? kCountRequested : kCountIdle);
    m_editing.store(0);
}

void CSelectionCount::QuitWorker() {
    m_quit.store(1);
    countState.store(kCountStopping);
}

bool CSelectionCount::MeasuredSize(const std::wstring& folder, int64_t& bytes) const {
    std::lock_guard<std::mutex> lock(m_sizesLock);
    auto found = m_measured.find(folder);
    if (found == m_measured.end()) return false;
    bytes = found->second;
    return true;
}

void CSelectionCount::ForgetMeasuredSizes() {
    std::lock_guard<std::mutex> lock(m_sizesLock);
    m_measured.clear();
}
