// The lists of selected folders and files and the changes the data selection page makes to
// them: a click in the folder tree rebuilds one drive's entries from the tree without losing
// what the tree does not show, and a category left out is cut out of a folder selected above
// it. Paths compare without regard to letter case, as the file system does.
#pragma once
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Whether entry is path itself or lies below it (letter case aside).
bool IsSameOrBelow(const std::wstring& entry, const std::wstring& path);
// Removes every entry that is path itself or lies below it.
void RemoveSameOrBelow(std::vector<std::wstring>& list, const std::wstring& path);
// Whether an entry of the list is path itself or lies above it.
bool IsCoveredBy(const std::wstring& path, const std::vector<std::wstring>& list);
// A path as the comparisons use it: no trailing backslash (except "C:\"), upper case.
std::wstring PathKey(const std::wstring& path);

// The entries of a folder on disk, hidden ones included: full path and whether it is a folder.
using FolderLister = std::function<std::vector<std::pair<std::wstring, bool>>(const std::wstring&)>;
// The lister of the file system.
std::vector<std::pair<std::wstring, bool>> ListFolderEntries(const std::wstring& folder);

// What the folder tree shows below one drive after a click.
struct TreeFacts {
    std::vector<std::wstring> checkedFolders;  // checked items that are folders (topmost only)
    std::vector<std::wstring> checkedFiles;    // checked items that are files
    std::vector<std::wstring> partlyFolders;   // partly checked items
    std::set<std::wstring> shown;              // PathKey of every item the tree holds
};

// The lists after a click on the item `clicked` of the drive `root`: the drive's entries are
// what the tree has checked, plus what the tree cannot show and the click did not touch:
// earlier entries with no item of their own, and the unlisted entries (hidden, system) of a
// folder that was selected whole and is now partly checked. Entries of other drives stay.
void RebuildDriveEntries(std::vector<std::wstring>& folders, std::vector<std::wstring>& files,
                         const std::wstring& root, const std::wstring& clicked, const TreeFacts& tree,
                         const FolderLister& list);

// Leaves folder out of the selection: it goes from the lists with everything below it, and a
// folder selected above it is replaced by its entries other than the way down to folder, at
// every level of that way.
void ExcludeFolder(std::vector<std::wstring>& folders, std::vector<std::wstring>& files, const std::wstring& folder,
                   const FolderLister& list);
