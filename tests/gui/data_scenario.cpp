// The data selection page of the sending PC: the current user's account and categories with
// their sizes, the advanced tree, the counting that holds Next back, and what Next leaves
// behind: PCInfo.txt, the rules file, and a capture by the migration tool that takes exactly
// the chosen files.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "resources/resource.h"
#include "wizard/wizard_codes.h"
#include "wizard_session.h"

namespace {

using gui::WaitUntil;
using gui::WizardSession;

// Control ids of the data page, passed to GetDlgItem on the page window; kTree is the tree view
// that RemoteTree reads, and kAdvanced switches the page to it.
constexpr int kAccount0 = 1123, kAdvanced = 1229, kTree = 1090;
// Category check boxes and labels; a label holds the category name, a line break and its size,
// such as Documents\n150 Bytes.
constexpr int kDocumentCheck = 1205, kDocumentLabel = 1218, kSystemCheck = 1185, kMusicLabel = 1216;
// Counter labels whose first run of digits CounterValue reads.
constexpr int kFolderCount = 1096, kFileCount = 1097, kTotalSize = 1098;

// Returns the current path of a shell folder; CSIDL_FLAG_CREATE makes the folder exist first, so
// the fixture can write into it even on a fresh profile.
std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// Creates or overwrites (CREATE_ALWAYS) a file of exactly the given number of 'd' bytes, so the
// sizes and counters the wizard shows can be predicted.
void WriteFile(const std::wstring& path, size_t bytes) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    std::string data(bytes, 'd');
    DWORD written = 0;
    ::WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    ::CloseHandle(h);
}

// Deletes a folder and everything below it with no prompt or error window; the result is not
// checked, so a missing folder is simply ignored.
void RemoveTree(const std::wstring& folder) {
    // pFrom is a list ended by two null characters: the appended L'\0' plus the terminator that
    // c_str adds.
    std::wstring from = folder + L'\0';
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    ::SHFileOperationW(&op);
}

// Every file below a folder.
void ListFiles(const std::wstring& folder, std::set<std::wstring>& files) {
    // Recurses into each subfolder and inserts the full path of every file; a missing or
    // unreadable folder adds nothing.
    WIN32_FIND_DATAW data;
    HANDLE h = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = data.cFileName;
        // The . and .. entries would otherwise make the walk recurse into the folder itself and
        // its parent.
        if (name == L"." || name == L"..") continue;
        std::wstring path = folder + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ListFiles(path, files);
        else files.insert(path);
    } while (::FindNextFileW(h, &data));
    ::FindClose(h);
}

// Lowers each character with towlower; paths and patterns are compared through it because Windows
// file names ignore letter case.
std::wstring Lower(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), ::towlower);
    return s;
}

// Reads a whole file and decodes it: a leading FF FE byte-order mark means UTF-16 little-endian,
// anything else is read as UTF-8; a file that cannot be opened gives an empty string.
std::wstring ReadText(const std::wstring& path) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char buffer[8192];
    DWORD got = 0;
    while (::ReadFile(h, buffer, sizeof(buffer), &got, nullptr) && got) bytes.append(buffer, got);
    ::CloseHandle(h);
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    // The first call only measures the converted length, the second fills the string; empty input
    // gives n of 0 and an empty result.
    int n = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
    return text;
}

// The pattern texts of a rules file, in order.
std::vector<std::wstring> Patterns(const std::wstring& xml) {
    std::vector<std::wstring> patterns;
    const std::wstring open = L"<pattern type=\"File\">", close = L"</pattern>";
    // After each match, at is moved past the opening tag, so the next search begins inside this
    // pattern and finds the following one; an opening tag without a closing tag ends the scan.
    for (size_t at = xml.find(open); at != std::wstring::npos; at = xml.find(open, at)) {
        at += open.size();
        size_t end = xml.find(close, at);
        if (end == std::wstring::npos) break;
        patterns.push_back(xml.substr(at, end - at));
    }
    return patterns;
}

// The files a pattern takes: "<folder>\* [*]" everything below, "<folder>\ [<name>]" one file.
void FilesOfPattern(const std::wstring& pattern, std::set<std::wstring>& files) {
    const std::wstring whole = L"\\* [*]";
    // Folder pattern: every file below the folder. For C:\Data9\keep\* [*] the folder is
    // C:\Data9\keep, and each file in it and its subfolders is listed from the disk.
    if (pattern.size() > whole.size() && pattern.compare(pattern.size() - whole.size(), whole.size(), whole) == 0) {
        std::wstring folder = pattern.substr(0, pattern.size() - whole.size());
        if (folder.size() == 2) folder += L"\\";
        ListFiles(folder.back() == L'\\' ? folder.substr(0, folder.size() - 1) : folder, files);
        return;
    }
    // File pattern: the text before " [" is the folder with its trailing backslash, the bracketed
    // part is the file name.
    size_t bracket = pattern.find(L" [");
    // Anything else, such as text without a closing bracket, takes no file.
    if (bracket == std::wstring::npos || pattern.back() != L']') return;
    std::wstring name;
    for (size_t i = bracket + 2; i + 1 < pattern.size(); ++i)
        if (pattern[i] != L'^') name += pattern[i];
    files.insert(pattern.substr(0, bracket) + name);
}

// The tree view of the page, read and clicked from this process (its items' texts and
// rectangles live in the wizard's memory).
class RemoteTree {
public:
    // Opens the tree's owning process and commits one 4096-byte page there; every request that
    // passes a pointer first writes its struct into that page, because the tree view only reads
    // addresses in its own process. ok() tells whether both steps worked.
    explicit RemoteTree(HWND tree) : tree_(tree) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(tree, &pid);
        process_ = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (process_) memory_ = ::VirtualAllocEx(process_, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
    }
    // Releases the remote page and the process handle; either is null when the constructor failed.
    ~RemoteTree() {
        if (memory_) ::VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
        if (process_) ::CloseHandle(process_);
    }
    bool ok() const { return memory_ != nullptr; }

