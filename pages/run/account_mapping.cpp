/*
 * Drives the receiving PC's account mapping page, with five rows, each a label for a source
 * account and a combo box of targets. For a USB run, CheckAndLoad first finds the drive holding
 * the store, copies its information files into the program folder and checks compatibility.
 * LoadAccounts then fills the rows from the information file and the local accounts, and
 * preselects local accounts with the same name. Selection changes are checked against the rules of
 * account_choices, and CREATE adds a new account to every row. CheckMappingNames and
 * BuildMappingArgs turn the final choices into loadstate arguments. m_filling mutes the change
 * handler while the code fills or selects by itself.
 */
#include "pages/run/account_mapping.h"

#include <commctrl.h>

#include "engine/pc_info.h"
#include "engine/usb_drives.h"
#include "pages/run/account_choices.h"
#include "services/language.h"
#include "wizard/message_dlg.h"
#include "wizard/show_message.h"
#include "wizard/wizard_codes.h"

namespace {

constexpr int kDescription = 1063, kTitle1 = 1061, kTitle2 = 1062, kMark1 = 1166, kMark2 = 1169;
constexpr int kLabelIds[kMaxSourceAccounts] = {1123, 1124, 1125, 1126, 1127};
constexpr int kListIds[kMaxSourceAccounts] = {1163, 1164, 1165, 1167, 1168};
// Row r starts at y = 194 + 51 r, so rows 0 to 4 start at 194, 245, 296, 347 and 398.
constexpr int kRowTop = 194, kRowStep = 51, kItemHeight = 38;

// Interface languages whose heading of the sending PC's column needs more room.
bool WideTitle(LANGID id) { return LanguageIn(id, {1026, 1032, 1035, 1038, 1049, 1051, 1058, 1060}); }

// An information box whose body ends with a text of our own (the names concerned).
void ShowInfoWith(const wchar_t* headingKey, const wchar_t* bodyKey, const std::wstring& tail, HWND owner) {
    // The heading and the body come from the MESSAGE section, and the tail is appended to the body
    // unchanged.
    CMessageDlg dlg(LangText(L"MESSAGE", headingKey), LangText(L"MESSAGE", bodyKey) + tail, kMsgInfo);
    dlg.DoModal(owner);
}

std::wstring JoinNames(const std::vector<std::wstring>& names) {
    std::wstring text;
    // The first name gets a leading space and the others a comma and a space: anna and bob give "
    // anna, bob".
    for (const std::wstring& name : names) text += (text.empty() ? L" " : L", ") + name;
    return text;
}

}  // namespace

CAccountMapping::~CAccountMapping() {
    // The page created the image list that every combo box uses, and destroys it here.
    if (m_imageList) ::ImageList_Destroy(m_imageList);
}

