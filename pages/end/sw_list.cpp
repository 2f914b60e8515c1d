/*
 * Shows the application list dialog. OnInitDialog places the window relative to its owner, paints
 * the background, sets up the Save and Close buttons, and fills a one-column list view from
 * Applist.ini in the program folder. ReadFileBytes loads the raw bytes and ParseAppList turns
 * UTF-16LE text into names; a file that cannot be opened or is not such a text leaves the list
 * empty and shows a message. Save copies the file to a place the user picks, and Close ends the
 * dialog and copies it into the common folder. The top 32 pixels act as a caption for dragging.
 */
#include "pages/end/sw_list.h"

#include <commctrl.h>
#include <commdlg.h>

#include "services/language.h"
#include "wizard/show_message.h"
#include "wizard/skin.h"

namespace {
constexpr int kIcon = 1209, kSave = 1210, kClose = 1211, kList = 1212, kDescription = 1213;
constexpr UINT kButtonImages[6] = {214, 215, 212, 213, 211, 215};

// Appends the whole file to bytes in 4096-byte reads until ReadFile fails or reads 0 bytes at the
// end of the file. It returns false only when the file cannot be opened.
bool ReadFileBytes(const std::wstring& path, std::string& bytes) {
    fw::CHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return false;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file.get(), buffer, sizeof(buffer), &got, nullptr) && got) bytes.append(buffer, got);
    return true;
}
}  // namespace

bool ParseAppList(const std::string& bytes, std::vector<std::wstring>& names) {
    names.clear();
    // The first two bytes must be FF FE, the UTF-16LE byte-order mark, and the length must be
    // even. An odd count such as 7 bytes would end in half a character and is refused.
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xFE ||
        bytes.size() % 2 != 0)
        return false;
    std::wstring line;
    // Characters are built little-endian from byte pairs starting at index 2, so bytes 41 00 give
    // L'A'. The test i + 1 < size keeps both bytes of a pair inside the buffer.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        wchar_t c = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (c == L'\n') {
            // Dropping a CR before the LF makes CR LF and LF lines give the same name. An empty
            // line between two line ends adds nothing.
            if (!line.empty() && line.back() == L'\r') line.pop_back();
            if (!line.empty()) names.push_back(line);
            line.clear();
        } else if (c == 0) {
            // Names already collected are thrown away, so a false result always comes with an
            // empty list.
            names.clear();
            return false;  // a NUL character: not a text file
        } else {
            line += c;
        }
    }
    // The last line counts even without a line end: the bytes FF FE 41 00 give the single name A.
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (!line.empty()) names.push_back(line);
    return true;
}

std::wstring CSWList::CommonCopyFolder() {
    wchar_t folder[256] = {};
    ::ExpandEnvironmentStringsW(L"%ALLUSERSPROFILE%\\VelkorTessaro\\", folder, 255);
    return folder;
}

