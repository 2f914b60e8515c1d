// The folder tree's check states: the parent rule, clicks that check and uncheck whole
// branches, the recomputation upwards and the notice to the owner; and the local drives.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "pages/choose/local_tree.h"
#include "wizard/wizard_codes.h"

namespace {

using namespace tree_state;

std::vector<std::pair<WPARAM, LPARAM>> g_notices;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TREECHECKCHANGED) {
        g_notices.emplace_back(wp, lp);
        return 0;
    }
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

// A hidden owner window with a tree view taken over by CLocalTree.
class SelectionTree : public ::testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TREEVIEW_CLASSES};
        ::InitCommonControlsEx(&icc);
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TessaroTreeOwner";
        ::RegisterClassW(&wc);
        owner_ = ::CreateWindowW(L"TessaroTreeOwner", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                                 wc.hInstance, nullptr);
        ASSERT_TRUE(owner_) << "error " << ::GetLastError();
        HWND view = ::CreateWindowW(WC_TREEVIEWW, L"", WS_CHILD | TVS_HASBUTTONS, 0, 0, 280, 280, owner_,
                                    reinterpret_cast<HMENU>(1090), wc.hInstance, nullptr);
        ASSERT_TRUE(view);
        ASSERT_TRUE(tree_.SubclassWindow(view));
        tree_.owner = owner_;
        g_notices.clear();
    }
    void TearDown() override {
        tree_.DestroyWindow();
        ::DestroyWindow(owner_);
    }

    HWND owner_ = nullptr;
    CLocalTree tree_;
};

}  // namespace

TEST(SelectionTreeRule, ParentStateFromChildren) {
    struct Case {
        std::vector<int> children;
        int parent;
    } cases[] = {
        {{kUnchecked, kUnchecked}, kUnchecked}, {{kChecked, kChecked}, kChecked},
        {{kChecked, kUnchecked}, kPartly},      {{kUnchecked, kPartly}, kPartly},
        {{kChecked, kPartly}, kPartly},         {{kChecked}, kChecked},
        {{kUnchecked}, kUnchecked},             {{kPartly}, kPartly},
    };
    for (const Case& c : cases) EXPECT_EQ(ParentStateFor(c.children), c.parent);
}

TEST_F(SelectionTree, ClicksCheckBranchesAndParentsFollow) {
    HTREEITEM drive = tree_.InsertPlainItem(nullptr, L"C:", kUnchecked);
    HTREEITEM users = tree_.InsertPlainItem(drive, L"Users", kUnchecked);
    HTREEITEM windows = tree_.InsertPlainItem(drive, L"Windows", kUnchecked);
    HTREEITEM docs = tree_.InsertPlainItem(users, L"Documents", kUnchecked);
    HTREEITEM music = tree_.InsertPlainItem(users, L"Music", kUnchecked);

    // A click on a leaf: partly checked all the way up, and the owner is told.
    tree_.ToggleItem(docs, 0);
    EXPECT_EQ(tree_.GetItemState(docs), kChecked);
    EXPECT_EQ(tree_.GetItemState(users), kPartly);
    EXPECT_EQ(tree_.GetItemState(drive), kPartly);
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].first, reinterpret_cast<WPARAM>(docs));
    EXPECT_EQ(g_notices[0].second, kChecked);

    // Checking the last unchecked child makes the parent checked.
    tree_.ToggleItem(music, 0);
    EXPECT_EQ(tree_.GetItemState(users), kChecked);
    EXPECT_EQ(tree_.GetItemState(drive), kPartly) << "Windows is still unchecked";

    // A click on a partly checked item checks it and everything below.
    tree_.ToggleItem(drive, 0);
    for (HTREEITEM item : {drive, users, windows, docs, music}) EXPECT_EQ(tree_.GetItemState(item), kChecked);
    // Again: all unchecked.
    tree_.ToggleItem(drive, 0);
    for (HTREEITEM item : {drive, users, windows, docs, music}) EXPECT_EQ(tree_.GetItemState(item), kUnchecked);
    EXPECT_EQ(g_notices.back().second, kUnchecked);

    // Unchecking the last checked child makes a partly checked parent unchecked.
    tree_.ToggleItem(docs, 0);
    EXPECT_EQ(tree_.GetItemState(users), kPartly);
    tree_.ToggleItem(docs, 0);
    EXPECT_EQ(tree_.GetItemState(users), kUnchecked);
    EXPECT_EQ(tree_.GetItemState(drive), kUnchecked);

    // An explicit state changes the same things but tells nobody.
    size_t before = g_notices.size();
    tree_.ToggleItem(users, kChecked);
    EXPECT_EQ(tree_.GetItemState(docs), kChecked);
    EXPECT_EQ(tree_.GetItemState(drive), kPartly);
    EXPECT_EQ(g_notices.size(), before);
}

TEST_F(SelectionTree, LocalDrivesAreFileSystemDrivesOnly) {
    tree_.FillTree();
    int drives = 0;
    for (HTREEITEM top = TreeView_GetRoot(tree_.m_hWnd); top; top = TreeView_GetNextSibling(tree_.m_hWnd, top)) {
        ++drives;
        std::wstring root = tree_.ItemPath(top);
        ASSERT_FALSE(root.empty());
        UINT type = ::GetDriveTypeW(root.c_str());
        EXPECT_NE(type, static_cast<UINT>(DRIVE_REMOTE));
        EXPECT_NE(type, static_cast<UINT>(DRIVE_REMOVABLE));
        EXPECT_EQ(tree_.GetItemState(top), kUnchecked);
    }
    EXPECT_GE(drives, 1) << "the system drive is listed";
    // Checking a folder by path opens the way to it and marks the way partly checked.
    wchar_t windows[MAX_PATH] = {};
    ::GetWindowsDirectoryW(windows, MAX_PATH);
    std::wstring system32 = std::wstring(windows) + L"\\Fonts";
    tree_.SetPathCheck(system32, 1);
    HTREEITEM top = TreeView_GetRoot(tree_.m_hWnd);
    while (top && tree_.ItemPath(top).substr(0, 2) != std::wstring(windows).substr(0, 2))
        top = TreeView_GetNextSibling(tree_.m_hWnd, top);
    ASSERT_TRUE(top);
    EXPECT_EQ(tree_.GetItemState(top), kPartly);
    EXPECT_TRUE(g_notices.empty()) << "checking by path tells nobody";
}
