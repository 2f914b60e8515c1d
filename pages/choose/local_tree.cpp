/*
 * Builds and drives the data page's folder tree over the shell namespace. FillTree inserts the
 * local fixed drives, and EnsureChildren adds a folder's entries only when its item is first
 * expanded or selected, so the tree grows as the user opens it. Each shell item owns an absolute
 * item id list in its lParam: InsertShellItem takes it over and TVN_DELETEITEMW frees it. Check
 * changes go through ToggleItem, which sets the loaded subtree, then the item, then recomputes
 * every ancestor with ParentStateFor. SetPathCheck finds a path's item from the drive roots down
 * and sets it the same way, without telling the owner.
 */
#include "pages/choose/local_tree.h"

#include <shellapi.h>
#include <shlwapi.h>
#include <winioctl.h>

#include "wizard/wizard_codes.h"

namespace {

constexpr COLORREF kTreeTextColor = RGB(118, 118, 118);
constexpr int kItemHeight = 20;
constexpr UINT kCheckStripId = 194;

// Compares two paths without a trailing backslash of the longer one mattering.
std::wstring WithoutTrailingSlash(std::wstring path) {
    // Only one trailing backslash is dropped and a lone "\" is kept, so "C:\" becomes "C:", the
    // form SetPathCheck and CheckPathBelow compare.
    if (path.size() > 1 && path.back() == L'\\') path.pop_back();
    return path;
}

// Letter case aside, as the file system compares paths.
bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
    // An empty prefix never matches, and only the first prefix.size() characters of text are
    // compared. CheckPathBelow appends a backslash to the prefix so that "C:\Database" does not
    // count as lying below "C:\Data".
    return !prefix.empty() && text.size() >= prefix.size() &&
           ::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, text.c_str(), static_cast<int>(prefix.size()),
                            prefix.c_str(), static_cast<int>(prefix.size())) == CSTR_EQUAL;
}

// Whether "%s\*.*" of a folder lists anything besides "." and "..".
bool FolderHasEntries(const std::wstring& folder) {
    std::wstring pattern = folder;
    if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
    pattern += L"*.*";
    WIN32_FIND_DATAW data;
    HANDLE h = ::FindFirstFileW(pattern.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    do {
        const wchar_t* n = data.cFileName;
        // Only "." and ".." are skipped, and the loop stops at the first other entry, so even a
        // large folder costs one or two reads.
        if (!(n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0)))) found = true;
    } while (!found && ::FindNextFileW(h, &data));
    ::FindClose(h);
    return found;
}

// An hourglass for the time of one scope.
class CWaitCursor {
public:
    // Keeps the cursor that was showing so that the destructor restores it when the scope ends,
    // early returns included.
    CWaitCursor() : m_old(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
    ~CWaitCursor() { ::SetCursor(m_old); }

private:
    HCURSOR m_old;
};

}  // namespace

// A partly checked child decides at once. A child with no state image (0) counts as unchecked, and
// an empty list gives unchecked. Example: {4, 1} sets both flags and yields 5, {4, 4} yields 4,
// and {1, 5} returns 5 at the second child.
int ParentStateFor(const std::vector<int>& childStates) {
    bool anyChecked = false, anyUnchecked = false;
    for (int state : childStates) {
        if (state == tree_state::kPartly) return tree_state::kPartly;
        if (state == tree_state::kChecked) anyChecked = true;
        else anyUnchecked = true;
    }
    if (!anyChecked) return tree_state::kUnchecked;
    if (!anyUnchecked) return tree_state::kChecked;
    return tree_state::kPartly;
}

CLocalTree::CLocalTree() {
    ::SHGetDesktopFolder(&m_desktopFolder);
    ::SHGetMalloc(&m_shellAllocator);
}

// Only the state strip is destroyed; the small-icon list set in FillTree is the system's, obtained
// from SHGetFileInfoW.
CLocalTree::~CLocalTree() {
    if (m_desktopIdList) ::CoTaskMemFree(m_desktopIdList);
    if (m_stateImages) ::ImageList_Destroy(m_stateImages);
    if (m_shellAllocator) m_shellAllocator->Release();
    if (m_desktopFolder) m_desktopFolder->Release();
}

// ---- states ----