BOOL CSWList::OnInitDialog() {
    RECT parent{};
    if (HWND owner = ::GetParent(m_hWnd)) ::GetWindowRect(owner, &parent);
    ::SetWindowPos(m_hWnd, nullptr, parent.left + 171, parent.top + 23, 468, 529, SWP_NOZORDER);
    m_painter.AddImage(195, 0, 0, 468, 529);
    m_painter.AddImage(379, 35, 13, 120, 42);
    if (HWND icon = GetDlgItem(kIcon)) ::MoveWindow(icon, 11, 11, 16, 16, FALSE);

    struct {
        CYBitmapBtn& button;
        int id;
        const wchar_t* key;
        int x;
    } buttons[] = {{m_save, kSave, L"SAVE", 191}, {m_close, kClose, L"CLOSE", 314}};
    for (auto& b : buttons) {
        b.button.SubclassDlgItem(b.id, m_hWnd);
        // Both buttons use the same six images and differ only in caption and x position (191 and
        // 314) on the row at y 480.
        b.button.SetImages(kButtonImages[0], kButtonImages[1], kButtonImages[2], kButtonImages[3], kButtonImages[4],
                           kButtonImages[5], false);
        std::wstring caption = LangText(L"COMMON", b.key);
        b.button.SetCaption(caption, FW_NORMAL, 0, 0, 120, 31, -12, DT_CENTER | DT_VCENTER | DT_SINGLELINE, false, false);
        b.button.SetWindowText(caption);
        b.button.PlaceAt(b.x, 480);
    }

    // listPath is set before the file is read and is the source for both Save and Close.
    listPath = GetAppPath(L"Applist.ini");

    // The font is kept in m_font for the dialog's lifetime, because the list and the description
    // keep using it after WM_SETFONT.
    m_font.reset(CreateUiFont(-16, FW_NORMAL));
    HWND list = GetDlgItem(kList);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = LVCFMT_LEFT;
    // A single left-aligned column, 396 pixels wide, inside the 400-pixel list placed below.
    column.cx = 396;
    std::wstring header = LangText(L"CONFIGURATION", L"DESC11");
    column.pszText = const_cast<wchar_t*>(header.c_str());
    ::SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, LVS_EX_GRIDLINES);
    ::SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.get()), FALSE);

    HWND description = GetDlgItem(kDescription);
    ::SendMessageW(description, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.get()), FALSE);
    ::SetWindowTextW(description, LangText(L"CONFIGURATION", L"DESC3").c_str());
    ::MoveWindow(description, 34, 58, 400, 20, FALSE);

    std::string bytes;
    std::vector<std::wstring> names;
    // APPLISTMISSING is shown when the file cannot be opened, and APPLISTDESC when it opens but is
    // not UTF-16LE text. In both cases names is empty and the insert loop adds nothing.
    if (!ReadFileBytes(listPath, bytes)) {
        ::OutputDebugStringW(L"[SWList] Can not open Applist.ini file");
        ShowMessage(L"APPLIST", L"APPLISTMISSING", kMsgInfo);
    } else if (!ParseAppList(bytes, names)) {
        WriteLog(L"Applist.ini is not a UTF-16 text file; the application list stays empty");
        ShowMessage(L"APPLIST", L"APPLISTDESC", kMsgInfo);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<wchar_t*>(names[i].c_str());
        ::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // Disabling the header control keeps the user from clicking or resizing the column.
    if (HWND headerControl = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0)))
        ::EnableWindow(headerControl, FALSE);
    ::MoveWindow(list, 31, 131, 400, 321, FALSE);
    return TRUE;
}

void CSWList::OnSave() {
    wchar_t file[MAX_PATH] = L"AppList.ini";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFilter = L"Application List Files (*.ini)\0*.ini\0All Files (*.*)\0*.*\0\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = L"ini";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    // The copy happens only when the user confirms a name, with AppList.ini offered first.
    // OFN_OVERWRITEPROMPT has the dialog confirm any overwrite, so CopyFileW is allowed to
    // overwrite.
    if (::GetSaveFileNameW(&ofn)) ::CopyFileW(listPath.c_str(), file, FALSE);
}

void CSWList::OnClose() {
    // The dialog end is requested first. Then the common folder is created; if it already exists
    // CreateDirectoryW fails, and the copy still goes ahead. The copy replaces any older
    // Applist.ini there.
    EndDialog(IDOK);
    const std::wstring folder = CommonCopyFolder();
    ::CreateDirectoryW(folder.c_str(), nullptr);
    ::CopyFileW(listPath.c_str(), (folder + L"Applist.ini").c_str(), FALSE);
}

bool CSWList::OnCommand(UINT id, UINT code, HWND control) {
    // A double click is one press: its second click (BN_DOUBLECLICKED) opens no second window.
    if (code == BN_DOUBLECLICKED) return true;
    if (code == BN_CLICKED) {
        switch (id) {
        case kSave: OnSave(); return true;
        case kClose: OnClose(); return true;
        case IDOK:
        case IDCANCEL: return true;  // Enter and Escape never close the dialog
        default: break;
        }
    }
    return fw::CDialog::OnCommand(id, code, control);
}

LRESULT CSWList::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT result = 0;
    switch (msg) {
    case WM_NCHITTEST: {
        // The coordinates are taken as signed 16-bit halves of lp, so positions on a monitor left
        // of or above the primary one stay negative.
        POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        ::ScreenToClient(m_hWnd, &pt);
        // A hit in the top 32 client pixels is reported as the caption, so dragging there moves
        // the dialog.
        if (pt.y >= 0 && pt.y < 32) return HTCAPTION;
        break;
    }
    case WM_CTLCOLORSTATIC:
        return TransparentStatic(reinterpret_cast<HDC>(wp), 0x000000);
    default:
        break;
    }
    // Messages the painter handles return its result; all others go to the base dialog.
    if (m_painter.HandleMessage(m_hWnd, msg, wp, lp, result)) return result;
    return fw::CDialog::WindowProc(msg, wp, lp);
}