    // TVGN_ROOT ignores the item argument, so null is passed.
    HTREEITEM Root() const { return Next(nullptr, TVGN_ROOT); }
    HTREEITEM Child(HTREEITEM item) const { return Next(item, TVGN_CHILD); }
    HTREEITEM Sibling(HTREEITEM item) const { return Next(item, TVGN_NEXT); }
    // The state image index sits in bits 12 to 15 of the item state; the tests read 4, 1 and 5
    // from it after clicks, and their messages pair 5 with a partly ticked item.
    int State(HTREEITEM item) const {
        return static_cast<int>(
            (::SendMessageW(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK) >> 12) & 15);
    }
    // Expands the item so its children can be walked; the pause gives the wizard time to handle
    // the expansion before Child is read.
    void Expand(HTREEITEM item) const {
        ::SendMessageW(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
        gui::Settle(200);
    }

    std::wstring Text(HTREEITEM item) const {
        TVITEMW tv{};
        tv.mask = TVIF_TEXT | TVIF_HANDLE;
        tv.hItem = item;
        // Layout of the remote page: the TVITEMW at offset 0 and the 512-character text buffer at
        // offset 1024, so the two never overlap within the 4096 bytes.
        tv.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(memory_) + 1024);
        tv.cchTextMax = 512;
        // A failed write, or a TVM_GETITEMW that returns false, gives an empty text.
        if (!Write(&tv, sizeof(tv)) || !::SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(memory_)))
            return {};
        wchar_t text[512] = {};
        SIZE_T got = 0;
        ::ReadProcessMemory(process_, static_cast<char*>(memory_) + 1024, text, sizeof(text) - 2, &got);
        return text;
    }

    // The child of parent whose text is name (letter case ignored), expanding parent first.
    HTREEITEM Find(HTREEITEM parent, const std::wstring& name) const {
        // Expanding the parent first lets its children be enumerated; with a null parent the
        // search runs over the top-level items.
        if (parent) Expand(parent);
        for (HTREEITEM item = parent ? Child(parent) : Root(); item; item = Sibling(item))
            if (Lower(Text(item)) == Lower(name)) return item;
        return nullptr;
    }
    // The drive item whose text names the drive letter, such as "(C:)".
    HTREEITEM Drive(wchar_t letter) const {
        // For C the tag is "(C:)", matched anywhere in an item's text; when no top-level item
        // carries it, the first top-level item is returned instead.
        std::wstring tag = std::wstring(L"(") + letter + L":)";
        for (HTREEITEM item = Root(); item; item = Sibling(item))
            if (Text(item).find(tag) != std::wstring::npos) return item;
        return Root();
    }

    // A real click on the item's check box.
    bool ClickCheck(HTREEITEM item, bool settle = true) const {
        ::SendMessageW(tree_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
        // TVM_GETITEMRECT takes the item in the rectangle's first bytes.
        RECT rc{};
        // The same bytes receive the rectangle; with wParam TRUE it covers only the item's text,
        // so the state icon lies to its left.
        std::memcpy(&rc, &item, sizeof(item));
        if (!Write(&rc, sizeof(rc)) ||
            !::SendMessageW(tree_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(memory_)))
            return false;
        SIZE_T got = 0;
        ::ReadProcessMemory(process_, memory_, &rc, sizeof(rc), &got);
        // Vertical middle of the item's row, where the hit tests probe.
        const int y = (rc.top + rc.bottom) / 2;
        // Walks left one pixel at a time from just outside the text, at most 59 pixels and never
        // below x 0, until a point falls on this item's state icon (its check box).
        for (int x = rc.left - 1; x > rc.left - 60 && x >= 0; --x) {
            TVHITTESTINFO hit{};
            hit.pt = {x, y};
            // The test point goes into the remote page, where TVM_HITTEST fills in hItem and
            // flags.
            Write(&hit, sizeof(hit));
            ::SendMessageW(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(memory_));
            ::ReadProcessMemory(process_, memory_, &hit, sizeof(hit), &got);
            if (hit.hItem == item && (hit.flags & TVHT_ONITEMSTATEICON)) {
                // x is the icon's rightmost column found from the text side; clicking 6 pixels
                // further left lands inside the icon. settle is handed on to ClickAt, and the
                // big-folder step passes false.
                gui::ClickAt(tree_, x - 6, y, settle);
                return true;
            }
        }
        // No state icon found in the scanned strip: nothing is clicked.
        return false;
    }

private:
    // TVM_GETNEXTITEM returns the found handle as its result; null ends a walk.
    HTREEITEM Next(HTREEITEM item, UINT how) const {
        return reinterpret_cast<HTREEITEM>(::SendMessageW(tree_, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
    }
    // Writes to the start of the remote page and succeeds only when every byte was written.
    bool Write(const void* data, size_t size) const {
        SIZE_T done = 0;
        return ::WriteProcessMemory(process_, memory_, data, size, &done) && done == size;
    }

    HWND tree_;
    // Null when OpenProcess failed; memory_ is then never allocated.
    HANDLE process_ = nullptr;
    // The single remote page shared by every request, so calls must not overlap; Text uses its
    // second kilobyte for the string.
    void* memory_ = nullptr;
};

// The wizard's page to the USB drive page and the patterns of the rules file it wrote.
std::set<std::wstring> RulesAfterNext(WizardSession& w) {
    // Presses Next once; any page other than the USB drive page means no rules were written, and
    // the empty set makes the caller's ASSERT_FALSE(rules.empty()) fail.
    w.Next();
    if (w.Page() != gui::kUsbDrivePage) return {};
    // The tools folder follows the machine's native architecture, so a 32-bit test on 64-bit
    // Windows still reads the x64 rules file.
    SYSTEM_INFO si;
    ::GetNativeSystemInfo(&si);
    const std::wstring tools =
        w.ProgramFolder() + (si.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ? L"\\x64" : L"\\x86");
    std::vector<std::wstring> patterns = Patterns(ReadText(tools + L"\\MigCustom.xml"));
    // Patterns are kept lowered; the files derived from them carry the lowered folder part, and
    // Takes lowers both sides before comparing.
    std::set<std::wstring> lower;
    for (const std::wstring& p : patterns) lower.insert(Lower(p));
    return lower;
}

// Whether some pattern takes the file.
bool Takes(const std::set<std::wstring>& patterns, const std::wstring& file) {
    // Expands every pattern against the disk, then looks for the file among the results ignoring
    // case; a file that is not on disk is never taken.
    std::set<std::wstring> files;
    for (const std::wstring& p : patterns) FilesOfPattern(p, files);
    for (const std::wstring& f : files)
        if (Lower(f) == Lower(file)) return true;
    return false;
}

// The tree item of a folder below the drive item, opened part by part.
HTREEITEM ItemOfPath(const RemoteTree& tree, HTREEITEM drive, const std::wstring& path) {
    // Starts at the drive item and descends one path component at a time; substr(3) drops the
    // drive part, so C:\Users\<name> gives the steps Users, then <name>.
    HTREEITEM item = drive;
    const std::wstring rel = path.substr(3);
    // The loop stops with null as soon as one component is missing from the tree.
    for (size_t start = 0; item && start < rel.size();) {
        size_t end = rel.find(L'\\', start);
        item = tree.Find(item, rel.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        start = end == std::wstring::npos ? rel.size() : end + 1;
    }
    return item;
}

// The number of a counter label (": 12 folders").
long long CounterValue(HWND label) {
    // stoll reads from the first digit and stops at the next non-digit, so ": 12 folders" gives
    // 12; a label without any digit gives -1.
    std::wstring text = gui::Text(label);
    size_t digit = text.find_first_of(L"0123456789");
    return digit == std::wstring::npos ? -1 : std::stoll(text.substr(digit));
}

// A value of the current user's shell folders, set for one scope and put back afterwards.
class ShellFolderOverride {
public:
    // For each of the two keys, remembers whether the value existed, its type and its text, then
    // writes the new folder: REG_EXPAND_SZ under User Shell Folders, REG_SZ under Shell Folders. A
    // key that cannot be opened or created is skipped.
    ShellFolderOverride(const wchar_t* name, const std::wstring& folder) : name_(name) {
        for (int i = 0; i < 2; ++i) {
            HKEY key = nullptr;
            if (::RegCreateKeyExW(HKEY_CURRENT_USER, kKeys[i], 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                                  nullptr) != ERROR_SUCCESS)
                continue;
            wchar_t old[MAX_PATH] = {};
            // One character less than the buffer, so the copied text stays terminated even if the
            // stored value has no null.
            DWORD size = sizeof(old) - sizeof(wchar_t);
            had_[i] = ::RegQueryValueExW(key, name, nullptr, &type_[i], reinterpret_cast<BYTE*>(old), &size) ==
                      ERROR_SUCCESS;
            old_[i] = old;
            ::RegSetValueExW(key, name, 0, i == 0 ? REG_EXPAND_SZ : REG_SZ,
                             reinterpret_cast<const BYTE*>(folder.c_str()),
                             static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
            ::RegCloseKey(key);
        }
    }
    // Puts each key back as it was found: the old text with its old type, or no value at all when
    // there was none before.
    ~ShellFolderOverride() {
        for (int i = 0; i < 2; ++i) {
            HKEY key = nullptr;
            if (::RegOpenKeyExW(HKEY_CURRENT_USER, kKeys[i], 0, KEY_WRITE, &key) != ERROR_SUCCESS) continue;
            if (had_[i])
                ::RegSetValueExW(key, name_, 0, type_[i], reinterpret_cast<const BYTE*>(old_[i].c_str()),
                                 static_cast<DWORD>((old_[i].size() + 1) * sizeof(wchar_t)));
            else
                ::RegDeleteValueW(key, name_);
            ::RegCloseKey(key);
        }
    }

private:
    static constexpr const wchar_t* kKeys[2] = {
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"};
    const wchar_t* name_;
    // Per key, whether a value existed before; only then is it restored rather than deleted.
    bool had_[2] = {false, false};
    DWORD type_[2] = {REG_SZ, REG_SZ};
    std::wstring old_[2];
};

// The wizard answers a message within the time: its window is not frozen.
bool Answers(HWND window, UINT ms = 1000) {
    // WM_NULL does nothing, so a nonzero return only means the window's thread handled a message
    // within ms; SMTO_ABORTIFHUNG gives up at once on a window the system already counts as hung.
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, ms, &result) != 0;
}

// The fixture of the scenario, on the simulated PC.
struct DataFixture {
    // Paths come from the current user's shell folders; the tests expect these files to show up in
    // the category sizes.
    std::wstring documents = ShellFolder(CSIDL_PERSONAL);
    std::wstring pictures = ShellFolder(CSIDL_MYPICTURES);
    std::wstring desktop = ShellFolder(CSIDL_DESKTOPDIRECTORY);
    // Folders outside the profile, reached only through the advanced tree.
    std::wstring data = L"C:\\Data9";
    std::wstring big = L"C:\\Big9";

    // Sub9 is removed before it is rebuilt, so a leftover from an earlier run cannot change the
    // sizes.
    DataFixture() {
        RemoveTree(documents + L"\\Sub9");
        ::CreateDirectoryW((documents + L"\\Sub9").c_str(), nullptr);
        // Documents gets 100 + 50 bytes, the 150 Bytes that the first test expects on its
        // Documents label.
        WriteFile(documents + L"\\Sub9\\inner.txt", 100);
        // The brackets in the name exercise the ^ escaping of file patterns.
        WriteFile(documents + L"\\top[1].txt", 50);
        WriteFile(pictures + L"\\p9.txt", 30);
        WriteFile(desktop + L"\\d9.txt", 20);
        // Data9 holds keep\k1.txt (40 bytes), skip\s1.txt (60) and loose[2].txt (70); the tests
        // tick keep and loose[2].txt and leave skip out.
        RemoveTree(data);
        ::CreateDirectoryW(data.c_str(), nullptr);
        ::CreateDirectoryW((data + L"\\keep").c_str(), nullptr);
        ::CreateDirectoryW((data + L"\\skip").c_str(), nullptr);
        WriteFile(data + L"\\keep\\k1.txt", 40);
        WriteFile(data + L"\\skip\\s1.txt", 60);
        WriteFile(data + L"\\loose[2].txt", 70);
        // A tree that keeps the counting busy for a while (kept between runs).
        if (::GetFileAttributesW((big + L"\\f39\\249.bin").c_str()) == INVALID_FILE_ATTRIBUTES) {
            ::CreateDirectoryW(big.c_str(), nullptr);
            // 40 folders of 250 one-byte files each, 10,000 files in all, built only when
            // f39\249.bin, the last file written, is missing.
            for (int f = 0; f < 40; ++f) {
                std::wstring folder = big + L"\\f" + std::to_wstring(f);
                ::CreateDirectoryW(folder.c_str(), nullptr);
                for (int i = 0; i < 250; ++i) WriteFile(folder + L"\\" + std::to_wstring(i) + L".bin", 1);
            }
        }
    }
    // Removes what the constructor wrote, except Big9, which stays for the next run.
    ~DataFixture() {
        RemoveTree(documents + L"\\Sub9");
        ::DeleteFileW((documents + L"\\top[1].txt").c_str());
        ::DeleteFileW((pictures + L"\\p9.txt").c_str());
        ::DeleteFileW((desktop + L"\\d9.txt").c_str());
        RemoveTree(data);
    }
};

}  // namespace

TEST(DataSelection, TheSendingPcChoosesItsData) {
    DataFixture fixture;
    WizardSession w;
    ASSERT_TRUE(w.started());
    ::DeleteFileW((w.ProgramFolder() + L"\\PCInfo.txt").c_str());
    w.Next();
    w.ChooseType(true, true);
    w.Next();
    ASSERT_EQ(w.Page(), gui::kDataPage);
    HWND page = w.Control(gui::kDataPage);

    // The accounts come about a second after start; the first count follows.
    ASSERT_TRUE(WaitUntil([&] { return w.NextEnabled(); }, 30000)) << "the first count ends";
    HWND account = ::GetDlgItem(page, kAccount0);
    ASSERT_TRUE(gui::Visible(account)) << "the current user's account button";
    EXPECT_FALSE(gui::Enabled(account)) << "the current user's button is pressed";
    EXPECT_TRUE(gui::Visible(::GetDlgItem(page, kSystemCheck)));
    EXPECT_FALSE(gui::Enabled(::GetDlgItem(page, kSystemCheck)));
    std::wstring documentsLabel = gui::Text(::GetDlgItem(page, kDocumentLabel));
    EXPECT_EQ(documentsLabel, L"Documents\n150 Bytes") << "the category with its size";
    EXPECT_EQ(::SendMessageW(::GetDlgItem(page, kDocumentCheck), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_NE(gui::Text(::GetDlgItem(page, kFileCount)).find(L": "), std::wstring::npos);
    gui::Screenshot(L"data-categories");

    // Advanced mode: the tree of the local drives.
    gui::Click(::GetDlgItem(page, kAdvanced));
    HWND treeWindow = ::GetDlgItem(page, kTree);
    ASSERT_TRUE(gui::Visible(treeWindow));
    EXPECT_FALSE(gui::Visible(::GetDlgItem(page, kDocumentCheck)));
    RemoteTree tree(treeWindow);
    ASSERT_TRUE(tree.ok());
    HTREEITEM drive = tree.Drive(L'C');
    ASSERT_TRUE(drive);
    // The tree does not start empty: it opens on the selection the categories made.
    EXPECT_EQ(tree.State(drive), 5) << "the categories mark the system drive partly checked";

    // Documents: leave the folder but pick one folder below it.
    std::wstring docsRel = fixture.documents.substr(3);  // users\<name>\Documents
    HTREEITEM docs = drive;
    // Descends to the Documents item one component at a time, asserting each step so a missing
    // part names itself in the failure.
    for (size_t start = 0; start < docsRel.size();) {
        size_t end = docsRel.find(L'\\', start);
        std::wstring part = docsRel.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        docs = tree.Find(docs, part);
        ASSERT_TRUE(docs) << "tree item " << std::string(part.begin(), part.end());
        start = end == std::wstring::npos ? docsRel.size() : end + 1;
    }
    EXPECT_EQ(tree.State(docs), 4);
    // Expected transitions: Documents starts at state 4 and a click turns it to 1; ticking Sub9
    // below it then gives Sub9 4 and Documents 5.
    ASSERT_TRUE(tree.ClickCheck(docs));
    EXPECT_EQ(tree.State(docs), 1);
    HTREEITEM sub = tree.Find(docs, L"Sub9");
    ASSERT_TRUE(sub);
    ASSERT_TRUE(tree.ClickCheck(sub));
    EXPECT_EQ(tree.State(sub), 4);
    EXPECT_EQ(tree.State(docs), 5);
    // Each click starts a new count; waiting for Next keeps the following clicks from overlapping
    // it.
    ASSERT_TRUE(WaitUntil([&] { return w.NextEnabled(); }, 20000));

    // A folder and a file of another place.
    HTREEITEM data = tree.Find(drive, L"Data9");
    ASSERT_TRUE(data);
    HTREEITEM keep = tree.Find(data, L"keep");
    HTREEITEM loose = tree.Find(data, L"loose[2].txt");
    ASSERT_TRUE(keep && loose);
    ASSERT_TRUE(tree.ClickCheck(keep));
    ASSERT_TRUE(tree.ClickCheck(loose));
    // Ticking one folder and one file below Data9 leaves Data9 at state 5.
    EXPECT_EQ(tree.State(data), 5);
    ASSERT_TRUE(WaitUntil([&] { return w.NextEnabled(); }, 20000));

    // A big folder: Next waits for its count, and the wizard keeps answering meanwhile.
    HTREEITEM big = tree.Find(drive, L"Big9");
    ASSERT_TRUE(big);
    // No settle after this click, so the loop below can see Next go off while the 10,000 files are
    // counted.
    ASSERT_TRUE(tree.ClickCheck(big, false));
    bool sawDisabled = false, answered = true;
    // Finishes only once Next has been seen disabled and then enabled again; every poll that finds
    // it disabled also checks that the wizard's window still answers.
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (!w.NextEnabled()) {
                sawDisabled = true;
                answered = answered && Answers(w.window());
            }
            return sawDisabled && w.NextEnabled();
        },
        60000));
    EXPECT_TRUE(sawDisabled) << "Next is disabled while the count runs";
    EXPECT_TRUE(answered) << "the wizard answers while it counts";
    EXPECT_FALSE(w.BackEnabled() && !w.NextEnabled());
    EXPECT_NE(gui::Text(::GetDlgItem(page, kFileCount)).find(L"100"), std::wstring::npos)
        << "the big folder's 10000 files are counted";
    gui::Screenshot(L"data-advanced");
    // Unticks Big9 again, which is why the rules below hold no Big9 pattern.
    ASSERT_TRUE(tree.ClickCheck(big));
    ASSERT_TRUE(WaitUntil([&] { return w.NextEnabled(); }, 20000));

    // Back to the categories: unchecking DOCUMENT takes the folder picked below it along.
    gui::Click(account);
    EXPECT_FALSE(gui::Visible(treeWindow));
    HWND documentCheck = ::GetDlgItem(page, kDocumentCheck);
    EXPECT_EQ(::SendMessageW(documentCheck, BM_GETCHECK, 0, 0), BST_CHECKED) << "a pick below it marks the category";
    // Unticking Documents also drops the Sub9 pick below it, so neither Documents pattern appears
    // in the rules.
    gui::Click(documentCheck);
    EXPECT_EQ(::SendMessageW(documentCheck, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    ASSERT_TRUE(WaitUntil([&] { return w.NextEnabled(); }, 20000));
    gui::Screenshot(L"data-categories-unchecked");
    std::wstring totalText = gui::Text(::GetDlgItem(page, kTotalSize));
    EXPECT_FALSE(totalText.empty());

    // This Next writes PCInfo.txt and the rules file; reaching the USB drive page shows it was
    // accepted.
    w.Next();
    ASSERT_EQ(w.Page(), gui::kUsbDrivePage);

    // PCInfo.txt: the account and the drives.
    const std::wstring info = w.ProgramFolder() + L"\\PCInfo.txt";
    std::wstring account1 = gui::ProfileValue(info, L"ACCOUNT", L"ACCOUNT1");
    wchar_t user[128] = {};
    DWORD size = 128;
    ::GetUserNameW(user, &size);
    // ACCOUNT1 must hold the current user name framed by commas, compared ignoring case.
    EXPECT_NE(Lower(account1).find(L"," + Lower(user) + L","), std::wstring::npos) << "ACCOUNT1";
    // The test PC's drives are B: (the build folder, a fixed disk) and C:.
    std::wstring vol1;
    // Reads VOL1 to VOL4 and stops at the first entry naming C:; vol1 keeps the last value read.
    for (int i = 1; i <= 4 && vol1.find(L"(C:),") == std::wstring::npos; ++i)
        vol1 = gui::ProfileValue(info, L"DISK", (L"VOL" + std::to_wstring(i)).c_str());
    EXPECT_NE(vol1.find(L"(C:),"), std::wstring::npos) << "VOL1";

    // The rules file of this PC's tools: one pattern per chosen folder and file.
    const bool is64 = [] {
        SYSTEM_INFO si;
        ::GetNativeSystemInfo(&si);
        return si.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
    }();
    const std::wstring tools = w.ProgramFolder() + (is64 ? L"\\x64" : L"\\x86");
    std::vector<std::wstring> patterns = Patterns(ReadText(tools + L"\\MigCustom.xml"));
    ASSERT_FALSE(patterns.empty());
    std::set<std::wstring> unique(patterns.begin(), patterns.end());
    // A set smaller than the vector would mean a repeated pattern.
    EXPECT_EQ(unique.size(), patterns.size()) << "no pattern twice";
    auto has = [&](const std::wstring& p) { return unique.count(p) == 1; };
    // The brackets of the file name are escaped with ^ inside the bracketed part.
    EXPECT_TRUE(has(L"C:\\Data9\\ [loose^[2^].txt]"));
    EXPECT_TRUE(has(L"C:\\Data9\\keep\\* [*]"));
    // Pictures and Desktop stay ticked as categories and appear as whole folders.
    EXPECT_TRUE(has(fixture.pictures + L"\\* [*]"));
    EXPECT_TRUE(has(fixture.desktop + L"\\* [*]"));
    EXPECT_FALSE(has(fixture.documents + L"\\* [*]"));
    EXPECT_FALSE(has(fixture.documents + L"\\Sub9\\* [*]"));
    EXPECT_FALSE(has(L"C:\\Big9\\* [*]"));
    // The first pattern must be a file pattern, so file patterns come before folder patterns.
    EXPECT_EQ(patterns.front().find(L"\\* [*]"), std::wstring::npos) << "files come first";

    // The migration tool takes exactly those files.
    w.Close();
    if (w.WaitBox()) w.Answer(true);
    w.Ended();
    std::wstring store = L"C:\\Sel9Store";
    RemoveTree(store);
    // Runs the migration tool's capture with the rules file and has it write the list of the files
    // it took (/listfiles).
    gui::Process scan = gui::Process::Start(
        tools + L"\\scanstate.exe",
        L"\"" + store + L"\" /i:migapp.xml /i:migcustom.xml /config:config.xml /o /c /localonly /listfiles:..\\list9.txt "
        L"/progress:..\\progress9.txt");
    ASSERT_TRUE(scan.valid());
    DWORD code = 1;
    // Up to two minutes for the capture, which must exit with code 0.
    ASSERT_TRUE(scan.WaitExit(120000, &code));
    EXPECT_EQ(code, 0u);
    std::set<std::wstring> expected, captured;
    // The expected files are whatever the patterns take on disk right now.
    for (const std::wstring& p : patterns) FilesOfPattern(p, expected);
    std::wstring list = ReadText(w.ProgramFolder() + L"\\list9.txt");
    // Splits the list at CRLF, skipping empty lines and lowering each path.
    for (size_t start = 0; start < list.size();) {
        size_t end = list.find(L"\r\n", start);
        if (end == std::wstring::npos) end = list.size();
        if (end > start) captured.insert(Lower(list.substr(start, end - start)));
        start = end + 2;
    }
    std::set<std::wstring> expectedLower;
    for (const std::wstring& f : expected) expectedLower.insert(Lower(f));
    // Set equality: nothing captured beyond the patterns and nothing left out.
    EXPECT_EQ(captured, expectedLower);
    EXPECT_EQ(captured.count(Lower(L"C:\\Data9\\keep\\k1.txt")), 1u);
    EXPECT_EQ(captured.count(Lower(L"C:\\Data9\\loose[2].txt")), 1u);
    EXPECT_EQ(captured.count(Lower(fixture.pictures + L"\\p9.txt")), 1u);
    // Spot checks: unticked Documents and Data9\skip stay out of the capture.
    EXPECT_EQ(captured.count(Lower(fixture.documents + L"\\Sub9\\inner.txt")), 0u);
    EXPECT_EQ(captured.count(Lower(fixture.documents + L"\\top[1].txt")), 0u);
    EXPECT_EQ(captured.count(Lower(L"C:\\Data9\\skip\\s1.txt")), 0u);
    RemoveTree(store);
}

TEST(DataSelection, AnEarlierStoreIsKeptOrCapturedAgain) {
    // Runs once keeping the earlier store and once capturing again.
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keep the store" : "capture again");
        WizardSession w;
        ASSERT_TRUE(w.started());
        const std::wstring store = w.ProgramFolder() + L"\\USMT\\USMT.MIG";
        ::CreateDirectoryW((w.ProgramFolder() + L"\\USMT").c_str(), nullptr);
        // An earlier store file of 64 bytes in the USMT folder.
        WriteFile(store, 64);
        // What the earlier run wrote with its store: its rules and its selection's drives.
        const std::string earlierRules = "<migration urn=\"earlier run\"/>";
        // Both architectures' rules files get the earlier content, so the check below holds
        // whichever one the wizard would use.
        const std::wstring rules[2] = {w.ProgramFolder() + L"\\x86\\MigCustom.xml",
                                       w.ProgramFolder() + L"\\x64\\MigCustom.xml"};
        for (const auto& path : rules) ASSERT_TRUE(gui::WriteFileBytes(path, earlierRules));
        // PCInfo.txt gets an earlier VOL1 entry that must survive when the store is kept.
        const std::wstring info = w.ProgramFolder() + L"\\PCInfo.txt";
        ::WritePrivateProfileStringW(L"DISK", L"VOL1", L"Earlier (C:),123456", info.c_str());
        w.Next();
        w.ChooseType(true, false);
        w.Next();
        // With a store present, the second Next asks a question instead of showing the data page.
        ASSERT_TRUE(w.WaitBox()) << "the question about the earlier store";
        gui::Screenshot(L"data-earlier-store");
        w.Answer(!keep);  // YES: capture again; NO: keep the store and wait for the new PC
        // Waits until the answer has moved the wizard off the type page.
        WaitUntil([&] { return w.Page() != gui::kTypePage; }, 10000);
        if (keep) {
            EXPECT_EQ(w.Page(), gui::kWaitPage) << "straight on to waiting with the earlier store";
            EXPECT_NE(::GetFileAttributesW(store.c_str()), INVALID_FILE_ATTRIBUTES);
            // The store goes with the rules it was captured with (the receiving PC applies it
            // with them), not with rules for a selection this start never showed.
            for (const auto& path : rules) EXPECT_EQ(gui::ReadFileBytes(path), earlierRules) << path;
            EXPECT_EQ(gui::ProfileValue(info, L"DISK", L"VOL1"), L"Earlier (C:),123456");
        } else {
            EXPECT_EQ(w.Page(), gui::kDataPage);
            // Capturing again deletes the earlier store before the selection starts.
            EXPECT_EQ(::GetFileAttributesW(store.c_str()), INVALID_FILE_ATTRIBUTES) << "the store is deleted";
        }
        ::DeleteFileW(store.c_str());
    }
}

TEST(DataSelection, ComingBackSelectsEveryCategoryAgain) {
    DataFixture fixture;
    WizardSession w;
    ASSERT_TRUE(w.started());
    w.Next();
    w.ChooseType(true, false);
    w.Next();
    ASSERT_EQ(w.Page(), gui::kDataPage);
    HWND page = w.Control(gui::kDataPage);
    ASSERT_TRUE(WaitUntil([&] { return w.NextEnabled(); }, 30000));
    HWND documentCheck = ::GetDlgItem(page, kDocumentCheck);
    // Documents is unticked so that the count after coming back can be compared.
    gui::Click(documentCheck);
    ASSERT_EQ(::SendMessageW(documentCheck, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    ASSERT_TRUE(WaitUntil([&] { return w.NextEnabled(); }, 20000));
    // The file counter without Documents, compared after coming back.
    const std::wstring filesWithout = gui::Text(::GetDlgItem(page, kFileCount));

    w.Next();
    ASSERT_EQ(w.WaitPage(gui::kWaitPage), gui::kWaitPage);
    // The wait page keeps Back off while it waits; its Back row still leads here.
    gui::Settle(1000);
    w.Post(WM_ENABLEBUTTONS, 1, 0);
    w.Back();
    ASSERT_EQ(w.Page(), gui::kDataPage);
    ASSERT_TRUE(WaitUntil([&] { return w.NextEnabled(); }, 30000)) << "the page counts again";
    EXPECT_EQ(::SendMessageW(documentCheck, BM_GETCHECK, 0, 0), BST_CHECKED) << "every category is selected again";
    // A different counter text shows the count ran again with Documents back in.
    EXPECT_NE(gui::Text(::GetDlgItem(page, kFileCount)), filesWithout) << "and counted again";
    gui::Click(::GetDlgItem(page, kAdvanced));
    RemoteTree tree(::GetDlgItem(page, kTree));
    ASSERT_TRUE(tree.ok());
    HTREEITEM drive = tree.Drive(L'C');
    ASSERT_TRUE(drive);
    EXPECT_EQ(tree.State(drive), 5) << "the rebuilt tree shows the categories again";
    // Compares C: only with the top-level item right after it.
    EXPECT_FALSE(tree.Sibling(drive) && tree.Text(tree.Sibling(drive)) == tree.Text(drive)) << "no drive twice";
}

// A click in the tree never drops what the tree does not show: the mail folder below the
// hidden application-data folder, and the hidden entries of a folder that was ticked whole
// and is partly ticked now.
TEST(DataSelection, ATreeClickKeepsWhatTheTreeDoesNotShow) {
    DataFixture fixture;
    const std::wstring localData = ShellFolder(CSIDL_LOCAL_APPDATA);
    // The parent of the local application-data folder; hiding it keeps the mail folder below it
    // out of the tree's view.
    const std::wstring appData = localData.substr(0, localData.rfind(L'\\'));
    const std::wstring mail = localData + L"\\Microsoft\\Outlook";
    ::CreateDirectoryW((localData + L"\\Microsoft").c_str(), nullptr);
    ::CreateDirectoryW(mail.c_str(), nullptr);
    // A 90-byte mail file below the hidden folder.
    WriteFile(mail + L"\\mail9.pst", 90);
    const DWORD appDataAttributes = ::GetFileAttributesW(appData.c_str());
    ::SetFileAttributesW(appData.c_str(), appDataAttributes | FILE_ATTRIBUTE_HIDDEN);
    // A hidden .git folder inside Data9 with one 25-byte file; the fixture's removal of Data9
    // deletes it afterwards.
    const std::wstring git = fixture.data + L"\\.git";
    ::CreateDirectoryW(git.c_str(), nullptr);
    WriteFile(git + L"\\config", 25);
    ::SetFileAttributesW(git.c_str(), FILE_ATTRIBUTE_HIDDEN);
    // Restores the application-data attributes and removes the mail folder when the test returns,
    // also through a failed ASSERT; declared after the fixture, it runs before the fixture's
    // cleanup.
    struct Restore {
        std::wstring appData, mail;
        DWORD attributes;
        ~Restore() {
            ::SetFileAttributesW(appData.c_str(), attributes);
            RemoveTree(mail);
        }
    } restore{appData, mail, appDataAttributes};

    WizardSession w;
    ASSERT_TRUE(w.started());
    w.Next();
    w.ChooseType(true, true);
    w.Next();
    ASSERT_EQ(w.Page(), gui::kDataPage);
    HWND page = w.Control(gui::kDataPage);
    ASSERT_TRUE(WaitUntil([&] { return w.NextEnabled(); }, 30000));
    // File counter with the categories only, before any tree click.
    const long long filesBefore = CounterValue(::GetDlgItem(page, kFileCount));

    gui::Click(::GetDlgItem(page, kAdvanced));
    RemoteTree tree(::GetDlgItem(page, kTree));
    ASSERT_TRUE(tree.ok());
    HTREEITEM drive = tree.Drive(L'C');
    ASSERT_TRUE(drive);
    // Data9 ticked whole, then one of its folders unticked: Data9 is partly ticked.
    HTREEITEM data = tree.Find(drive, L"Data9");
    ASSERT_TRUE(data);
    // Ticking Data9 whole takes keep, skip, loose[2].txt and the hidden .git.
    ASSERT_TRUE(tree.ClickCheck(data));
    ASSERT_TRUE(WaitUntil([&] { return w.NextEnabled(); }, 20000));
    HTREEITEM skip = tree.Find(data, L"skip");
    ASSERT_TRUE(skip);
    // Unticking skip leaves Data9 partly ticked (state 5), which must still keep .git although the
    // tree does not list it.
    ASSERT_TRUE(tree.ClickCheck(skip));
    EXPECT_EQ(tree.State(data), 5);
    ASSERT_TRUE(WaitUntil([&] { return w.NextEnabled(); }, 20000));
    // Before: the categories; now also keep\k1.txt, loose[2].txt and .git\config.
    EXPECT_EQ(CounterValue(::GetDlgItem(page, kFileCount)), filesBefore + 3) << "the mail file is still counted";
    gui::Screenshot(L"data-hidden-kept");

    // Next writes the rules; each check below expands them against the disk.
    const std::set<std::wstring> rules = RulesAfterNext(w);
    ASSERT_FALSE(rules.empty());
    EXPECT_TRUE(Takes(rules, mail + L"\\mail9.pst")) << "the mail folder is still selected";
    EXPECT_TRUE(Takes(rules, git + L"\\config")) << "the hidden folder of the partly ticked folder";
    EXPECT_TRUE(Takes(rules, fixture.data + L"\\keep\\k1.txt"));
    EXPECT_TRUE(Takes(rules, fixture.data + L"\\loose[2].txt"));
    EXPECT_FALSE(Takes(rules, fixture.data + L"\\skip\\s1.txt"));
}

// Unticking a category leaves it out of the capture and the count, whatever is ticked above it.
TEST(DataSelection, UntickingACategoryBelowATickedFolderLeavesItOut) {
    DataFixture fixture;
    // The user's profile folder, which the test expects to hold Documents, Desktop and Pictures.
    const std::wstring profile = ShellFolder(CSIDL_PROFILE);
    WizardSession w;
    ASSERT_TRUE(w.started());
    w.Next();
    w.ChooseType(true, true);
    w.Next();
    ASSERT_EQ(w.Page(), gui::kDataPage);
    HWND page = w.Control(gui::kDataPage);
    ASSERT_TRUE(WaitUntil([&] { return w.NextEnabled(); }, 30000));

    gui::Click(::GetDlgItem(page, kAdvanced));
    RemoteTree tree(::GetDlgItem(page, kTree));
    ASSERT_TRUE(tree.ok());
    HTREEITEM drive = tree.Drive(L'C');
    // Walked from C: through each component of the profile path.
    HTREEITEM home = ItemOfPath(tree, drive, profile);
    ASSERT_TRUE(home) << "the profile folder in the tree";
    // Ticks the profile folder whole, which reads as state 4.
    ASSERT_TRUE(tree.ClickCheck(home));
    EXPECT_EQ(tree.State(home), 4);
    ASSERT_TRUE(WaitUntil([&] { return w.NextEnabled(); }, 30000));
    const long long filesWith = CounterValue(::GetDlgItem(page, kFileCount));

    // Back to the categories, where Documents is still ticked.
    gui::Click(::GetDlgItem(page, kAccount0));
    HWND documentCheck = ::GetDlgItem(page, kDocumentCheck);
    ASSERT_EQ(::SendMessageW(documentCheck, BM_GETCHECK, 0, 0), BST_CHECKED);
    gui::Click(documentCheck);
    ASSERT_EQ(::SendMessageW(documentCheck, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    ASSERT_TRUE(WaitUntil([&] { return w.NextEnabled(); }, 30000));
    // Documents holds top[1].txt and Sub9\inner.txt of the fixture (and whatever else is there).
    EXPECT_LE(CounterValue(::GetDlgItem(page, kFileCount)), filesWith - 2) << "Documents is no longer counted";
    gui::Click(::GetDlgItem(page, kAdvanced));
    // The same tree window is shown again, so the earlier handles still apply; the unticked
    // category below it makes the profile folder partly ticked.
    EXPECT_EQ(tree.State(home), 5) << "the profile folder is partly ticked now";

    const std::set<std::wstring> rules = RulesAfterNext(w);
    ASSERT_FALSE(rules.empty());
    EXPECT_FALSE(Takes(rules, fixture.documents + L"\\top[1].txt")) << "Documents is left out";
    EXPECT_FALSE(Takes(rules, fixture.documents + L"\\Sub9\\inner.txt"));
    // The rest of the profile still goes in: the Desktop and Pictures files are taken.
    EXPECT_TRUE(Takes(rules, fixture.desktop + L"\\d9.txt")) << "the rest of the profile folder stays";
    EXPECT_TRUE(Takes(rules, fixture.pictures + L"\\p9.txt"));
}

// The categories are measured off the window's thread: with a large category folder the
// wizard keeps answering from its start until the first count, sizes included, lets Next on;
// by then every category shows its size.
TEST(DataSelection, TheWindowAnswersWhileTheCategoriesAreMeasured) {
    DataFixture fixture;  // C:\Big9: 10,000 files
    // My Music points at Big9 before the wizard starts, so measuring the Music category walks
    // 10,000 files; the override is undone when the test returns.
    ShellFolderOverride music(L"My Music", fixture.big);
    WizardSession w;
    ASSERT_TRUE(w.started());
    // The prober sends WM_NULL about every 20 ms, each send allowed one second, and counts the
    // sends that went unanswered.
    std::atomic<bool> probing{true};
    std::atomic<int> unanswered{0};
    HWND window = w.window();
    std::thread prober([&] {
        while (probing.load()) {
            if (!Answers(window, 1000)) ++unanswered;
            ::Sleep(20);
        }
    });
    w.Next();
    w.ChooseType(true, true);
    w.Next();
    // Results are only captured here; an ASSERT that returned before join would destroy a joinable
    // std::thread, which calls std::terminate.
    const bool onPage = w.Page() == gui::kDataPage;
    HWND page = w.Control(gui::kDataPage);
    const bool counted = onPage && WaitUntil([&] { return w.NextEnabled(); }, 60000);
    const std::wstring musicLabel = gui::Text(::GetDlgItem(page, kMusicLabel));
    // Stops and joins the prober before any ASSERT can return from the test.
    probing = false;
    prober.join();
    ASSERT_TRUE(onPage);
    ASSERT_TRUE(counted) << "the first count ends";
    EXPECT_EQ(unanswered.load(), 0) << "the wizard stopped answering while the categories were measured";
    // The Music label is the name, a line break, then the size; the size is the part after the
    // break.
    const size_t line = musicLabel.find(L'\n');
    ASSERT_NE(line, std::wstring::npos);
    const std::wstring size = musicLabel.substr(line + 1);
    EXPECT_FALSE(size.empty()) << "Next came on before the size was known";
    // Not zero, since Big9 holds 10,000 one-byte files.
    EXPECT_NE(size, L"0 Bytes") << "the large folder's size";
    gui::Screenshot(L"data-measured");
}