int CLocalTree::GetItemState(HTREEITEM item) const {
    UINT state = static_cast<UINT>(::SendMessageW(m_hWnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item),
                                                  TVIS_STATEIMAGEMASK));
    // The state image index sits in bits 12 to 15 of the item state: state 4 is stored as 0x4000
    // and read back as 0x4000 >> 12 = 4. An item without a state image reads 0.
    return static_cast<int>((state & TVIS_STATEIMAGEMASK) >> 12);
}

void CLocalTree::SetItemState(HTREEITEM item, int state) {
    TVITEMW tv{};
    tv.mask = TVIF_STATE | TVIF_HANDLE;
    tv.hItem = item;
    tv.stateMask = TVIS_STATEIMAGEMASK;
    // stateMask limits the update to the state image bits, so selection and expansion bits of the
    // item stay as they are.
    tv.state = INDEXTOSTATEIMAGEMASK(state);
    ::SendMessageW(m_hWnd, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
}

// Reaches only children already inserted; children that EnsureChildren loads later take their
// state from the parent there.
void CLocalTree::SetSubtreeState(HTREEITEM item, int state) {
    for (HTREEITEM child = TreeView_GetChild(m_hWnd, item); child; child = TreeView_GetNextSibling(m_hWnd, child)) {
        SetItemState(child, state);
        SetSubtreeState(child, state);
    }
}

// Walks from the item's parent up to the root, so each ancestor is computed from children whose
// states are already final.
void CLocalTree::RecomputeParents(HTREEITEM item) {
    for (HTREEITEM parent = TreeView_GetParent(m_hWnd, item); parent; parent = TreeView_GetParent(m_hWnd, parent)) {
        if (GetItemState(parent) == 0) break;  // no state image: nothing to recompute
        std::vector<int> states;
        for (HTREEITEM child = TreeView_GetChild(m_hWnd, parent); child; child = TreeView_GetNextSibling(m_hWnd, child))
            states.push_back(GetItemState(child));
        SetItemState(parent, ParentStateFor(states));
    }
}

void CLocalTree::ToggleItem(HTREEITEM item, int state) {
    if (!item) return;
    const bool userClick = state == 0;
    // A checked item becomes unchecked; an unchecked or partly checked one becomes checked.
    if (userClick) state = GetItemState(item) == tree_state::kChecked ? tree_state::kUnchecked : tree_state::kChecked;
    SetSubtreeState(item, state);
    // The item must hold its new state before RecomputeParents reads it for the parent.
    SetItemState(item, state);
    RecomputeParents(item);
    // Only user clicks reach the owner, with the item in wParam and the new state (1 or 4) in
    // lParam.
    if (userClick && owner)
        ::SendMessageW(owner, WM_TREECHECKCHANGED, reinterpret_cast<WPARAM>(item), state);
}

// ---- shell objects ----

LPCITEMIDLIST CLocalTree::ItemIdList(HTREEITEM item) const {
    TVITEMW tv{};
    tv.mask = TVIF_PARAM | TVIF_HANDLE;
    tv.hItem = item;
    // Plain items carry lParam 0, so the result is nullptr for them as well as for a failed
    // lookup.
    if (!::SendMessageW(m_hWnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv))) return nullptr;
    return reinterpret_cast<LPCITEMIDLIST>(tv.lParam);
}

std::wstring CLocalTree::ItemPath(HTREEITEM item) const {
    LPCITEMIDLIST ids = ItemIdList(item);
    wchar_t path[MAX_PATH] = {};
    if (!ids || !::SHGetPathFromIDListW(ids, path)) return {};
    return path;
}

