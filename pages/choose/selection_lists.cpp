/*
 * Keeps the lists of selected folders and files in step with a checkbox tree. Paths are compared
 * through PathKey, so case and trailing backslashes do not matter. RebuildDriveEntries replaces
 * one drive's entries with what the tree shows checked, while keeping the entries the tree cannot
 * show. ExcludeFolder takes one folder out of a selection that holds it through a parent, by
 * selecting the parent's other entries level by level instead. Both read folders on disk through
 * the FolderLister they are given.
 */
#include "pages/choose/selection_lists.h"

#include <windows.h>

#include <algorithm>

namespace {

std::wstring Upper(std::wstring text) {
    if (!text.empty()) ::CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

}  // namespace

// The comparison form of a path: trailing backslashes dropped except on a drive root, then upper
// case. "c:\Data\" gives "C:\DATA", and "c:\" stays "C:\".
std::wstring PathKey(const std::wstring& path) {
    std::wstring key = path;
    while (key.size() > 3 && key.back() == L'\\') key.pop_back();
    return Upper(key);
}

bool IsSameOrBelow(const std::wstring& entry, const std::wstring& path) {
    const std::wstring e = PathKey(entry), p = PathKey(path);
    if (p.empty() || e.size() < p.size() || e.compare(0, p.size(), p) != 0) return false;
    // Only a whole name counts as below. With path "C:\DATA", "C:\DATA\X" is below because the
    // next character is a backslash, but "C:\DATA2" is not. A root key such as "C:\" already ends
    // in a backslash, so anything on that drive is below it. An empty path matches nothing.
    return e.size() == p.size() || p.back() == L'\\' || e[p.size()] == L'\\';
}

void RemoveSameOrBelow(std::vector<std::wstring>& list, const std::wstring& path) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::wstring& entry) { return IsSameOrBelow(entry, path); }),
               list.end());
}

bool IsCoveredBy(const std::wstring& path, const std::vector<std::wstring>& list) {
    for (const std::wstring& entry : list)
        if (IsSameOrBelow(path, entry)) return true;
    return false;
}

// The direct children of folder as full paths, each with a flag for folders, without "." and "..".
// The result is empty when the folder cannot be listed.
std::vector<std::pair<std::wstring, bool>> ListFolderEntries(const std::wstring& folder) {
    std::vector<std::pair<std::wstring, bool>> entries;
    std::wstring base = folder;
    if (!base.empty() && base.back() != L'\\') base += L'\\';
    WIN32_FIND_DATAW data;
    HANDLE h = ::FindFirstFileW((base + L"*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return entries;
    do {
        const wchar_t* n = data.cFileName;
        if (n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0))) continue;
        entries.emplace_back(base + n, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (::FindNextFileW(h, &data));
    ::FindClose(h);
    return entries;
}

void RebuildDriveEntries(std::vector<std::wstring>& folders, std::vector<std::wstring>& files,
                         const std::wstring& root, const std::wstring& clicked, const TreeFacts& tree,
                         const FolderLister& list) {
    // Entries outside root (other drives) are kept as they are; only those below root are rebuilt.
    std::vector<std::wstring> oldFolders, oldFiles, keptFolders, keptFiles;
    for (const std::wstring& entry : folders)
        (IsSameOrBelow(entry, root) ? oldFolders : keptFolders).push_back(entry);
    for (const std::wstring& entry : files) (IsSameOrBelow(entry, root) ? oldFiles : keptFiles).push_back(entry);

    std::vector<std::wstring> newFolders = tree.checkedFolders, newFiles = tree.checkedFiles;
    // shown: the path has an item in the tree. known: the new selection already holds the path,
    // through a folder or as the same file.
    auto shown = [&](const std::wstring& path) { return tree.shown.count(PathKey(path)) != 0; };
    auto known = [&](const std::wstring& path) {
        return IsCoveredBy(path, newFolders) ||
               std::any_of(newFiles.begin(), newFiles.end(),
                           [&](const std::wstring& f) { return PathKey(f) == PathKey(path); });
    };
    // A folder that was selected whole and is partly checked now: what the tree does not
    // list of it (hidden and system entries) was selected, and the click left it alone.
    for (const std::wstring& partly : tree.partlyFolders) {
        // Only a folder the old lists held whole, and which the click did not touch, gets its
        // unlisted children added back.
        if (!IsCoveredBy(partly, oldFolders) || IsSameOrBelow(partly, clicked)) continue;
        for (const auto& [path, isFolder] : list(partly))
            if (!shown(path) && !IsSameOrBelow(path, clicked) && !known(path))
                (isFolder ? newFolders : newFiles).push_back(path);
    }
    // Entries with no item in the tree stay unless the click covered them or the tree's
    // selection already holds them.
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<std::wstring>& old = pass == 0 ? oldFolders : oldFiles;
        std::vector<std::wstring>& target = pass == 0 ? newFolders : newFiles;
        for (const std::wstring& entry : old)
            if (!shown(entry) && !IsSameOrBelow(entry, clicked) && !known(entry)) target.push_back(entry);
    }
    keptFolders.insert(keptFolders.end(), newFolders.begin(), newFolders.end());
    keptFiles.insert(keptFiles.end(), newFiles.begin(), newFiles.end());
    folders = std::move(keptFolders);
    files = std::move(keptFiles);
}

void ExcludeFolder(std::vector<std::wstring>& folders, std::vector<std::wstring>& files, const std::wstring& folder,
                   const FolderLister& list) {
    // The selected ancestors of folder. Folder itself is not among them; it leaves the lists in
    // the final removal.
    const std::wstring target = PathKey(folder);
    std::vector<std::wstring> above;
    for (const std::wstring& entry : folders)
        if (IsSameOrBelow(folder, entry) && PathKey(entry) != target) above.push_back(entry);
    // Example: folders hold "C:\A" and "C:\A\B\C" is excluded. "C:\A" goes, the other children of
    // "C:\A" and of "C:\A\B" are added, and the walk stops at "C:\A\B\C".
    for (const std::wstring& top : above) {
        folders.erase(std::remove_if(folders.begin(), folders.end(),
                                     [&](const std::wstring& e) { return PathKey(e) == PathKey(top); }),
                      folders.end());
        // Down the way to the folder: every other entry of each level stays selected.
        std::wstring level = top;
        while (PathKey(level) != target) {
            std::wstring next;
            for (const auto& [path, isFolder] : list(level)) {
                // The child that leads down to folder is not added; it becomes the next level.
                if (isFolder && IsSameOrBelow(folder, path)) {
                    next = path;
                    continue;
                }
                // An entry already inside a selected folder needs nothing. Otherwise anything
                // selected below it is removed first, so it is not held twice.
                if (IsCoveredBy(path, folders)) continue;
                RemoveSameOrBelow(folders, path);
                RemoveSameOrBelow(files, path);
                (isFolder ? folders : files).push_back(path);
            }
            if (next.empty()) break;  // the folder is not on disk: nothing more to keep
            level = next;
        }
    }
    // Finally the folder and everything selected below it leave both lists.
    RemoveSameOrBelow(folders, folder);
    RemoveSameOrBelow(files, folder);
}