BOOL CAccountMapping::OnInitDialog() {
    // Each row gets a box image at x 39 and a 1-pixel line at its mid-height (y + 22) from x 339
    // toward the list at 460. LoadAccounts sets their visibility for the rows in use.
    m_painter.AddImage(381, 0, 0, 790, 469);
    for (int r = 0; r < kMaxSourceAccounts; ++r) {
        const int y = kRowTop + kRowStep * r;
        m_boxImages[r] = m_painter.AddImage(286, 39, y, 300, 44, false);
        m_lineImages[r] = m_painter.AddImage(287, 339, y + 22, 130, 1, false);
    }
    HFONT normal = MakeFont(-12, FW_NORMAL);
    HFONT bold = MakeFont(-16, FW_BOLD);

    Place(kDescription, 120, 93, 650, 30);
    SetText(kDescription, LangText(L"ACCOUNT", L"PAGEDESC"), normal);
    // The languages that WideTitle lists get a heading 350 pixels wide instead of 200.
    Place(kTitle1, 53, 157, WideTitle(Language().langId) ? 350 : 200, 20);
    SetText(kTitle1, LangText(L"ACCOUNT", L"TITLE1"), bold);
    Place(kTitle2, 483, 157, 350, 20);
    SetText(kTitle2, LangText(L"ACCOUNT", L"TITLE2"), bold);
    Place(kMark1, 39, 160, 3, 15);
    Place(kMark2, 469, 160, 3, 15);

    // An empty image list of 10 x 38 pictures makes every item 38 pixels high.
    m_imageList = ::ImageList_Create(10, kItemHeight, ILC_COLOR32, 0, 1);
    for (int r = 0; r < kMaxSourceAccounts; ++r) {
        const int y = kRowTop + kRowStep * r;
        // The label sits at x 88, 13 pixels below the row top, and stays empty until LoadAccounts
        // writes the source account into it.
        Place(kLabelIds[r], 88, y + 13, 230, 44);
        SetText(kLabelIds[r], L"", normal);
        m_lists[r] = GetDlgItem(kListIds[r]);
        // The window height includes the dropped list: room for eight items below the box.
        ::MoveWindow(m_lists[r], 460, y, 300, 44 + 38 * 8, FALSE);
        // CBEM_GETCOMBOCONTROL returns the combo box inside the ComboBoxEx. It gets the same size
        // and shows at least eight items when dropped.
        if (HWND inner = reinterpret_cast<HWND>(::SendMessageW(m_lists[r], CBEM_GETCOMBOCONTROL, 0, 0))) {
            ::SetWindowPos(inner, nullptr, 0, 0, 300, 44 + 38 * 8, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            ::SendMessageW(inner, CB_SETMINVISIBLE, 8, 0);
        }
        ::SendMessageW(m_lists[r], WM_SETFONT, reinterpret_cast<WPARAM>(normal), FALSE);
        ::SendMessageW(m_lists[r], CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_imageList));
        // Where the image list does not reach the heights (Wine keeps the font's), they are set
        // as well: the selection field fills the row's box, and so do the items.
        ::SendMessageW(m_lists[r], CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), kItemHeight);
        ::SendMessageW(m_lists[r], CB_SETITEMHEIGHT, 0, kItemHeight);
        SetStaticColor(kLabelIds[r], 0x1E1E1E);
    }
    for (int id : {kDescription, kTitle1, kTitle2}) SetStaticColor(id, 0x323232);
    return TRUE;
}

// ---- filling ----

int CAccountMapping::CheckAndLoad() {
    // Only a USB run needs the store's files copied first; other transports load the accounts at
    // once and return 0.
    if (transport != kTransportUsb) {
        LoadAccounts();
        return 0;
    }
    usbDriveList = FindUsbDrives();
    // FindStoreDrive writes the root of the drive holding JXQ\PCInfo.txt into storeRoot. An empty
    // result returns 1 after the DISK message, without loading anything.
    if (FindStoreDrive(usbDriveList, storeRoot).empty()) {
        WriteLog(L"USB store: no USB drive holds JXQ\\PCInfo.txt");
        ShowMessage(L"DISK", L"DISKDESC", kMsgInfo);
        return 1;
    }
    WriteLog(L"USB store found on " + storeRoot);
    CopyStoreInfo();
    SystemInfo info = ThisPc();
    // A nonzero compatibility reason ends the run through EndRun and loads no accounts. The
    // function still returns 0, because 1 stands only for a missing store.
    if (int reason = CheckCompatibility(info); reason != 0) {
        WriteLog(L"USB store refused: compatibility code " + std::to_wstring(reason));
        EndRun(reason, When::kNow);
        return 0;
    }
    LoadAccounts();
    return 0;
}

// PCInfo.txt and Applist.ini come from the store's JXQ folder into the program folder, replacing
// older copies, and the rules file goes into the architecture's tool folder. USBLOAD appears only
// when both information files fail; the rules file's copy does not affect it.
void CAccountMapping::CopyStoreInfo() {
    const bool pcInfo = ::CopyFileW(PathOnDrive(storeRoot, L"JXQ\\PCInfo.txt").c_str(),
                                    GetAppPath(L"PCInfo.txt").c_str(), FALSE) != FALSE;
    const bool appList = ::CopyFileW(PathOnDrive(storeRoot, L"JXQ\\Applist.ini").c_str(),
                                     GetAppPath(L"Applist.ini").c_str(), FALSE) != FALSE;
    const int arch = ThisPc().archCode;
    if (arch == kArch32 || arch == kArch64) {
        std::wstring rules = std::wstring(ToolFolder(arch)) + L"\\migCustom.xml";
        ::CopyFileW(PathOnDrive(storeRoot, L"JXQ\\migCustom.xml").c_str(), GetAppPath(rules).c_str(), FALSE);
    }
    if (!pcInfo && !appList) ShowMessage(L"USBLOAD", L"USBLOAD", kMsgInfo);
}