bool CLocalTree::IsFolderItem(HTREEITEM item) const {
    LPCITEMIDLIST ids = ItemIdList(item);
    if (!ids || !m_desktopFolder) return false;
    IShellFolder* folder = nullptr;
    HRESULT hr = m_desktopFolder->BindToObject(ids, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder));
    if (FAILED(hr) || !folder) return false;
    folder->Release();
    // Some shells open zip files and the like as folders: only a file-system directory counts.
    DWORD attributes = ::GetFileAttributesW(ItemPath(item).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CLocalTree::IsSpecialFolder(LPCITEMIDLIST absolute, int csidl) const {
    LPITEMIDLIST special = nullptr;
    if (FAILED(::SHGetSpecialFolderLocation(nullptr, csidl, &special)) || !special) return false;
    // CompareIDs returns its ordering in the code part of the HRESULT; a code of 0 means both id
    // lists name the same object.
    bool same = m_desktopFolder && HRESULT_CODE(m_desktopFolder->CompareIDs(0, absolute, special)) == 0;
    ::CoTaskMemFree(special);
    return same;
}

std::wstring CLocalTree::DisplayText(IShellFolder* parentFolder, LPCITEMIDLIST child) const {
    STRRET name{};
    if (FAILED(parentFolder->GetDisplayNameOf(child, SHGDN_NORMAL, &name))) return {};
    wchar_t* wide = nullptr;
    if (FAILED(::StrRetToStrW(&name, child, &wide)) || !wide) return {};
    std::wstring text = wide;
    ::CoTaskMemFree(wide);
    // The tree shows names as the language's code page renders them; what cannot be shown
    // there is left out rather than shown as question marks.
    const UINT codePage = uiLangId == 1025 ? 1256 : CP_ACP;
    int bytes = ::WideCharToMultiByte(codePage, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // When the name cannot be measured in the code page, it is shown unchanged.
    if (bytes <= 0) return text;
    std::string narrow(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(codePage, 0, text.c_str(), -1, narrow.data(), bytes, nullptr, nullptr);
    int chars = ::MultiByteToWideChar(codePage, 0, narrow.c_str(), -1, nullptr, 0);
    std::wstring back(static_cast<size_t>(chars > 0 ? chars : 1), L'\0');
    ::MultiByteToWideChar(codePage, 0, narrow.c_str(), -1, back.data(), chars);
    // Both conversions count the terminating NUL because of length -1, and this drops it. When the
    // back conversion fails, back holds a single NUL and the result ends up empty.
    back.resize(back.size() - 1);
    std::wstring result;
    // Characters the code page lacks come back as '?'. These, together with any question marks
    // already in the name, are dropped.
    for (wchar_t c : back)
        if (c != L'?' && c != 0) result += c;
    return result;
}

HTREEITEM CLocalTree::InsertPlainItem(HTREEITEM parent, const std::wstring& text, int state) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_STATE | TVIF_PARAM;
    insert.item.pszText = const_cast<wchar_t*>(text.c_str());
    insert.item.stateMask = TVIS_STATEIMAGEMASK;
    insert.item.state = INDEXTOSTATEIMAGEMASK(state);
    // lParam 0 means no shell object: ItemPath returns "", IsFolderItem is false and
    // TVN_DELETEITEMW has nothing to free.
    insert.item.lParam = 0;
    return reinterpret_cast<HTREEITEM>(::SendMessageW(m_hWnd, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

HTREEITEM CLocalTree::InsertShellItem(HTREEITEM parent, LPITEMIDLIST absolute, int state) {
    // The parent folder and the last id of the item give its display name and attributes.
    IShellFolder* parentFolder = nullptr;
    LPCITEMIDLIST last = nullptr;
    // From here the function owns absolute. It is freed on each failure, or else handed to the
    // tree item.
    if (FAILED(::SHBindToParent(absolute, IID_IShellFolder, reinterpret_cast<void**>(&parentFolder), &last)) ||
        !parentFolder) {
        ::CoTaskMemFree(absolute);
        return nullptr;
    }
    std::wstring text = DisplayText(parentFolder, last);
    // GetAttributesOf reads these bits as the attributes asked for and overwrites them with the
    // answer. A failure clears them, so the item gets no overlay, no open icon and no expand
    // button.
    SFGAOF attributes = SFGAO_HASSUBFOLDER | SFGAO_SHARE | SFGAO_FOLDER;
    if (FAILED(parentFolder->GetAttributesOf(1, &last, &attributes))) attributes = 0;
    parentFolder->Release();

    SHFILEINFOW info{};
    UINT flags = SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON;
    if (attributes & SFGAO_SHARE) flags |= SHGFI_LINKOVERLAY;
    ::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(absolute), 0, &info, sizeof(info), flags);
    int image = info.iIcon;
    int selected = image;
    if (attributes & SFGAO_FOLDER) {
        SHFILEINFOW open{};
        ::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(absolute), 0, &open, sizeof(open), flags | SHGFI_OPENICON);
        selected = open.iIcon;
    }
    wchar_t path[MAX_PATH] = {};
    ::SHGetPathFromIDListW(absolute, path);
    // The expand button appears only when the shell reports subfolders and the folder really lists
    // an entry. A folder with files but no subfolder therefore shows no button, although
    // EnsureChildren would list its files.
    const bool children = (attributes & SFGAO_HASSUBFOLDER) && path[0] && FolderHasEntries(path);

    TVINSERTSTRUCTW insert{};
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM | TVIF_STATE;
    insert.item.pszText = const_cast<wchar_t*>(text.c_str());
    insert.item.iImage = image;
    insert.item.iSelectedImage = selected;
    insert.item.cChildren = children ? 1 : 0;
    // The tree item keeps absolute from here on, and TVN_DELETEITEMW in OnNotify frees it; a
    // failed insert frees it below.
    insert.item.lParam = reinterpret_cast<LPARAM>(absolute);
    insert.item.stateMask = TVIS_STATEIMAGEMASK;
    insert.item.state = INDEXTOSTATEIMAGEMASK(state);
    HTREEITEM item =
        reinterpret_cast<HTREEITEM>(::SendMessageW(m_hWnd, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    if (!item) ::CoTaskMemFree(absolute);
    return item;
}

bool CLocalTree::IsUsbDrive(const std::wstring& root) {
    wchar_t drives[256] = {};
    // A result above 255 means the buffer was too small, and then no drive is checked. The list
    // holds NUL-separated roots and ends with an empty string, where the loop stops.
    DWORD length = ::GetLogicalDriveStringsW(255, drives);
    if (length == 0 || length > 255) return false;
    for (const wchar_t* drive = drives; *drive; drive += ::lstrlenW(drive) + 1) {
        UINT type = ::GetDriveTypeW(drive);
        if (type != DRIVE_FIXED && type != DRIVE_REMOVABLE) continue;
        wchar_t device[8];
        wsprintfW(device, L"\\\\.\\%c:", drive[0]);
        HANDLE h = ::CreateFileW(device, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            ::OutputDebugStringW(L"can not open");
            continue;
        }
        STORAGE_PROPERTY_QUERY query{};
        query.PropertyId = StorageAdapterProperty;
        query.QueryType = PropertyStandardQuery;
        BYTE answer[32] = {};
        DWORD got = 0;
        BOOL ok = ::DeviceIoControl(h, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query), answer, sizeof(answer),
                                    &got, nullptr);
        ::CloseHandle(h);
        // Offset 24 of the adapter answer is read as the bus type. Every fixed or removable drive
        // is queried, but true comes only for the one equal to root without regard to case, so
        // root must have the "C:\" form that GetLogicalDriveStringsW lists.
        if (ok && got > 24 && answer[24] == 7 /* USB bus */ && ::lstrcmpiW(drive, root.c_str()) == 0) return true;
    }
    return false;
}

void CLocalTree::FillTree() {
    if (!m_hWnd || !m_desktopFolder) return;
    // The desktop id list is fetched once and kept until the destructor; here it only serves to
    // obtain the system small-icon list.
    if (!m_desktopIdList) ::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &m_desktopIdList);

    if (!m_stateImages) {
        // Loaded once from the program's own resources, cut into images 16 pixels wide, with white
        // as the transparent colour.
        m_stateImages = ::ImageList_LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kCheckStripId), 16, 0,
                                               RGB(255, 255, 255), IMAGE_BITMAP, LR_CREATEDIBSECTION);
    }
    if (m_stateImages) TreeView_SetImageList(m_hWnd, m_stateImages, TVSIL_STATE);
    if (m_desktopIdList) {
        SHFILEINFOW info{};
        auto system = reinterpret_cast<HIMAGELIST>(
            ::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(m_desktopIdList), 0, &info, sizeof(info),
                             SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
        if (system) TreeView_SetImageList(m_hWnd, system, TVSIL_NORMAL);
    }
    TreeView_SetTextColor(m_hWnd, kTreeTextColor);
    TreeView_SetItemHeight(m_hWnd, kItemHeight);

    // The computer folder holds the drives.
    LPITEMIDLIST computer = nullptr;
    // Without the computer folder the tree stays empty, though the images and colours are already
    // set.
    if (FAILED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer)) || !computer) return;
    IShellFolder* drivesFolder = nullptr;
    IEnumIDList* children = nullptr;
    if (SUCCEEDED(m_desktopFolder->BindToObject(computer, nullptr, IID_IShellFolder,
                                                reinterpret_cast<void**>(&drivesFolder))) &&
        drivesFolder &&
        drivesFolder->EnumObjects(m_hWnd, SHCONTF_FOLDERS, &children) == S_OK && children) {
        LPITEMIDLIST child = nullptr;
        while (children->Next(1, &child, nullptr) == S_OK) {
            LPITEMIDLIST absolute = ::ILCombine(computer, child);
            ::CoTaskMemFree(child);
            if (!absolute) continue;
            // Each test runs only when the earlier ones passed. A drive is kept only when it is
            // not the common documents folder, has a file-system path, is not remote, rootless,
            // removable, optical or on a USB bus, and the shell calls it a file-system object that
            // is not removable.
            bool show = !IsSpecialFolder(absolute, CSIDL_COMMON_DOCUMENTS);
            wchar_t root[MAX_PATH] = {};
            if (show) show = ::SHGetPathFromIDListW(absolute, root) && root[0];
            if (show) {
                UINT type = ::GetDriveTypeW(root);
                // Removable media are left out; the drive type says so where the shell does
                // not mark the item removable (some shells never do).
                show = type != DRIVE_REMOTE && type != DRIVE_NO_ROOT_DIR && type != DRIVE_REMOVABLE &&
                       type != DRIVE_CDROM && !IsUsbDrive(root);
            }
            if (show) {
                LPCITEMIDLIST last = ::ILFindLastID(absolute);
                SFGAOF attributes = SFGAO_FILESYSTEM | SFGAO_REMOVABLE;
                if (FAILED(drivesFolder->GetAttributesOf(1, &last, &attributes))) attributes = 0;
                show = (attributes & SFGAO_FILESYSTEM) && !(attributes & SFGAO_REMOVABLE);
            }
            if (show) InsertShellItem(TVI_ROOT, absolute, tree_state::kUnchecked);
            else ::CoTaskMemFree(absolute);
        }
    }
    if (children) children->Release();
    if (drivesFolder) drivesFolder->Release();
    ::CoTaskMemFree(computer);
}

