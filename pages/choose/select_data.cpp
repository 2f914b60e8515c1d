/*
 * Lets the user choose which data of the local accounts goes into the store. Each account button
 * shows that account's category check boxes with their sizes, and advanced mode shows a check-box
 * tree of the drives. Every choice edits the selectedFolders and selectedFiles lists between
 * StopCount and RestartCount, so the worker started in OnInitDialog never reads them mid-change.
 * The worker counts folders, files and bytes of the selection and reports back with WM_APP
 * messages, because timers and controls belong to the page's thread. Timers set the order of
 * start-up: accounts about a second after creation, EnterPage 100 ms after PreparePage, then
 * counter refreshes every 250 ms while the passes run.
 */
#include "pages/choose/select_data.h"

#include <uxtheme.h>

#include <cwchar>

#include "engine/pc_info.h"
#include "engine/usmt_driver.h"
#include "framework/compat.h"
#include "framework/thread.h"
#include "pages/choose/selection_lists.h"
#include "services/language.h"
#include "wizard/show_message.h"
#include "wizard/skin.h"
#include "wizard/wizard_codes.h"

namespace {

// Timer ids. The accounts and enter timers fire once and are killed in OnTimer; the display timer
// repeats until both passes report done.
constexpr UINT_PTR kTimerAccounts = 1;
constexpr UINT_PTR kTimerDisplay = 2;
constexpr UINT_PTR kTimerEnter = 3;
// The worker asks the page to start its display timer (timers belong to the page's thread).
constexpr UINT kMsgStartDisplay = WM_APP + 0x21;
// The worker tells the page that a count has finished (wParam: the selection it belongs to).
constexpr UINT kMsgCountFinished = WM_APP + 0x22;
// The worker tells the page that a category's size is known.
constexpr UINT kMsgSizeKnown = WM_APP + 0x23;

// Control ids of the account buttons: entry i belongs to m_accountButtons[i] and to accounts[i].
constexpr int kAccountIds[4] = {1123, 1124, 1125, 1126};
constexpr int kAdvancedId = 1229;
constexpr int kSystemCheck = 1185, kSystemLabel = 1214;
// Check boxes and labels of the categories are consecutive ids: position p (1..7) uses the first
// id plus p - 1, and position 0 is the system pair.
constexpr int kFirstCategoryCheck = 1202, kFirstCategoryLabel = 1215;
constexpr int kTreeId = 1090;
constexpr int kDescription = 1232, kTitle = 1231, kBox = 1057;
constexpr int kFolderCaption = 1235, kFileCaption = 1236;
constexpr int kFolderCount = 1096, kFileCount = 1097, kTotalSize = 1098;

// Six image ids handed in this order to SetImages; the wide advanced set is picked for the
// languages listed in PreparePage.
constexpr UINT kAccountImages[6] = {319, 321, 322, 322, 323, 323};
constexpr UINT kAdvancedImages[6] = {417, 415, 416, 416, 415, 415};
constexpr UINT kAdvancedWideImages[6] = {420, 418, 419, 419, 418, 418};
constexpr COLORREF kWhite = RGB(255, 255, 255);


// Whether a file can be opened (-1 when not) and has content (1) or is empty (0).
int FileState(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // The open only probes readability and is closed at once: a file that exists but cannot be
    // opened counts as -1 like a missing one.
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    ::CloseHandle(h);
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    // Either half of the 64-bit size being nonzero counts as content.
    return data.nFileSizeHigh || data.nFileSizeLow ? 1 : 0;
}

std::wstring CounterText(int64_t value) {
    wchar_t text[64];
    // For example 1234 becomes ": 1234 " followed by the unit text of the language file.
    std::swprintf(text, 64, L": %lld ", static_cast<long long>(value));
    return text + LangText(L"COMMON", L"UNIT5");
}

DWORD MajorVersion() {
    // The brace initializer sets dwOSVersionInfoSize, which GetVersionExW needs before it fills
    // the rest.
    OSVERSIONINFOW version{sizeof(version)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ::GetVersionExW(&version);
#pragma GCC diagnostic pop
    return version.dwMajorVersion;
}

// Handles the messages other threads send to this thread's windows, for a short while.
void HandleSentMessages() {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
    // Handles pending sent messages without removing posted ones. The worker's OnCountFinished
    // uses SendMessageW and blocks until this thread answers, so a page thread waiting for the
    // worker must keep handling sent messages or both would wait on each other.
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

}  // namespace

// OnDestroy nulls m_worker, so running it here after WM_DESTROY already did does nothing more.
CSelectData::~CSelectData() { OnDestroy(); }

// ---- creation ----

BOOL CSelectData::OnInitDialog() {
    // Kept for PaintExtras, which looks up account pictures by the major version.
    osMajor = static_cast<int>(MajorVersion());
    m_osCode = ThisPc().osCode;
    m_fontHeading = MakeFont(-16, FW_BOLD);
    m_fontText = MakeFont(-12, FW_NORMAL);
    m_fontTitle = MakeFont(-16, FW_NORMAL);
    m_fontLabel = MakeFont(-15, FW_BOLD);
    m_fontSize = MakeFont(-24, FW_BOLD);
    m_fontSmall = MakeFont(-8, FW_NORMAL);

    // The buttons stay hidden until EnumerateAccounts places and shows one per account.
    for (int i = 0; i < 4; ++i) {
        m_accountButtons[i].SubclassDlgItem(kAccountIds[i], m_hWnd);
        m_accountButtons[i].SetImages(kAccountImages[0], kAccountImages[1], kAccountImages[2], kAccountImages[3],
                                      kAccountImages[4], kAccountImages[5], true);
        m_accountButtons[i].ShowWindow(SW_HIDE);
    }
    m_advanced.SubclassDlgItem(kAdvancedId, m_hWnd);
    m_tree.SubclassDlgItem(kTreeId, m_hWnd);
    m_tree.owner = m_hWnd;

    profileName = GetProfileFolderName();
    // The total shows this starting value until the first count writes a real one.
    totalBytes = kTotalBytesBeforeCount;

    m_painter.AddImage(381, 0, 0, 790, 469);
    // The extra painter draws the frame and the account pictures over the background image.
    m_painter.SetExtraPainter([this](HDC dc) { PaintExtras(dc); });
    for (int id : {kDescription, kTitle, kBox, kSystemLabel}) SetStaticColor(id, RGB(50, 50, 50));
    for (int k = 0; k < kCategoryCount; ++k) SetStaticColor(kFirstCategoryLabel + k, RGB(50, 50, 50));
    for (int id : {kFolderCount, kFileCount, kFolderCaption, kFileCaption}) SetStaticColor(id, RGB(79, 79, 79));
    SetStaticColor(kTotalSize, RGB(101, 202, 255));

    // Accounts are read about a second later in OnTimer, not during creation.
    SetTimer(kTimerAccounts, 1000);
    CSelectionCount* counter = this;
    // The thread only holds this pointer; OnDestroy ends it before the page goes.
    m_worker = fw::StartThread([counter]() -> DWORD {
        counter->CountWorker();
        return 0;
    });
    return TRUE;
}

void CSelectData::OnDestroy() {
    // The worker reads this page's lists: it ends before the page does.
    if (m_worker) {
        QuitWorker();
        // The handle is closed whether or not the wait ended in time, and nulling m_worker keeps a
        // second call from closing it again.
        fw::WaitThreadExit(m_worker, 20);
        ::CloseHandle(m_worker);
        m_worker = nullptr;
    }
}

bool CSelectData::StopCount() {
    // EnumerateAccounts uses the result as whether a count was running when it stopped.
    return BeginListChange(HandleSentMessages);
}

void CSelectData::RestartCount(bool recount) {
    EndListChange(recount);
    // Back and Next wait for the new count from this moment, not from when the worker wakes.
    if (recount && IsWindowVisible()) EnableButtons(false, false, When::kNow);
}

// ---- accounts and categories ----

void CSelectData::DiscoverAllCategories() {
    // Called while the worker has let go of the lists. The sizes are measured by the count
    // that follows, off this thread; they are shown as they arrive.
    const ProfileFolders profiles{CurrentProfileFolder(), ProfileFolderOfAccount};
    // Sizes from an earlier discovery are dropped and m_sizeKnown gets one all-false row per
    // account, so every category is measured again. Each found folder is both selected and queued
    // for measuring.
    measureFolders.clear();
    ForgetMeasuredSizes();
    m_sizeKnown.assign(accounts.size(), {});
    for (st_Account& account : accounts) {
        // The size callback answers 0 for every folder: here the folders are only found, the
        // worker measures them later.
        std::vector<std::wstring> found = DiscoverCategories(
            account, profileName, m_osCode, CurrentUserCategoryFolder,
            [](const std::wstring&) { return int64_t{0}; }, &profiles);
        selectedFolders.insert(selectedFolders.end(), found.begin(), found.end());
        measureFolders.insert(measureFolders.end(), found.begin(), found.end());
    }
}

void CSelectData::OnSizesKnown() {
    // Ends as the last account with the shown flag, or -1 when none has it.
    int shown = -1;
    // Bounded by both vectors, so a row is never read for an account without one.
    for (size_t a = 0; a < accounts.size() && a < m_sizeKnown.size(); ++a) {
        st_Account& account = accounts[a];
        if (account.shown) shown = static_cast<int>(a);
        for (int c = 0; c < kCategoryCount; ++c) {
            int64_t bytes = 0;
            // Each category is filled only once: skipped when already known, without a folder, or
            // not yet measured.
            if (m_sizeKnown[a][c] || account.categoryPath[c].empty() || !MeasuredSize(account.categoryPath[c], bytes))
                continue;
            m_sizeKnown[a][c] = true;
            account.categoryBytes[c] = bytes;
            // A category with content shows as checked in the tree once its size is known
            // (while it is still selected: the tree may have been clicked meanwhile).
            if (bytes != 0 && account.categoryChecked[c] && pageInitialized &&
                IsCoveredBy(account.categoryPath[c], selectedFolders))
                m_tree.SetPathCheck(account.categoryPath[c], 1);
        }
    }
    // Only the account on show has its labels redrawn, and only outside advanced mode, where the
    // labels are hidden.
    if (shown >= 0 && !advancedMode) ShowAccountCategories(shown);
}

bool CSelectData::SizeKnown(size_t account, int category) const {
    // An account past the rows is unknown; category is not checked and must be
    // 0..kCategoryCount-1.
    return account < m_sizeKnown.size() && m_sizeKnown[account][static_cast<size_t>(category)];
}

void CSelectData::EnumerateAccounts() {
    // Without a source the list is empty and no button is shown.
    std::vector<AccountRecord> records = accountSource ? accountSource() : std::vector<AccountRecord>{};
    // The accounts and the lists they feed change only while the count is stopped; a new count
    // follows when one was running or the page is already entered.
    const bool wasCounting = StopCount();
    accounts = OrderAccounts(records, profileName);
    DiscoverAllCategories();
    if (pageInitialized) CheckCategoriesInTree();
    RestartCount(wasCounting || pageInitialized);

    // At most four accounts get a button; the caption is the full name, else the login name.
    for (size_t i = 0; i < accounts.size() && i < m_accountButtons.size(); ++i) {
        CYBitmapBtn& button = m_accountButtons[i];
        const st_Account& account = accounts[i];
        const std::wstring& caption = account.fullName.empty() ? account.name : account.fullName;
        button.SetCaption(caption, FW_NORMAL, 54, 0, 92, 44, -12, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS,
                          false, false);
        button.SetWindowText(caption);
        // Buttons stack 52 px apart: the third (i = 2) sits at y 287, beside its picture drawn at
        // x 236 by PaintExtras.
        button.PlaceAt(284, 183 + 52 * static_cast<int>(i));
        button.imageState = CYBitmapBtn::kNormal;
        button.ShowWindow(SW_SHOW);
    }
    bool currentUserShown = false;
    // The current user's button, compared case-insensitively, is pressed for the user; only the
    // first four accounts can match.
    for (size_t i = 0; i < accounts.size() && i < m_accountButtons.size(); ++i) {
        if (::lstrcmpiW(accounts[i].name.c_str(), profileName.c_str()) == 0) {
            OnAccountButton(static_cast<int>(i));
            currentUserShown = true;
            break;
        }
    }
    // With no account on show the category boxes stay hidden until a button is clicked.
    if (!currentUserShown && !advancedMode) ShowCategoryControls(false);
    if (HWND tree = GetDlgItem(kTreeId)) {
        ::MoveWindow(tree, 444, 185, 326, 206, FALSE);
        if (!advancedMode) ::ShowWindow(tree, SW_HIDE);
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

int CSelectData::CategoryOfPosition(int position) const {
    // position 1..7 are the category check boxes 1202..1208
    return CategoryOfCheckPosition(m_osCode, position);
}

void CSelectData::ShowAccountCategories(int index) {
    if (index < 0 || index >= static_cast<int>(accounts.size())) return;
    const st_Account& account = accounts[static_cast<size_t>(index)];
    for (int position = 1; position <= kCategoryCount; ++position) {
        int category = CategoryOfPosition(position);
        if (category < 0) continue;
        // A size still being measured leaves its line empty until it arrives.
        std::wstring label = LangText(L"SELECTDATA", CategoryKey(category)) + L"\n";
        if (SizeKnown(static_cast<size_t>(index), category))
            label += FormatSize(static_cast<uint64_t>(account.categoryBytes[category]));
        // The box shows the account's own checked flag, not the box's earlier state.
        SetText(kFirstCategoryLabel + position - 1, label, m_fontText);
        ::SendMessageW(GetDlgItem(kFirstCategoryCheck + position - 1), BM_SETCHECK,
                       account.categoryChecked[category] ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void CSelectData::ShowCategoryControls(bool show) {
    // For example with 6 shown positions, position 0 (system) and 1..5 show and positions 6 and 7
    // hide.
    const int positions = ShownCheckPositions(m_osCode);
    for (int position = 0; position < 8; ++position) {
        const bool visible = show && position < positions;
        const int check = position == 0 ? kSystemCheck : kFirstCategoryCheck + position - 1;
        const int label = position == 0 ? kSystemLabel : kFirstCategoryLabel + position - 1;
        ::ShowWindow(GetDlgItem(check), visible ? SW_SHOW : SW_HIDE);
        ::ShowWindow(GetDlgItem(label), visible ? SW_SHOW : SW_HIDE);
    }
}

int CSelectData::PressedAccount() const {
    // The account buttons are mutually exclusive: the pressed one shows the chosen look.
    for (int i = 0; i < 4; ++i) {
        int look = m_accountButtons[i].imageState;
        // A button with no window is never counted; -1 comes back in advanced mode, where
        // OnAdvanced reset every button to normal.
        if (m_accountButtons[i].m_hWnd && (look == CYBitmapBtn::kSelected || look == CYBitmapBtn::kDisabled)) return i;
    }
    return -1;
}

void CSelectData::OnAccountButton(int index) {
    if (index < 0 || index >= static_cast<int>(accounts.size())) return;
    ::ShowWindow(GetDlgItem(kTreeId), SW_HIDE);
    m_advanced.imageState = CYBitmapBtn::kNormal;
    m_advanced.EnableWindow(TRUE);
    m_advanced.Redraw();
    ShowCategoryControls(true);
    for (int i = 0; i < 4; ++i) {
        CYBitmapBtn& button = m_accountButtons[i];
        if (!button.m_hWnd) continue;
        button.imageState = i == index ? CYBitmapBtn::kSelected : CYBitmapBtn::kNormal;
        // The pressed button is disabled, so clicking it again sends nothing.
        button.EnableWindow(i == index ? FALSE : TRUE);
        button.Redraw();
    }
    ShowAccountCategories(index);
    // Exactly one account carries the shown flag afterwards; PreparePage and EnterPage use it to
    // pick whose categories to show.
    for (st_Account& account : accounts) account.shown = 0;
    accounts[static_cast<size_t>(index)].shown = 1;
    advancedMode = 0;
    // Only the category area is redrawn.
    RECT area{480, 200, 800, 450};
    ::InvalidateRect(m_hWnd, &area, FALSE);
}

void CSelectData::OnAdvanced() {
    // Resetting every account button means PressedAccount returns -1, so category clicks change
    // nothing until an account is chosen again.
    for (CYBitmapBtn& button : m_accountButtons) {
        if (!button.m_hWnd) continue;
        button.imageState = CYBitmapBtn::kNormal;
        button.EnableWindow(TRUE);
        button.Redraw();
    }
    advancedMode = 1;
    ShowCategoryControls(false);
    ::ShowWindow(GetDlgItem(kTreeId), SW_SHOW);
    m_advanced.imageState = CYBitmapBtn::kSelected;
    m_advanced.Redraw();
    m_advanced.EnableWindow(FALSE);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CSelectData::OnCategoryCheck(int position) {
    ::KillTimer(m_hWnd, kTimerDisplay);
    StopCount();
    const int category = CategoryOfPosition(position);
    const int index = PressedAccount();
    // Reads the state the box has now, after the click.
    const bool checked =
        ::SendMessageW(GetDlgItem(kFirstCategoryCheck + position - 1), BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (category >= 0 && index >= 0 && index < static_cast<int>(accounts.size())) {
        st_Account& account = accounts[static_cast<size_t>(index)];
        const std::wstring path = account.categoryPath[category];
        account.categoryChecked[category] = checked ? 1 : 0;
        // A category without a folder only changes its flag.
        if (!path.empty()) {
            if (checked) {
                // Whatever was picked below the folder is part of it now; a folder selected
                // above it holds it already.
                if (!IsCoveredBy(path, selectedFolders)) {
                    // For example checking C:\Users\a\Documents drops selected entries inside it
                    // and adds the folder itself; with C:\Users\a already selected nothing is
                    // added.
                    RemoveSameOrBelow(selectedFolders, path);
                    RemoveSameOrBelow(selectedFiles, path);
                    selectedFolders.push_back(path);
                }
            } else {
                // Left out whatever is selected above it: such a folder gives way to its
                // other entries.
                ExcludeFolder(selectedFolders, selectedFiles, path, ListFolderEntries);
            }
            // The tree follows the box so both modes show the same selection.
            m_tree.SetPathCheck(path, checked ? 1 : 0);
        }
    }
    // Always recounts, which turns Back and Next off until the new figures arrive.
    RestartCount(true);
}

void CSelectData::CollectTreeFacts(HTREEITEM item, TreeFacts& facts) {
    std::wstring path = m_tree.ItemPath(item);
    // A trailing backslash goes except on a drive root: "C:\Data\" becomes "C:\Data", "C:\" stays.
    if (path.size() > 3 && path.back() == L'\\') path.pop_back();
    if (!path.empty()) facts.shown.insert(PathKey(path));
    const int state = m_tree.GetItemState(item);
    if (state == tree_state::kChecked && !path.empty()) {
        (m_tree.IsFolderItem(item) ? facts.checkedFolders : facts.checkedFiles).push_back(path);
    } else if (state == tree_state::kPartly && !path.empty()) {
        // Partly checked items are noted as folders whatever their kind.
        facts.partlyFolders.push_back(path);
    }
    // Every item the tree holds is noted (the ones below a checked item too): an entry the
    // tree shows follows the tree, one it does not show is kept.
    for (HTREEITEM child = TreeView_GetChild(m_tree.m_hWnd, item); child;
         child = TreeView_GetNextSibling(m_tree.m_hWnd, child)) {
        if (state == tree_state::kChecked) {
            // Below a checked item only the shown paths are gathered, into a separate TreeFacts,
            // so their own check states add nothing: the checked parent covers them.
            TreeFacts below;
            CollectTreeFacts(child, below);
            facts.shown.insert(below.shown.begin(), below.shown.end());
        } else {
            CollectTreeFacts(child, facts);
        }
    }
}

void CSelectData::OnTreeCheckChanged(HTREEITEM item, int state) {
    const std::wstring path = m_tree.ItemPath(item);
    // Every category whose folder is the clicked path, above it or below it follows the click; a
    // partly checked state counts as checked.
    for (st_Account& account : accounts)
        for (int c = 0; c < kCategoryCount; ++c) {
            const std::wstring& folder = account.categoryPath[c];
            if (!path.empty() && !folder.empty() && (IsSameOrBelow(folder, path) || IsSameOrBelow(path, folder)))
                account.categoryChecked[c] = state != tree_state::kUnchecked ? 1 : 0;
        }
    StopCount();
    HTREEITEM drive = item;
    while (HTREEITEM parent = TreeView_GetParent(m_tree.m_hWnd, drive)) drive = parent;
    const std::wstring root = m_tree.ItemPath(drive);
    if (!root.empty()) {
        TreeFacts facts;
        CollectTreeFacts(drive, facts);
        // The rebuild needs facts for the whole drive subtree, not just the clicked item, to know
        // which entries the tree shows.
        RebuildDriveEntries(selectedFolders, selectedFiles, root, path, facts, ListFolderEntries);
    }
    RestartCount(true);
}

// ---- page entry ----

int CSelectData::PreparePage() {
    // Reset on every entry; set again only when the user keeps the earlier store.
    keptEarlierStore = false;
    // Over the network transport, when CheckStoreFile returns 0 the user is asked; any answer but
    // yes keeps the earlier store, moves the wizard on and returns 1 without laying out the page.
    if (transport == kTransportNetwork && CheckStoreFile() == 0) {
        if (ShowMessage(L"NEWSCAN", L"", kMsgQuestion) != kResultYes) {
            keptEarlierStore = true;
            ChangePage(kCmdWaitAgain, false, When::kNow);
            return 1;
        }
        // A yes discards the earlier store and scan files before data is chosen again.
        DeleteStore();
        DeleteScanFiles();
    }
    m_tree.uiLangId = Language().langId;

    Place(kDescription, 120, 93, 650, 30);
    SetText(kDescription, LangText(L"SELECTDATA", L"PAGEDESC"), m_fontText);
    Place(kTitle, 48, 145, 220, 30);
    SetText(kTitle, LangText(L"SELECTDATA", L"TITLE"), m_fontTitle);
    Place(kBox, 444, 154, 192, 24);
    SetText(kBox, LangText(L"SELECTDATA", L"BOX"), m_fontHeading);
    Place(kFolderCaption, 56, 196, 64, 20);
    SetText(kFolderCaption, LangText(L"COMMON", L"FOLDER"), m_fontText);
    Place(kFileCaption, 56, 222, 64, 20);
    SetText(kFileCaption, LangText(L"COMMON", L"FILE"), m_fontText);
    Place(kFolderCount, 120, 196, 150, 20);
    Place(kFileCount, 120, 222, 150, 20);
    Place(kTotalSize, 48, 256, 222, 40);

    for (int position = 0; position < 8; ++position) {
        // Two columns of four rows, 50 px apart: position 5 is row 2, odd, so its box sits at
        // 622,303 and its label at 682,296.
        const int row = position / 2;
        const bool odd = position % 2 == 1;
        const int check = position == 0 ? kSystemCheck : kFirstCategoryCheck + position - 1;
        const int label = position == 0 ? kSystemLabel : kFirstCategoryLabel + position - 1;
        Place(check, odd ? 622 : 458, 203 + 50 * row, 14, 14);
        Place(label, odd ? 682 : 523, 196 + 50 * row, 99, 60);
        HWND box = GetDlgItem(check);
        ::SetWindowTheme(box, L"", L"");
        ::SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    }
    std::wstring systemLabel = LangText(L"SELECTDATA", L"SYSTEM");
    // For langId 1042 a fixed second line is added to the system label.
    if (Language().langId == 1042) systemLabel += L"\n\uACF5\uC778 \uC778\uC99D\uC11C";
    SetText(kSystemLabel, systemLabel, m_fontText);
    // Every label starts at size 0; ShowAccountCategories below rewrites those of the account on
    // show.
    for (int position = 1; position < 8; ++position) {
        int category = CategoryOfPosition(position);
        if (category >= 0)
            SetText(kFirstCategoryLabel + position - 1, LangText(L"SELECTDATA", CategoryKey(category)) + L"\n" +
                                                            FormatSize(0), m_fontText);
    }
    // The categories are those of the account on show; with none on show (the current user
    // is not among the accounts) they wait for an account button.
    bool accountShown = false;
    for (size_t i = 0; i < accounts.size(); ++i)
        if (accounts[i].shown) {
            ShowAccountCategories(static_cast<int>(i));
            accountShown = true;
        }
    ShowCategoryControls(!advancedMode && accountShown);
    ::EnableWindow(GetDlgItem(kSystemCheck), FALSE);

    SetText(kFolderCount, CounterText(folderCount.load()), m_fontText);
    SetText(kFileCount, CounterText(fileCount.load()), m_fontText);
    // The total starts at kCountAllowance until a count replaces it.
    SetText(kTotalSize, FormatSize(kCountAllowance), m_fontSize);

    const LANGID lang = Language().langId;
    // These languages use the wider advanced images; the wide button moves left to x 589, but only
    // when its size is known (cx > 0).
    m_advancedWide = LanguageIn(lang, {1032, 1035, 1036, 1038, 1043, 1049, 1051, 1058});
    const UINT* images = m_advancedWide ? kAdvancedWideImages : kAdvancedImages;
    m_advanced.SetImages(images[0], images[1], images[2], images[3], images[4], images[5], true);
    const SIZE size = m_advanced.ButtonSize();
    m_advanced.SetCaption(LangText(L"SELECTDATA", L"ADVANCED"), FW_NORMAL, 0, 0, size.cx, size.cy, -12,
                          DT_CENTER | DT_VCENTER | DT_SINGLELINE, false, false);
    m_advanced.SetWindowText(LangText(L"SELECTDATA", L"ADVANCED"));
    m_advanced.SetCaptionColors(kWhite, kWhite, kWhite, kWhite, kWhite);
    m_advanced.PlaceAt(m_advancedWide && size.cx > 0 ? 589 : 637, 154);
    m_advanced.ShowWindow(SW_SHOW);

    // EnterPage runs 100 ms later from the timer.
    SetTimer(kTimerEnter, 100);
    return 0;
}

void CSelectData::CheckCategoriesInTree() {
    // Only categories already measured with content are checked; those still being measured are
    // checked by OnSizesKnown when their size arrives.
    for (const st_Account& account : accounts)
        for (int c = 0; c < kCategoryCount; ++c)
            if (account.categoryBytes[c] != 0 && !account.categoryPath[c].empty())
                m_tree.SetPathCheck(account.categoryPath[c], 1);
}

void CSelectData::EnterPage() {
    // The lists are touched from here to RestartCount, so the count is stopped first.
    StopCount();
    if (pageInitialized == 1) {
        // Coming back: every category is selected again and the tree starts afresh.
        m_tree.DeleteAllItems();
        selectedFolders.clear();
        selectedFiles.clear();
        drives.clear();
        DiscoverAllCategories();
        int shown = -1;
        for (size_t i = 0; i < accounts.size(); ++i)
            if (accounts[i].shown) shown = static_cast<int>(i);
        if (shown >= 0 && !advancedMode) ShowAccountCategories(shown);
    }
    // Kept 0 while the tree fills, so OnSizesKnown leaves the tree alone until it is complete.
    pageInitialized = 0;
    m_tree.FillTree();
    // drives gets one entry per top-level item, with the shown text and its path, for
    // StoreChoices.
    for (HTREEITEM top = TreeView_GetRoot(m_tree.m_hWnd); top; top = TreeView_GetNextSibling(m_tree.m_hWnd, top)) {
        st_Drive drive;
        wchar_t text[MAX_PATH] = {};
        TVITEMW item{};
        item.mask = TVIF_TEXT | TVIF_HANDLE;
        item.hItem = top;
        item.pszText = text;
        item.cchTextMax = MAX_PATH;
        TreeView_GetItem(m_tree.m_hWnd, &item);
        drive.displayName = text;
        drive.rootPath = m_tree.ItemPath(top);
        drives.push_back(drive);
    }
    pageInitialized = 1;
    CheckCategoriesInTree();
    RestartCount(true);
}

// The figures are atomics the worker writes; each refresh reads their current values.
void CSelectData::ShowCounters() {
    SetText(kFolderCount, CounterText(folderCount.load()));
    SetText(kFileCount, CounterText(fileCount.load()));
    SetText(kTotalSize, FormatSize(static_cast<uint64_t>(totalBytes.load())));
    // Only the counter area is redrawn.
    RECT area{40, 180, 270, 310};
    ::InvalidateRect(m_hWnd, &area, FALSE);
}

void CSelectData::OnTimer(UINT_PTR id) {
    switch (id) {
    case kTimerAccounts:
        KillTimer(kTimerAccounts);
        EnumerateAccounts();
        break;
    case kTimerEnter:
        KillTimer(kTimerEnter);
        EnterPage();
        break;
    case kTimerDisplay: {
        // Read before the refresh, so once both passes are done the last figures are shown before
        // the timer stops.
        const bool done = firstPassDone.load() == 1 && secondPassDone.load() == 1;
        ShowCounters();
        if (done) KillTimer(kTimerDisplay);
        break;
    }
    default:
        break;
    }
}

void CSelectData::StoreChoices() { WriteSelectionInfo(accounts, drives); }

// ---- the worker's notices (worker thread) ----

void CSelectData::OnCountStarting() {
    // Back and Next stay off while a count runs.
    EnableButtons(false, false, When::kNow);
}

// Posted, so the worker does not wait; the timer itself must be set on the page's thread.
void CSelectData::OnPassesStarting() { ::PostMessageW(m_hWnd, kMsgStartDisplay, 0, 0); }

// Sent, not posted: the worker waits until the page has handled it, which is why StopCount handles
// sent messages while it waits.
void CSelectData::OnCountFinished(uint32_t generation) {
    ::SendMessageW(m_hWnd, kMsgCountFinished, generation, 0);
}

// The folder and size are not passed on: OnSizesKnown takes every size measured so far.
void CSelectData::OnFolderMeasured(const std::wstring&, int64_t) { ::PostMessageW(m_hWnd, kMsgSizeKnown, 0, 0); }

void CSelectData::OnCountDone(uint32_t generation) {
    // A count of a selection that has changed since it started says nothing about the
    // current one: its figures and its "enable" are dropped, the new count follows.
    if (!IsCurrentCount(generation)) return;
    // The sizes are gathered once more, as a size notice may still be queued behind this one.
    OnSizesKnown();
    ShowCounters();
    EnableButtons(true, true, When::kNow);
}

// ---- drawing ----

void CSelectData::PaintExtras(HDC dc) {
    // A thin frame around the choice area.
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(214, 214, 214));
    // The old objects go back into the DC before the pen is deleted.
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, 440, 181, 774, 395);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);

    ::SetStretchBltMode(dc, HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    // One picture per button, for at most four accounts, each scaled from its own size to 44 by 44
    // at the button's height.
    for (size_t i = 0; i < accounts.size() && i < 4; ++i) {
        // FileState lets the lookup tell missing, unreadable and empty picture files apart.
        std::wstring file = AccountPicturePath(osMajor, accounts[i], FileState);
        HBITMAP picture = static_cast<HBITMAP>(::LoadImageW(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        if (!picture) continue;  // no picture: the place stays empty
        BITMAP info{};
        ::GetObjectW(picture, sizeof(info), &info);
        HDC source = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(source, picture);
        ::StretchBlt(dc, 236, 183 + 52 * static_cast<int>(i), 44, 44, source, 0, 0, info.bmWidth, info.bmHeight,
                     SRCCOPY);
        ::SelectObject(source, old);
        ::DeleteDC(source);
        ::DeleteObject(picture);
    }
}

// ---- messages ----

bool CSelectData::OnCommand(UINT id, UINT code, HWND control) {
    if (code == BN_CLICKED) {
        for (int i = 0; i < 4; ++i)
            if (static_cast<int>(id) == kAccountIds[i]) {
                OnAccountButton(i);
                return true;
            }
        if (id == kAdvancedId) {
            OnAdvanced();
            return true;
        }
        // Ids map to positions from 1: id 1204 is position 3.
        if (id >= kFirstCategoryCheck && id < kFirstCategoryCheck + kCategoryCount) {
            OnCategoryCheck(static_cast<int>(id) - kFirstCategoryCheck + 1);
            return true;
        }
    }
    return CWizardPage::OnCommand(id, code, control);
}

LRESULT CSelectData::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_TIMER:
        // Timers reach OnTimer here, before the base procedure sees them.
        OnTimer(static_cast<UINT_PTR>(wp));
        return 0;
    case kMsgStartDisplay:
        SetTimer(kTimerDisplay, 250);
        return 0;
    case kMsgCountFinished:
        OnCountDone(static_cast<uint32_t>(wp));
        return 0;
    case kMsgSizeKnown:
        OnSizesKnown();
        return 0;
    case WM_TREECHECKCHANGED:
        // wParam carries the tree item and lParam its new check state.
        OnTreeCheckChanged(reinterpret_cast<HTREEITEM>(wp), static_cast<int>(lp));
        return 0;
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (m_tree.OnNotify(reinterpret_cast<NMHDR*>(lp), result)) {
            return result;  // the page is subclassed: this is the window procedure's answer
        }
        break;
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
        // The check boxes sit on the page picture like the labels.
        HWND control = reinterpret_cast<HWND>(lp);
        int id = ::GetDlgCtrlID(control);
        if (id == kSystemCheck || (id >= kFirstCategoryCheck && id < kFirstCategoryCheck + kCategoryCount))
            return TransparentStatic(reinterpret_cast<HDC>(wp), RGB(50, 50, 50));
        break;
    }
    case WM_DESTROY:
        // Stops the worker before the window goes; the base procedure still gets the message.
        OnDestroy();
        break;
    default:
        break;
    }
    return CWizardPage::WindowProc(msg, wp, lp);
}
