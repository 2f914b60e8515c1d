/*
 * Lets the user pick the USB drive that receives the store. RefreshDrives remembers the chosen
 * drive's root, resets all six buttons and refills four parallel vectors (roots, usable flags,
 * names, size texts) through EnumerateDrives; index i in each is button i. The captions are set
 * 100 ms later by ShowDriveButtons on the fill timer. A drive with less free space than
 * requiredSize is listed but its button is disabled, and a new choice survives a refresh only when
 * DriveChoiceAfterRefresh finds the same root still usable.
 */
#include "pages/choose/select_data_store.h"

#include <shlobj.h>
#include <shlwapi.h>

#include "engine/usb_drives.h"
#include "services/language.h"
#include "wizard/show_message.h"
#include "wizard/wizard_codes.h"

namespace {
// Button ids: entry i shows drive i of the drive vectors.
constexpr int kButtonIds[kDriveButtonCount] = {1015, 1099, 1100, 1101, 1102, 1103};
constexpr int kHeading = 1154, kTitle = 1059, kNoUsb1 = 1104, kNoUsb2 = 1105, kDescription = 1232, kTransport = 1246,
              kTitleMark = 1060, kHeadingMark = 1170;
constexpr UINT_PTR kFillTimer = 1;
}  // namespace

std::wstring DrivePathFromDisplayName(const std::wstring& displayName) {
    // Takes the text after the last '(' and trims ')' from both ends: "USB DISK (E:)" gives "E:";
    // without '(' the whole name is trimmed.
    size_t open = displayName.rfind(L'(');
    std::wstring path = open == std::wstring::npos ? displayName : displayName.substr(open + 1);
    while (!path.empty() && path.front() == L')') path.erase(path.begin());
    while (!path.empty() && path.back() == L')') path.pop_back();
    return path;
}

// "E:\" gives "E:"; a root shorter than two characters comes back unchanged.
std::wstring DriveLetterPath(const std::wstring& root) { return root.size() >= 2 ? root.substr(0, 2) : root; }

int DriveChoiceAfterRefresh(const std::wstring& chosenRoot, const std::vector<std::wstring>& roots,
                            const std::vector<bool>& usable) {
    if (chosenRoot.empty()) return -1;
    // Only the first six roots can match, compared case-insensitively; a match that is not usable
    // gives -1 like no match.
    for (size_t i = 0; i < roots.size() && i < static_cast<size_t>(kDriveButtonCount); ++i)
        if (::lstrcmpiW(roots[i].c_str(), chosenRoot.c_str()) == 0)
            return i < usable.size() && usable[i] ? static_cast<int>(i) : -1;
    return -1;
}

std::wstring DriveSizeLine(uint64_t freeBytes, uint64_t requiredBytes, const std::wstring& sizeText1,
                           const std::wstring& sizeText2) {
    // Free 10 GB with 4 GB required shows the free size with SIZE1; free 3 GB shows the 1 GB
    // shortfall with SIZE2. The subtraction runs only when free is smaller, so it cannot wrap.
    if (freeBytes >= requiredBytes) return FormatSize(freeBytes) + L" " + sizeText1;
    return FormatSize(requiredBytes - freeBytes) + L" " + sizeText2;
}

std::wstring DriveDisplayName(const std::wstring& root, LANGID langId) {
    std::wstring shown;
    PIDLIST_ABSOLUTE pidl = nullptr;
    // The shell's own display name of the drive, found through its parent folder; any failing step
    // leaves the name empty.
    if (SUCCEEDED(::SHParseDisplayName(root.c_str(), nullptr, &pidl, 0, nullptr)) && pidl) {
        IShellFolder* parent = nullptr;
        PCUITEMID_CHILD child = nullptr;
        if (SUCCEEDED(::SHBindToParent(pidl, IID_IShellFolder, reinterpret_cast<void**>(&parent), &child)) && parent) {
            STRRET name{};
            wchar_t* text = nullptr;
            if (SUCCEEDED(parent->GetDisplayNameOf(child, SHGDN_NORMAL, &name)) &&
                SUCCEEDED(::StrRetToStrW(&name, child, &text)) && text) {
                shown = text;
                ::CoTaskMemFree(text);
            }
            parent->Release();
        }
        ::CoTaskMemFree(pidl);
    }
    // Without a shell name the drive shows as its letter in parentheses, such as "(E:)".
    if (shown.empty()) shown = L"(" + root.substr(0, 2) + L")";
    // Through the ANSI code page and back: characters it cannot hold become '?' and go.
    char narrow[260] = {};
    ::WideCharToMultiByte(CP_ACP, 0, shown.c_str(), -1, narrow, 259, nullptr, nullptr);
    // Converted back with code page 1256 for langId 1025, else with the ANSI code page; the
    // buffers hold 259 characters plus the terminator.
    wchar_t wide[260] = {};
    ::MultiByteToWideChar(langId == 1025 ? 1256 : CP_ACP, 0, narrow, -1, wide, 259);
    std::wstring result;
    for (const wchar_t* p = wide; *p; ++p)
        if (*p != L'?') result += *p;
    return result;
}