void CLocalTree::DeleteAllItems() {
    if (m_hWnd) TreeView_DeleteAllItems(m_hWnd);
}

void CLocalTree::EnsureChildren(HTREEITEM item) {
    // An item that already has a child counts as loaded, so children are inserted only once, and
    // later changes on disk do not appear.
    if (!item || TreeView_GetChild(m_hWnd, item)) return;
    LPCITEMIDLIST ids = ItemIdList(item);
    if (!ids || !m_desktopFolder) return;
    CWaitCursor wait;
    IShellFolder* folder = nullptr;
    if (FAILED(m_desktopFolder->BindToObject(ids, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder))) ||
        !folder)
        return;
    IEnumIDList* entries = nullptr;
    // New children start checked only below a checked item; below a partly checked or unchecked
    // one they start unchecked.
    const int state = GetItemState(item) == tree_state::kChecked ? tree_state::kChecked : tree_state::kUnchecked;
    if (folder->EnumObjects(m_hWnd, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &entries) == S_OK && entries) {
        LPITEMIDLIST child = nullptr;
        while (entries->Next(1, &child, nullptr) == S_OK) {
            LPITEMIDLIST absolute = ::ILCombine(ids, child);
            ::CoTaskMemFree(child);
            if (!absolute) continue;
            wchar_t path[MAX_PATH] = {};
            // Entries without a file-system path, the recycle bin, the control panel and anything
            // with the system attribute are left out, and each dropped id list is freed.
            bool show = ::SHGetPathFromIDListW(absolute, path) && path[0] &&
                        !IsSpecialFolder(absolute, CSIDL_BITBUCKET) && !IsSpecialFolder(absolute, CSIDL_CONTROLS);
            if (show) {
                DWORD attributes = ::GetFileAttributesW(path);
                show = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_SYSTEM);
            }
            if (show) InsertShellItem(item, absolute, state);
            else ::CoTaskMemFree(absolute);
        }
        entries->Release();
    }
    folder->Release();
}

