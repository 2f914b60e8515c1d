// The folder tree of the data selection page: a tree view with three-state check boxes over
// the shell namespace, showing the PC's local drives and, as the user opens them, their
// folders and files. Each item keeps the absolute item id list of its shell object; its
// check state is its state image (1 unchecked, 4 checked, 5 partly checked). A user click on
// a check box is reported to the owner with WM_TREECHECKCHANGED.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "framework/wnd.h"

namespace tree_state {
constexpr int kUnchecked = 1;
constexpr int kChecked = 4;
constexpr int kPartly = 5;
}  // namespace tree_state

// The state a parent takes from its children: partly checked when any child is partly
// checked, else unchecked when no child is checked, checked when no child is unchecked,
// partly checked when both occur.
int ParentStateFor(const std::vector<int>& childStates);

class CLocalTree : public fw::CWnd {
public:
    CLocalTree();
    ~CLocalTree() override;

    WORD uiLangId = 0;
    HWND owner = nullptr;
    std::wstring selectedPath;  // of the selected item, without trailing backslash

    // Sets up the images and colours and inserts the local drives as top-level items.
    void FillTree();
    // Removes every item.
    void DeleteAllItems();
    // Checks (flag 1) or unchecks (flag 0) the item of a path, opening the way to it; the
    // owner is not told.
    void SetPathCheck(const std::wstring& path, int flag);
    // State 0: a user click (toggle, then tell the owner); 1 or 4: set that state silently.
    void ToggleItem(HTREEITEM item, int state);

    int GetItemState(HTREEITEM item) const;
    void SetItemState(HTREEITEM item, int state);
    // The file-system path of an item ("" when it has none).
    std::wstring ItemPath(HTREEITEM item) const;
    // Whether the shell can open the item as a folder.
    bool IsFolderItem(HTREEITEM item) const;
    // Inserts an item for a shell object (absolute id list, taken over) below parent.
    HTREEITEM InsertShellItem(HTREEITEM parent, LPITEMIDLIST absolute, int state);
    // Inserts an item without a shell object (tests of the check logic).
    HTREEITEM InsertPlainItem(HTREEITEM parent, const std::wstring& text, int state);
    // Inserts the children of an item once (on its first expansion or selection).
    void EnsureChildren(HTREEITEM item);

    // The page hands the tree's notifications over (WM_NOTIFY from the tree); true when handled.
    bool OnNotify(NMHDR* header, LRESULT& result);

    // The drive filter of the tree: true when a drive root belongs to a USB device.
    static bool IsUsbDrive(const std::wstring& root);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void SetSubtreeState(HTREEITEM item, int state);
    void RecomputeParents(HTREEITEM item);
    void CheckPathBelow(HTREEITEM parent, const std::wstring& path, int flag, bool markWay);
    LPCITEMIDLIST ItemIdList(HTREEITEM item) const;
    std::wstring DisplayText(IShellFolder* parentFolder, LPCITEMIDLIST child) const;
    bool IsSpecialFolder(LPCITEMIDLIST absolute, int csidl) const;

    IShellFolder* m_desktopFolder = nullptr;
    IMalloc* m_shellAllocator = nullptr;
    LPITEMIDLIST m_desktopIdList = nullptr;
    HIMAGELIST m_stateImages = nullptr;
};
