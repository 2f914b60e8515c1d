/*
 * Finds the files named by the include patterns. CollectFiles uses one Walker for all patterns, so
 * its set of upper-cased paths drops a file that a later pattern finds again. Walk lists one
 * folder, adds the files whose names match the mask, and collects subfolders other than reparse
 * points. It then recurses into those subfolders only for recursive patterns. Folders that do not
 * exist become notes, and other listing errors become problems. With localOnly, patterns on drives
 * that are not fixed disks are skipped with a note.
 */
#include "file_walk.h"

#include <windows.h>

#include <set>

#include "win_util.h"

namespace {

class Walker {
public:
    explicit Walker(WalkResult& result) : m_result(result) {}

    void Walk(const std::wstring& folder, const IncludePattern& pattern) {
        // Base always ends in one backslash, so "C:\" and "C:\Data" are joined the same way.
        std::wstring base = folder.back() == L'\\' ? folder : folder + L"\\";
        WIN32_FIND_DATAW data;
        HANDLE find = ::FindFirstFileW(LongPath(base + L"*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) {
            DWORD error = ::GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_NO_MORE_FILES)
                m_result.notes.push_back(L"nothing found in " + folder + L" for " + pattern.text);
            else
                m_result.problems.push_back(folder + L": " + SystemMessage(error));
            return;
        }
        std::vector<std::wstring> subfolders;
        do {
            std::wstring name = data.cFileName;
            // Continue in a do-while goes to the condition, so FindNextFileW still runs for "."
            // and "..".
            if (name == L"." || name == L"..") continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // A linked folder may lead back up the tree; its own target is captured where it lives.
                if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) subfolders.push_back(base + name);
            } else if (MatchFileMask(pattern.fileMask, name)) {
                Add(base + name, data);
            }
        } while (::FindNextFileW(find, &data));
        // The loop ends when FindNextFileW fails, and ERROR_NO_MORE_FILES is the normal end. Any
        // other code is reported as a problem, but the files already found are kept.
        DWORD error = ::GetLastError();
        ::FindClose(find);
        if (error != ERROR_NO_MORE_FILES) m_result.problems.push_back(folder + L": " + SystemMessage(error));
        // Recursion starts after FindClose, so no find handle stays open while deeper folders are
        // listed.
        if (pattern.recursive)
            for (const std::wstring& sub : subfolders) Walk(sub, pattern);
    }

private:
    void Add(const std::wstring& path, const WIN32_FIND_DATAW& data) {
        if (!m_seen.insert(Upper(path)).second) return;
        SourceFile file;
        file.path = path;
        // A file of 5 GiB has high part 1 and low part 0x40000000, which gives 0x140000000.
        file.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        file.attributes = data.dwFileAttributes;
        file.lastWriteTime =
            (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
        m_result.files.push_back(file);
    }

    WalkResult& m_result;
    std::set<std::wstring> m_seen;
};

bool OnLocalDisk(const std::wstring& folder) {
    // ParsePattern guarantees the folder starts with "X:\", so the first three characters are the
    // drive root GetDriveTypeW expects.
    std::wstring root = folder.substr(0, 3);
    return ::GetDriveTypeW(root.c_str()) == DRIVE_FIXED;
}

}  // namespace

WalkResult CollectFiles(const std::vector<IncludePattern>& patterns, bool localOnly) {
    WalkResult result;
    Walker walker(result);
    for (const IncludePattern& pattern : patterns) {
        if (localOnly && !OnLocalDisk(pattern.folder)) {
            result.notes.push_back(L"not a local disk, left out: " + pattern.text);
            continue;
        }
        walker.Walk(pattern.folder, pattern);
    }
    return result;
}