// ---- paths ----

void CLocalTree::CheckPathBelow(HTREEITEM parent, const std::wstring& path, int flag, bool markWay) {
    EnsureChildren(parent);
    // Example for C:\Data\Work: below "C:" the child C:\Data starts the path with "C:\Data\", so
    // it is expanded and followed; below it, C:\Data\Work matches exactly and is set.
    for (HTREEITEM child = TreeView_GetChild(m_hWnd, parent); child; child = TreeView_GetNextSibling(m_hWnd, child)) {
        std::wstring childPath = WithoutTrailingSlash(ItemPath(child));
        if (childPath.empty()) continue;
        if (::lstrcmpiW(childPath.c_str(), path.c_str()) == 0) {
            // ToggleItem then recomputes every ancestor up to the drive. Flag 1 checks, and any
            // other value unchecks.
            ToggleItem(child, flag == 1 ? tree_state::kChecked : tree_state::kUnchecked);
        } else if (StartsWith(path, childPath + L"\\")) {
            TreeView_Expand(m_hWnd, child, TVE_EXPAND);
            // The way to the folder is marked; the folder's own change then sets every
            // state on the way as its children decide.
            if (markWay) SetItemState(child, tree_state::kPartly);
            // Only the first level below the drive gets the partly mark, because the recursion
            // passes false.
            CheckPathBelow(child, path, flag, false);
        } else {
            continue;
        }
        // The matched or followed child is collapsed again, so the tree keeps its look apart from
        // the states; its children stay loaded.
        TreeView_Expand(m_hWnd, child, TVE_COLLAPSE);
    }
}

