// The lists of the data selection page as clicks in the tree and category boxes change them:
// what the tree does not show survives a click, letter case does not split a path, and a
// category left out is cut out of a folder selected above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "pages/choose/selection_lists.h"

namespace {

using Entries = std::vector<std::pair<std::wstring, bool>>;

// A disk given as its folders' entries.
FolderLister Disk(std::map<std::wstring, Entries> disk) {
    // The lambda holds its own copy of the map and answers a folder with the entries of the first
    // key whose PathKey equals the folder's PathKey, so a lookup goes by the same key form the
    // code under test uses rather than by exact text.
    return [disk](const std::wstring& folder) {
        for (const auto& [path, entries] : disk)
            if (PathKey(path) == PathKey(folder)) return entries;
        // A folder the map does not hold lists as empty, which is how a category that is not on
        // disk ends up with nothing to split into.
        return Entries{};
    };
}

// Both sides are sorted before comparing, so the expected lists can be written in any order and
// only which entries are kept, and how many, is checked.
std::vector<std::wstring> Sorted(std::vector<std::wstring> list) {
    std::sort(list.begin(), list.end());
    return list;
}

// The tree's set of shown paths is built through PathKey, so membership tests match the key form
// of the code under test.
std::set<std::wstring> Keys(std::initializer_list<const wchar_t*> paths) {
    std::set<std::wstring> keys;
    for (const wchar_t* p : paths) keys.insert(PathKey(p));
    return keys;
}

}  // namespace

// Each case says whether the entry is the path itself or lies under it; "C:\\Users\\Bobby" is not
// under "C:\\Users\\Bob", and "C:\\Users" is not under "C:\\Users\\Bob", so a shared prefix alone
// or a parent does not count.
TEST(SelectionLists, PathsCompareWithoutLetterCase) {
    struct Case {
        const wchar_t* entry;
        const wchar_t* path;
        bool sameOrBelow;
    } cases[] = {
        {L"C:\\Users\\Bob\\Documents", L"c:\\users\\bob", true},
        {L"c:\\users\\bob", L"C:\\Users\\Bob", true},
        {L"C:\\Users\\Bob\\", L"C:\\Users\\bob", true},
        {L"C:\\Users\\Bobby", L"C:\\Users\\Bob", false},
        {L"C:\\Users", L"C:\\Users\\Bob", false},
        {L"C:\\Data", L"C:\\", true},
        {L"D:\\Data", L"C:\\", false},
    };
    for (const Case& c : cases) {
        // Each wide character is narrowed one by one, which keeps these plain ASCII paths readable
        // in the failure trace.
        SCOPED_TRACE(testing::Message() << std::string(c.entry, c.entry + wcslen(c.entry)) << " / "
                                        << std::string(c.path, c.path + wcslen(c.path)));
        EXPECT_EQ(IsSameOrBelow(c.entry, c.path), c.sameOrBelow);
    }
}