BOOL CSelectDataStore::OnInitDialog() {
    HFONT titleFont = MakeFont(-16, FW_NORMAL);
    // The heading font is smaller for langId 1032.
    m_headingFont = MakeFont(Language().langId == 1032 ? -12 : -16, FW_BOLD);
    m_textFont = MakeFont(-12, FW_NORMAL);
    for (int i = 0; i < kDriveButtonCount; ++i) m_buttons[i].SubclassDlgItem(kButtonIds[i], m_hWnd);
    Place(kDescription, 120, 93, 650, 30);
    SetText(kDescription, LangText(L"SELECTDATASTORE", L"PAGEDESC"), m_textFont);
    Place(kTitle, 240, 148, 300, 40);
    SetText(kTitle, LangText(L"SELECTDATASTORE", L"TITLE"), titleFont);
    m_painter.AddImage(381, 0, 0, 790, 469);
    // The handle is kept so RefreshDrives can show this image only when no drive is found; it
    // starts hidden.
    m_noDriveImage = m_painter.AddImage(260, 234, 189, 48, 48, false);
    m_painter.AddImage(423, 41, 198, 17, 17);
    for (int id : {kDescription, kHeading, kTitle}) SetStaticColor(id, 0x323232);
    SetStaticColor(kTransport, 0x4F4F4F);
    SetStaticColor(kNoUsb1, 0x3C3C3C);
    SetStaticColor(kNoUsb2, 0x3E13DF);
    return TRUE;
}

void CSelectDataStore::RefreshDrives(bool keepChoice) {
    // Remembered before the vectors are cleared, and only for a valid selection when keepChoice is
    // set.
    const std::wstring chosenRoot =
        keepChoice && selectedDrive >= 0 && selectedDrive < static_cast<int>(driveRoots.size()) ? driveRoots[selectedDrive]
                                                                                                : L"";
    Place(kTitleMark, 234, 152, 3, 15);
    Place(kNoUsb1, 295, 196, 440, 30);
    SetText(kNoUsb1, LangText(L"SELECTDATASTORE", L"NOUSB1"), m_textFont);
    Place(kNoUsb2, 295, 215, 440, 30);
    SetText(kNoUsb2, LangText(L"SELECTDATASTORE", L"NOUSB2"), m_textFont);
    Place(kHeadingMark, 42, 152, 3, 15);
    Place(kHeading, 48, 148, 180, 40);
    SetText(kHeading, LangText(L"COMMON", L"SENDPC"), m_headingFont);
    Place(kTransport, 62, 198, 150, 40);
    SetText(kTransport, LangText(L"COMMON", L"TUSB"), m_textFont);

    for (int i = 0; i < kDriveButtonCount; ++i) {
        CYBitmapBtn& button = m_buttons[i];
        button.SetImages(248, 249, 247, 247, 246, 245, true);
        button.SetCaption(L"USB", FW_NORMAL, 0, 0, 189, 75, -12, 4, false, false);
        button.ShowWindow(SW_HIDE);
        // A fresh list: every button starts in its normal look.
        button.imageState = CYBitmapBtn::kNormal;
        button.Redraw();
        button.EnableWindow(TRUE);
        // Two columns, rows 87 px apart: button 3 sits at 519,277.
        button.PlaceAt(i % 2 == 0 ? 234 : 519, 190 + 87 * (i / 2));
    }
    driveNames.clear();
    driveSizeTexts.clear();
    driveRoots.clear();
    driveUsable.clear();
    driveCount = EnumerateDrives();
    // The selection is cleared; only DriveChoiceAfterRefresh can bring it back.
    selectedDrive = -1;
    ::ShowWindow(GetDlgItem(kNoUsb1), driveCount == 0 ? SW_SHOW : SW_HIDE);
    ::ShowWindow(GetDlgItem(kNoUsb2), driveCount == 0 ? SW_SHOW : SW_HIDE);
    m_painter.SetVisible(m_noDriveImage, driveCount == 0);
    // Next is on only while a listed drive that may be chosen is chosen.
    const int kept = DriveChoiceAfterRefresh(chosenRoot, driveRoots, driveUsable);
    // A kept drive goes through OnDriveClicked, which turns Next on; a lost one turns Next off,
    // and without keepChoice the wizard buttons are left as they are.
    if (kept >= 0) OnDriveClicked(kept);
    else if (keepChoice) EnableButtons(true, false, When::kQueued);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    ::SetTimer(m_hWnd, kFillTimer, 100, nullptr);
}