void CLocalTree::SetPathCheck(const std::wstring& rawPath, int flag) {
    if (!m_hWnd) return;
    // Both sides lose their trailing backslash, so "C:\" and "C:" name the same drive, and an item
    // with no path never matches.
    const std::wstring path = WithoutTrailingSlash(rawPath);
    for (HTREEITEM top = TreeView_GetRoot(m_hWnd); top; top = TreeView_GetNextSibling(m_hWnd, top)) {
        const std::wstring root = WithoutTrailingSlash(ItemPath(top));  // such as "C:"
        if (!StartsWith(path, root)) continue;
        if (::lstrcmpiW(root.c_str(), path.c_str()) == 0)
            ToggleItem(top, flag == 1 ? tree_state::kChecked : tree_state::kUnchecked);
        else
            CheckPathBelow(top, path, flag, true);
    }
}

// ---- messages ----

bool CLocalTree::OnNotify(NMHDR* header, LRESULT& result) {
    if (!header || header->hwndFrom != m_hWnd) return false;
    switch (header->code) {
    case TVN_ITEMEXPANDINGW: {
        auto* view = reinterpret_cast<NMTREEVIEWW*>(header);
        // Children are loaded before the tree opens the item, and result 0 lets the expansion go
        // on.
        if (view->action & TVE_EXPAND) EnsureChildren(view->itemNew.hItem);
        result = 0;
        return true;
    }
    case TVN_SELCHANGEDW: {
        auto* view = reinterpret_cast<NMTREEVIEWW*>(header);
        EnsureChildren(view->itemNew.hItem);
        // Selecting an item also loads its children and records its path for the page.
        selectedPath = WithoutTrailingSlash(ItemPath(view->itemNew.hItem));
        result = 0;
        return true;
    }
    case TVN_DELETEITEMW: {
        auto* view = reinterpret_cast<NMTREEVIEWW*>(header);
        // Frees the id list handed over by InsertShellItem; plain items have lParam 0 and skip
        // this.
        if (view->itemOld.lParam) ::CoTaskMemFree(reinterpret_cast<void*>(view->itemOld.lParam));
        result = 0;
        return true;
    }
    case TVN_ITEMCHANGEDW:
        result = 0;
        return true;
    default:
        return false;
    }
}

LRESULT CLocalTree::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {  // a quick second click on a check box is a second toggle
        TVHITTESTINFO hit{};
        // lp holds signed client coordinates. Only a hit on the check box toggles, and the default
        // handling below still selects the item.
        hit.pt = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        HTREEITEM item = TreeView_HitTest(m_hWnd, &hit);
        if (item && (hit.flags & TVHT_ONITEMSTATEICON)) ToggleItem(item, 0);
        break;
    }
    case WM_GETDLGCODE:
        // Enter and Escape belong to the tree: they never reach the dialog that holds it.
        if (lp) {
            auto* message = reinterpret_cast<MSG*>(lp);
            if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE))
                return DLGC_WANTMESSAGE;
        }
        break;
    default:
        break;
    }
    return Default(msg, wp, lp);
}