// A click in the tree: the drive's entries follow the tree, and what the tree does not show
// stays as long as the click did not cover it.
TEST(SelectionLists, ATreeClickKeepsWhatTheTreeDoesNotShow) {
    // This path is never among the tree's shown keys in any case, so it stands for a selected
    // category folder the tree does not display.
    const std::wstring mail = L"C:\\Users\\bob\\AppData\\Local\\Microsoft\\Outlook";
    struct Case {
        const char* name;
        std::vector<std::wstring> folders, files;
        std::wstring clicked;
        // The cases fill this in order with the ticked folders, the ticked files, the folders
        // above them and the keys of every path the tree shows.
        TreeFacts tree;
        // Only needed where the click falls inside a folder that was selected whole, so that
        // folder must be replaced by its listed entries.
        std::map<std::wstring, Entries> disk;
        std::vector<std::wstring> expectedFolders, expectedFiles;
    } cases[] = {
        {"a hidden category folder stays when another folder is ticked",
         {L"C:\\Users\\bob\\Documents", mail, L"D:\\Other"},
         {},
         L"C:\\Data",
         {{L"C:\\Users\\bob\\Documents", L"C:\\Data"}, {}, {L"C:\\", L"C:\\Users", L"C:\\Users\\bob"},
          Keys({L"C:\\", L"C:\\Users", L"C:\\Users\\bob", L"C:\\Users\\bob\\Documents", L"C:\\Data"})},
         {},
         {L"D:\\Other", L"C:\\Users\\bob\\Documents", L"C:\\Data", mail},
         {}},
        {"the path of the entry differs in letter case from the tree's",
         {L"c:\\users\\BOB\\documents", L"C:\\Data"},
         {},
         L"C:\\Data",
         {{L"C:\\Users\\bob\\Documents"}, {}, {L"C:\\", L"C:\\Users", L"C:\\Users\\bob"},
          Keys({L"C:\\", L"C:\\Users", L"C:\\Users\\bob", L"C:\\Users\\bob\\Documents", L"C:\\Data"})},
         {},
         {L"C:\\Users\\bob\\Documents"},
         {}},
        {"unticking a folder above the hidden entry takes it along",
         {L"C:\\Users\\bob\\Documents", mail},
         {},
         L"C:\\Users\\bob",
         {{}, {}, {}, Keys({L"C:\\", L"C:\\Users", L"C:\\Users\\bob", L"C:\\Users\\bob\\Documents"})},
         {},
         {},
         {}},
        {"a ticked folder above the hidden entry holds it",
         {mail},
         {},
         L"C:\\Users",
         {{L"C:\\Users"}, {}, {L"C:\\"}, Keys({L"C:\\", L"C:\\Users"})},
         {},
         {L"C:\\Users"},
         {}},
        {"hidden entries of a whole folder stay when one of its folders is unticked",
         {L"C:\\Proj"},
         {},
         L"C:\\Proj\\src",
         {{L"C:\\Proj\\doc"}, {L"C:\\Proj\\readme.txt"}, {L"C:\\", L"C:\\Proj"},
          Keys({L"C:\\", L"C:\\Proj", L"C:\\Proj\\src", L"C:\\Proj\\doc", L"C:\\Proj\\readme.txt"})},
         {{L"C:\\Proj",
           {{L"C:\\Proj\\.git", true}, {L"C:\\Proj\\src", true}, {L"C:\\Proj\\doc", true},
            {L"C:\\Proj\\readme.txt", false}, {L"C:\\Proj\\desktop.ini", false}}}},
         {L"C:\\Proj\\doc", L"C:\\Proj\\.git"},
         {L"C:\\Proj\\readme.txt", L"C:\\Proj\\desktop.ini"}},
        {"a shown entry the tree has unticked goes",
         {L"C:\\Data\\keep"},
         {L"C:\\Data\\loose.txt"},
         L"C:\\Data\\loose.txt",
         {{L"C:\\Data\\keep"}, {}, {L"C:\\", L"C:\\Data"},
          Keys({L"C:\\", L"C:\\Data", L"C:\\Data\\keep", L"C:\\Data\\loose.txt"})},
         {},
         {L"C:\\Data\\keep"},
         {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the C:\\Proj case Proj was selected whole and src is unticked: Proj gives way to its
        // disk entries, the shown ones follow the tree (doc, readme.txt, not src) and the hidden
        // .git and desktop.ini stay.
        RebuildDriveEntries(c.folders, c.files, L"C:\\", c.clicked, c.tree, Disk(c.disk));
        EXPECT_EQ(Sorted(c.folders), Sorted(c.expectedFolders));
        EXPECT_EQ(Sorted(c.files), Sorted(c.expectedFiles));
    }
}

// Unticking a category below a ticked folder: the folder gives way to its other entries, at
// every level down to the category, hidden ones included.
TEST(SelectionLists, ACategoryLeftOutIsCutOutOfTheFolderAboveIt) {
    // Two listed levels let a category two folders below a selected one be cut out at each level
    // on the way down.
    const std::map<std::wstring, Entries> disk = {
        {L"C:\\Users\\bob",
         {{L"C:\\Users\\bob\\Documents", true}, {L"C:\\Users\\bob\\AppData", true},
          {L"C:\\Users\\bob\\Music", true}, {L"C:\\Users\\bob\\ntuser.dat", false}}},
        {L"C:\\Users\\bob\\Documents",
         {{L"C:\\Users\\bob\\Documents\\Work", true}, {L"C:\\Users\\bob\\Documents\\a.txt", false}}},
    };
    struct Case {
        const char* name;
        std::vector<std::wstring> folders, files;
        std::wstring category;
        // The category is the folder being left out; the lists are expected to hold none of it
        // afterwards.
        std::vector<std::wstring> expectedFolders, expectedFiles;
    } cases[] = {
        {"a folder two levels up",
         {L"C:\\Users\\bob"},
         {},
         L"C:\\Users\\bob\\Documents\\Work",
         {L"C:\\Users\\bob\\AppData", L"C:\\Users\\bob\\Music"},
         {L"C:\\Users\\bob\\ntuser.dat", L"C:\\Users\\bob\\Documents\\a.txt"}},
        {"the folder itself and what was picked below it",
         {L"C:\\Users\\bob\\Documents", L"D:\\Keep"},
         {L"C:\\Users\\bob\\Documents\\a.txt"},
         L"c:\\users\\bob\\documents",
         {L"D:\\Keep"},
         {}},
        {"letter case of the selected folder differs",
         {L"c:\\USERS\\BOB"},
         {},
         L"C:\\Users\\bob\\Documents",
         {L"C:\\Users\\bob\\AppData", L"C:\\Users\\bob\\Music"},
         {L"C:\\Users\\bob\\ntuser.dat"}},
        {"a category that is not on disk",
         {L"C:\\Users\\bob"},
         {},
         L"C:\\Users\\bob\\Videos",
         {L"C:\\Users\\bob\\Documents", L"C:\\Users\\bob\\AppData", L"C:\\Users\\bob\\Music"},
         {L"C:\\Users\\bob\\ntuser.dat"}},
        {"nothing selected above: only the category goes",
         {L"C:\\Users\\bob\\Music", L"C:\\Users\\bob\\Documents"},
         {},
         L"C:\\Users\\bob\\Documents",
         {L"C:\\Users\\bob\\Music"},
         {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // First case traced: bob becomes Documents, AppData, Music and ntuser.dat, then Documents
        // becomes Work and a.txt, and Work is dropped, leaving AppData, Music, ntuser.dat and
        // a.txt.
        ExcludeFolder(c.folders, c.files, c.category, Disk(disk));
        EXPECT_EQ(Sorted(c.folders), Sorted(c.expectedFolders));
        EXPECT_EQ(Sorted(c.files), Sorted(c.expectedFiles));
        // Whatever the case, no folder left in the list may be the category or lie above it, or
        // the category would still be counted through it.
        for (const auto& f : c.folders) EXPECT_FALSE(IsSameOrBelow(c.category, f)) << "still covered";
    }
}