int CSelectDataStore::EnumerateDrives() {
    const std::wstring fits = LangText(L"SELECTDATASTORE", L"SIZE1");
    const std::wstring missing = LangText(L"SELECTDATASTORE", L"SIZE2");
    int count = 0;
    for (const std::wstring& root : FindUsbDrives()) {
        // The page has six buttons; further drives (in drive-letter order) are not offered.
        if (count == kDriveButtonCount) {
            WriteLog(L"USB drive " + root + L" not listed: the page shows six drives");
            continue;
        }
        ULARGE_INTEGER available{};
        // A drive whose free space cannot be read or is zero is skipped and uses no button.
        if (!::GetDiskFreeSpaceExW(root.c_str(), &available, nullptr, nullptr) || available.QuadPart == 0) continue;
        driveRoots.push_back(root);
        driveUsable.push_back(available.QuadPart >= requiredSize);
        driveNames.push_back(DriveDisplayName(root, Language().langId));
        driveSizeTexts.push_back(DriveSizeLine(available.QuadPart, requiredSize, fits, missing));
        // count is also the drive's index in the vectors, so the disabled button is the one that
        // will show it.
        if (available.QuadPart < requiredSize) {
            CYBitmapBtn& button = m_buttons[count];
            CYBitmapBtn::RememberState(button.imageState);
            button.imageState = CYBitmapBtn::kDisabled;
            button.Redraw();
            button.EnableWindow(FALSE);
        }
        ++count;
    }
    return count;
}

void CSelectDataStore::ShowDriveButtons() {
    // Only the first driveCount buttons get a caption and are shown; the rest stay hidden from
    // RefreshDrives.
    for (int i = 0; i < driveCount && i < kDriveButtonCount; ++i) {
        m_buttons[i].SetCaption(driveNames[i] + L"\n" + driveSizeTexts[i], FW_NORMAL, 55, 20, 200, 70, -12, 4, false,
                                false);
        m_buttons[i].SetWindowText(driveNames[i]);
        m_buttons[i].ShowWindow(SW_SHOW);
        m_buttons[i].Redraw();
    }
}

void CSelectDataStore::OnDriveClicked(int index) {
    selectedDrive = index;
    // Disabled buttons keep their look; the chosen one is disabled so it cannot be clicked again.
    for (int i = 0; i < kDriveButtonCount; ++i) {
        CYBitmapBtn& button = m_buttons[i];
        if (i == index) {
            CYBitmapBtn::RememberState(button.imageState);
            button.imageState = CYBitmapBtn::kSelected;
            button.Redraw();
            button.EnableWindow(FALSE);
        } else if (button.imageState != CYBitmapBtn::kDisabled) {
            button.imageState = CYBitmapBtn::kNormal;
            button.Redraw();
            button.EnableWindow(TRUE);
        }
    }
    // A chosen drive allows both Back and Next.
    EnableButtons(true, true, When::kQueued);
}

std::wstring CSelectDataStore::GetSelectedDrivePath() {
    // The letter, not the shown name: with drive letters hidden in the shell the name is only
    // a label ("USB DISK"), which as a path would lead into the tool folder.
    if (selectedDrive >= 0 && selectedDrive < static_cast<int>(driveRoots.size()))
        selectedPath = DriveLetterPath(driveRoots[selectedDrive]);
    else selectedPath.clear();
    // Empty when no listed drive is chosen; selectedPath holds the same value.
    return selectedPath;
}

bool CSelectDataStore::OnCommand(UINT id, UINT code, HWND control) {
    if (code == BN_CLICKED) {
        for (int i = 0; i < kDriveButtonCount; ++i)
            if (static_cast<int>(id) == kButtonIds[i]) {
                OnDriveClicked(i);
                return true;
            }
    }
    return CWizardPage::OnCommand(id, code, control);
}

LRESULT CSelectDataStore::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    // The fill timer fires once: it is killed after the buttons are filled.
    if (msg == WM_TIMER && wp == kFillTimer) {
        ShowDriveButtons();
        ::KillTimer(m_hWnd, kFillTimer);
        return 0;
    }
    return CWizardPage::WindowProc(msg, wp, lp);
}
