/*
 * Fills the sending PC's end page. OnInitDialog lays out the shared figures through SetUpLayout,
 * then four explanation lines, the install link and its image button, moved left for the languages
 * UsesWideFigures picks. ShowResult runs after the capture: it builds the application list, counts
 * the files, shows the figures, then adapts the explanation lines to the transport and to the scan
 * result. After a USB run without failure it copies the information files to the drive. The button
 * and the link both copy the install package, and the link shows a hand cursor.
 */
#include "pages/end/finish_page.h"

#include "engine/app_list.h"
#include "engine/pc_info.h"
#include "engine/usb_drives.h"
#include "engine/usmt_driver.h"
#include "services/language.h"
#include "wizard/install_package.h"
#include "wizard/show_message.h"
#include "wizard/wizard_codes.h"

namespace {
constexpr int kLine1 = 1145, kLine2 = 1135, kLine3 = 1136, kLine4 = 1137;
constexpr int kInstallButton = 1138, kInstallLink = 1227;
}  // namespace

BOOL CFinish::OnInitDialog() {
    SetUpLayout({L"FINISH", 1063, 1158, 1159, 1160, 1161, L"SENDPC", 30, 103, 60,
                 {1139, 1140, 1141}, {1155, 1156, 1157}, {1142, 1143, 1144}, {18, 30, 30}, 213});
    // Each line is placed at x 236 with a height of 30, one below the other in steps of 30 (269,
    // 299, 329, 359); only the third line has its own colour.
    const struct {
        int id;
        const wchar_t* key;
        int y;
        COLORREF color;
    } lines[] = {{kLine1, L"DESC4", 269, 0x1E1E1E},
                 {kLine2, L"DESC1", 299, 0x1E1E1E},
                 {kLine3, L"DESC21", 329, 0x4E08A5},
                 {kLine4, L"DESC3", 359, 0x1E1E1E}};
    for (const auto& line : lines) {
        Place(line.id, 236, line.y, 535, 30);
        SetText(line.id, LangText(L"FINISH", line.key), m_normalFont);
        SetStaticColor(line.id, line.color);
    }
    // With the wide placement the link and the button both move 60 pixels left (link 601 to 541,
    // button 580 to 520), so the button stays 21 pixels before the link.
    const bool wide = UsesWideFigures(Language().langId);
    Place(kInstallLink, wide ? 541 : 601, 410, 250, 40);
    SetText(kInstallLink, LangText(L"INTRO", L"INSTALLLINK"), m_normalFont);
    SetStaticColor(kInstallLink, 0x4E08A5);
    m_installButton.SubclassDlgItem(kInstallButton, m_hWnd);
    m_installButton.SetImages(231, 230, 232, 232, 232);
    ::MoveWindow(m_installButton, wide ? 520 : 580, 410, 17, 15, FALSE);
    return TRUE;
}

void CFinish::ShowResult(const std::wstring& elapsed, const std::wstring& drive) {
    CreateAppList();
    const int count = CountListedFiles();
    WriteFileCount(count, true);
    int64_t totalMB = 0;
    ReadScanTotalMB(totalMB);
    ShowFigures(count, totalMB, elapsed);

    // After a network run the fourth line and the install link and button are hidden; after any
    // other run the third line shows DESC22 instead of DESC21.
    if (transport == kTransportNetwork) {
        for (int id : {kLine4, kInstallButton, kInstallLink}) ::ShowWindow(GetDlgItem(id), SW_HIDE);
    } else {
        SetText(kLine3, LangText(L"FINISH", L"DESC22"));
    }
    // A scan result of 1 puts the failure text into the third line and hides the other three
    // lines, so the failure is the only explanation left.
    if (ReadScanResult() == 1) {
        ShowFailure(kLine3, L"SCANFAIL");
        for (int id : {kLine1, kLine2, kLine4}) ::ShowWindow(GetDlgItem(id), SW_HIDE);
    }
    // A failed capture leaves nothing on the drive, so the receiving PC finds no store there.
    if (transport != kTransportNetwork && !m_failed) CopyInfoToUsb(drive);
}

// The rules file is copied only for architecture codes kArch32 and kArch64. USBCOPY appears only
// when every attempted copy failed, for example both files on an architecture that has no rules
// file.
void CFinish::CopyInfoToUsb(const std::wstring& drive) {
    // Each copy is logged with its result: a partial failure is not shown to the user.
    auto copy = [&drive](const std::wstring& local, const wchar_t* onDrive) {
        const std::wstring target = PathOnDrive(drive, onDrive);
        // FALSE as the last argument lets CopyFileW overwrite a file already on the drive.
        const bool copied = ::CopyFileW(GetAppPath(local).c_str(), target.c_str(), FALSE) != FALSE;
        WriteLog(L"USB copy: " + local + L" to " + target +
                 (copied ? std::wstring(L" done") : L" failed, error " + std::to_wstring(::GetLastError())));
        return copied;
    };
    bool any = copy(L"PCInfo.txt", L"JXQ\\PCInfo.txt");
    any |= copy(L"Applist.ini", L"JXQ\\Applist.ini");
    const int arch = ThisPc().archCode;
    if (arch == kArch32 || arch == kArch64)
        any |= copy(std::wstring(ToolFolder(arch)) + L"\\migCustom.xml", L"JXQ\\migCustom.xml");
    if (!any) ShowMessage(L"USBCOPY", L"", kMsgInfo);
}

bool CFinish::OnCommand(UINT id, UINT code, HWND control) {
    // The image button (BN_CLICKED) and the link static (STN_CLICKED) do the same thing; every
    // other command goes to the base page.
    if ((id == kInstallButton && code == BN_CLICKED) || (id == kInstallLink && code == STN_CLICKED)) {
        CopyInstallPackage(OwnerWindow());
        return true;
    }
    return CEndPage::OnCommand(id, code, control);
}

LRESULT CFinish::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    // Returning TRUE after setting the hand cursor keeps the default handling from setting the
    // arrow again.
    if (msg == WM_SETCURSOR && reinterpret_cast<HWND>(wp) == GetDlgItem(kInstallLink)) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    return CEndPage::WindowProc(msg, wp, lp);
}