void CAccountMapping::LoadAccounts() {
    // m_filling keeps OnCommand from treating the resets and selections below as user choices.
    m_filling = true;
    const std::wstring prompt = LangText(L"ACCOUNT", L"SELECT");
    // Each list is emptied and gets the prompt at index 0, selected, before any other item. This
    // gives the index layout that ExcludeIndex and CreateIndex assume.
    for (int r = 0; r < kMaxSourceAccounts; ++r) {
        ::SendMessageW(m_lists[r], CB_RESETCONTENT, 0, 0);
        InsertItem(r, 0, prompt);
        Select(r, 0);
    }

    sourceAccounts = ReadSourceAccounts(PcInfoPath());
    // Only rows with a source account have their label and list shown. The label shows the full
    // name, or the name when that is empty, with control characters shown as '?'.
    for (size_t j = 0; j < sourceAccounts.size(); ++j) {
        const st_account& source = sourceAccounts[j];
        SetText(kLabelIds[j], ShowableAccountText(source.fullName.empty() ? source.name : source.fullName));
        ::ShowWindow(GetDlgItem(kLabelIds[j]), SW_SHOW);
        ::ShowWindow(m_lists[j], SW_SHOW);
    }
    // The box and line images show only for used rows: with 3 source accounts, rows 3 and 4 have
    // none.
    for (int r = 0; r < kMaxSourceAccounts; ++r) {
        const bool used = r < static_cast<int>(sourceAccounts.size());
        m_painter.SetVisible(m_boxImages[r], used);
        m_painter.SetVisible(m_lineImages[r], used);
    }

    std::vector<st_account> locals;
    // When the read fails there are no local accounts, and each list holds only the prompt,
    // EXCLUDE and CREATE, 3 items.
    if (ReadLocalAccounts(locals)) localAccounts = std::move(locals);
    else localAccounts.clear();

    const std::wstring exclude = LangText(L"ACCOUNT", L"EXCLUDE");
    const std::wstring create = LangText(L"ACCOUNT", L"CREATE");
    // Every row gets the same items. With 2 locals they sit at 1 and 2, EXCLUDE at 3, CREATE at 4,
    // for an item count of 5.
    for (int r = 0; r < kMaxSourceAccounts; ++r) {
        int index = 1;
        for (const st_account& local : localAccounts) InsertItem(r, index++, local.fullName);
        InsertItem(r, index++, exclude);
        InsertItem(r, index, create);
    }

    // A source account finds the local account of exactly the same user name.
    for (size_t j = 0; j < sourceAccounts.size(); ++j) {
        // A source with an unsafe name gets no preselection. The name comparison below is exact
        // and case-sensitive, unlike SameAccountName.
        if (IsUnsafeAccountText(sourceAccounts[j].name)) continue;
        for (size_t i = 0; i < localAccounts.size(); ++i)
            if (localAccounts[i].name == sourceAccounts[j].name) {
                // Local account i sits at item i + 1, after the prompt.
                Select(static_cast<int>(j), static_cast<int>(i) + 1);
                break;
            }
    }
    m_filling = false;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// ---- choices ----

bool CAccountMapping::OnCommand(UINT id, UINT code, HWND control) {
    // While filling, selection changes are ignored. A change in one of the five lists goes to
    // OnSelectionChange, and every other command goes to the base page.
    if (code == CBN_SELCHANGE && !m_filling) {
        for (int r = 0; r < kMaxSourceAccounts; ++r)
            if (static_cast<int>(id) == kListIds[r]) {
                OnSelectionChange(r);
                return true;
            }
    }
    return CWizardPage::OnCommand(id, code, control);
}

void CAccountMapping::OnSelectionChange(int row) {
    const int count = ItemCount(row);
    const int chosen = Selected(row);
    // CREATE is handled before the duplicate check, because choosing it opens the name dialog and
    // resets the row.
    if (chosen == CreateIndex(count)) {
        CreateAccount(row);
        return;
    }
    // A repeated local choice sets the row back to the prompt before the message, so no two rows
    // keep the same target.
    if (IsDuplicateChoice(SelectedIndexes(), row, count)) {
        Select(row, 0);
        ShowMessage(L"ACCOUNT", L"ACCOUNTDESC", kMsgInfo);
        return;
    }
    // A name that could change the apply tool's command line is never handed on.
    if (chosen > 0 && row < static_cast<int>(sourceAccounts.size())) {
        const st_account& source = sourceAccounts[row];
        if (IsUnsafeAccountText(source.domain) || IsUnsafeAccountText(source.name)) {
            Select(row, 0);
            ShowInfoWith(L"ACCOUNTNAME", L"ACCOUNTNAMEDESC",
                         L" " + ShowableAccountText(source.domain + L"\\" + source.name), m_hWnd);
        }
    }
}

void CAccountMapping::CreateAccount(int row) {
    // The source account's label text is offered as the new name. The row is reset to the prompt
    // first, so a cancel or a refused name leaves the prompt selected.
    std::wstring proposed = GetDlgItemText(kLabelIds[row]);
    Select(row, 0);
    CMessageDlg dlg(LangText(L"MESSAGE", L"CREATE"), L"", kMsgAccountName, proposed);
    if (dlg.DoModal(OwnerWindow()) != kResultYes) return;
    if (!IsValidNewAccountName(dlg.accountName)) {
        ShowInfoWith(L"ACCOUNTNAME", L"ACCOUNTNAMEDESC", L" " + ShowableAccountText(dlg.accountName), m_hWnd);
        return;
    }
    // A name this PC (or another row) already has would put a second old account into it.
    if (IsAccountNameTaken(localAccounts, dlg.accountName)) {
        ShowMessage(L"ACCOUNT", L"ACCOUNTDESC", kMsgInfo);
        return;
    }
    // The new entry is built from the typed name and a domain from CreatedAccountDomain, taken
    // before the push, so it sees only earlier accounts. Once in localAccounts, it counts as a
    // local account for later name checks and arguments.
    localAccounts.push_back({dlg.accountName, dlg.accountName, CreatedAccountDomain(localAccounts, ComputerName())});
    // The new account stands after the other local accounts, before EXCLUDE.
    const int index = static_cast<int>(localAccounts.size());
    // Inserting in all five rows keeps the items aligned across rows. With 2 locals the new
    // account goes to 3, moving EXCLUDE to 4 and CREATE to 5; m_filling mutes any change notices
    // from the inserts.
    m_filling = true;
    for (int r = 0; r < kMaxSourceAccounts; ++r) InsertItem(r, index, dlg.accountName);
    m_filling = false;
    Select(row, index);
}

std::wstring CAccountMapping::BuildMappingArgs() {
    // Only the arguments are returned; a refused row simply gives none here.
    return BuildMappingArgsFor(sourceAccounts, SelectedIndexes(), localAccounts).arguments;
}

bool CAccountMapping::CheckMappingNames() {
    // Two rows into local accounts with the same name and domain are refused first. After that,
    // every row with unsafe names is listed in one message.
    if (HasSharedTarget(SelectedIndexes(), localAccounts)) {
        ShowMessage(L"ACCOUNT", L"ACCOUNTDESC", kMsgInfo);
        return false;
    }
    MappingResult result = BuildMappingArgsFor(sourceAccounts, SelectedIndexes(), localAccounts);
    if (result.refused.empty()) return true;
    ShowInfoWith(L"ACCOUNTNAME", L"ACCOUNTNAMEDESC", JoinNames(result.refused), m_hWnd);
    return false;
}

// ---- list helpers ----

int CAccountMapping::ItemCount(int row) const {
    return static_cast<int>(::SendMessageW(m_lists[row], CB_GETCOUNT, 0, 0));
}

int CAccountMapping::Selected(int row) const {
    // CB_GETCURSEL returns -1 when nothing is selected, and the index rules treat that like the
    // prompt.
    return static_cast<int>(::SendMessageW(m_lists[row], CB_GETCURSEL, 0, 0));
}

void CAccountMapping::Select(int row, int index) const { ::SendMessageW(m_lists[row], CB_SETCURSEL, index, 0); }

void CAccountMapping::InsertItem(int row, int index, const std::wstring& text) const {
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT;
    // iItem is the position, and inserting there moves the item at that index and all later items
    // down by one.
    item.iItem = index;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    ::SendMessageW(m_lists[row], CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

std::vector<int> CAccountMapping::SelectedIndexes() const {
    std::vector<int> selected;
    // One entry per source account row, limited by the number of lists: three source accounts give
    // the selections of rows 0 to 2.
    for (size_t r = 0; r < sourceAccounts.size() && r < m_lists.size(); ++r)
        selected.push_back(Selected(static_cast<int>(r)));
    return selected;
}
