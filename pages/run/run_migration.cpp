/*
 * Runs the USB capture or apply and shows its progress. StartRun checks the drive, points
 * storeRoot at the JXQ folder, builds the tool's command line in m_driver and calls StartWorker.
 * StartWorker runs the tool on a worker thread, shows the busy animation and starts a 5-second
 * timer whose ticks copy the tool's percent into the percent field. When the worker posts
 * WM_USMTDONE, the page releases the thread, stops the timer, records the elapsed time and asks
 * the wizard for the finished page. Destroying the page mid-run ends the tool process, so the
 * worker can return.
 */
#include "pages/run/run_migration.h"

#include <ctime>
#include <cwchar>
#include <cwctype>

#include "engine/system_info.h"
#include "engine/usb_drives.h"
#include "framework/thread.h"
#include "services/language.h"
#include "services/services.h"
#include "services/worker_thread.h"
#include "wizard/show_message.h"
#include "wizard/wizard_codes.h"

namespace {
constexpr int kTitle = 1154, kTransport = 1246, kHiddenLine = 1158, kStateLine = 1159, kStateValue = 1247,
              kHeading = 1226, kDescription = 1063, kStep = 1111, kHint1 = 1114, kHint2 = 1115,
              kPercentLabel = 1157, kPercent = 1156, kAnimation = 1162;
// Each role has its own timer id; OnTimer picks the percent reader by id, and FinishRun kills the
// id of the current role.
constexpr UINT_PTR kScanTimer = 1, kLoadTimer = 2;
constexpr UINT kTimerPeriod = 5000;
}  // namespace

std::wstring FormatElapsedText(int64_t seconds) {
    // A negative span is shown as 00:00:00. Hours wrap at 24: 3725 s gives 01:02:05 and 90000 s
    // gives 01:00:00.
    if (seconds < 0) seconds = 0;
    wchar_t text[16];
    std::swprintf(text, 16, L"%02d:%02d:%02d", static_cast<int>((seconds / 3600) % 24),
                  static_cast<int>((seconds / 60) % 60), static_cast<int>(seconds % 60));
    return text;
}

CRunMigration::~CRunMigration() {
    if (m_worker) ::CloseHandle(m_worker);
}

BOOL CRunMigration::OnInitDialog() {
    m_painter.AddImage(381, 0, 0, 790, 469);
    m_painter.AddImage(426, 234, 296, 539, 113);
    AddRunColumnPictures(267);
    Place(1119, 253, 313, 3, 3);
    Place(1120, 253, 343, 3, 3);
    Place(1170, 42, 152, 3, 15);

    const LANGID lang = Language().langId;
    HFONT normal = MakeFont(-12, FW_NORMAL);
    HFONT title = MakeFont(lang == 1032 ? -12 : -16, FW_BOLD);
    HFONT heading = MakeFont(-24, FW_BOLD);
    // kStep has no language key and starts empty; StartRun gives it the capture or apply title.
    const struct {
        int id;
        const wchar_t* section;
        const wchar_t* key;
        int x, y, w, h;
        HFONT font;
        COLORREF color;
    } texts[] = {
        {kTitle, L"COMMON", L"RECEIVEPC", 48, 148, 180, 40, title, 0x323232},
        {kTransport, L"COMMON", L"TUSB", 62, 198, 140, 40, normal, 0x4F4F4F},
        {kHiddenLine, L"COMPLETE", L"TITLE_TRANS_METHOD", 62, 198, 140, 40, normal, 0x4F4F4F},
        {kStateLine, L"COMPLETE", L"TITLE_STATE", 62, 226, 150, 40, normal, 0x4F4F4F},
        {kStateValue, L"COMMON", L"PROGRESS", 103, 226, 90, 40, normal, 0x4F4F4F},
        {kHeading, L"COMMON", L"PROGRESS", 41, 268, 180, 150, heading, 0xFFCA65},
        {kDescription, L"RUN", L"PAGEDESC", 120, 93, 650, 30, normal, 0x323232},
        {kStep, nullptr, nullptr, 234, 155, 534, 30, normal, 0x1E1E1E},
        {kHint1, L"RUN", L"BUBBLE1", 263, 308, 490, 30, normal, 0x424242},
        {kHint2, L"RUN", L"BUBBLE2", 263, 338, 490, 30, normal, 0x424242},
        {kPercentLabel, L"RUN", L"PERCENT", 530, 212, 130, 30, normal, 0x323232},
        {kPercent, L"RUN", L"INITIALIZE", 660, 212, 110, 30, normal, 0x424242},
    };
    for (const auto& t : texts) {
        Place(t.id, t.x, t.y, t.w, t.h);
        SetText(t.id, t.section ? LangText(t.section, t.key) : L"", t.font);
        SetStaticColor(t.id, t.color);
    }
    ::ShowWindow(GetDlgItem(kHiddenLine), SW_HIDE);
    // For these languages the state value moves below its caption instead of keeping the table's
    // spot to its right.
    if (StateValueOnOwnLine(lang)) Place(kStateValue, 62, 238, 130, 40);
    // Set here so that a timer tick with no usable reading shows the initialising text.
    m_percentText = LangText(L"RUN", L"INITIALIZE");
    m_animation.SubclassDlgItem(kAnimation, m_hWnd);
    m_animation.MoveWindow(234, 191, 534, 6, FALSE);
    return TRUE;
}

// ---- the run ----

const wchar_t* const kStoreInfoFiles[3] = {L"PCInfo.txt", L"Applist.ini", L"migCustom.xml"};

void RemoveStoreInfoFiles(const std::wstring& storeFolder) {
    for (const wchar_t* name : kStoreInfoFiles) {
        const std::wstring path = PathOnDrive(storeFolder, name);
        // A file that is not there just fails to delete; only files actually removed are logged.
        if (::DeleteFileW(path.c_str())) WriteLog(L"USB run: removed " + path + L" of an earlier run");
    }
}

bool IsListedUsbDrive(const std::wstring& root) {
    // Only drive letters are compared, case-insensitively, so "e:" and "E:\" both match drive E; a
    // root without a colon as its second character is refused at once.
    if (root.size() < 2 || root[1] != L':') return false;
    // The drive list is read anew on each call, so a drive removed since the drive page was shown
    // no longer matches.
    for (const std::wstring& drive : ::FindUsbDrives())
        if (::towupper(drive[0]) == ::towupper(root[0])) return true;
    return false;
}

int CRunMigration::StartRun(const std::wstring& root, const std::wstring& mappingArgs) {
    const bool sending = role == kRoleSending;
    if (sending) SetText(kTitle, LangText(L"COMMON", L"SENDPC"));
    storeRoot = root;
    if (sending && !IsListedUsbDrive(root)) {
        WriteLog(L"USB run: the chosen drive \"" + root + L"\" is not a USB drive with free space (any more)");
        return 1;  // nothing to write to: the drive page stays
    }
    // The receiving PC does not check root; it searches the attached USB drives for a store, and
    // when none holds one it shows the DISK message and the run does not start.
    if (!sending && FindStoreDrive().empty()) {
        ShowMessage(L"DISK", L"DISKDESC", kMsgInfo);
        return 1;
    }
    // Both sides then work in the JXQ folder of that root, for example E:\JXQ.
    storeRoot = PathOnDrive(storeRoot, L"JXQ");
    if (sending) {
        // What an earlier run left beside the store must not survive a capture that fails:
        // the new PC would apply the old store with that run's accounts and rules.
        RemoveStoreInfoFiles(storeRoot);
        BuildScanCommand(m_driver, storeRoot);
        SetText(kStep, LangText(L"RUN", L"TITLE1"));
    } else {
        BuildLoadCommand(m_driver, storeRoot, mappingArgs);
        SetText(kStep, LangText(L"RUN", L"TITLE3"));
    }
    // Reset so that a percent left from an earlier run is not shown before the first reading of
    // this one.
    m_percentText = LangText(L"RUN", L"INITIALIZE");
    SetText(kPercent, m_percentText);
    WriteLog(L"USB run: " + m_driver.commandLine);
    // The timer id follows the role, and OnTimer uses it to pick the scan or load percent reader.
    StartWorker(sending ? kScanTimer : kLoadTimer);
    return 0;
}

void CRunMigration::StartWorker(int timerId) {
    // The command line and arch code are copied into the lambda, so the thread needs nothing from
    // the page but its window handle; the result comes back only as the posted WM_USMTDONE.
    const std::wstring commandLine = m_driver.commandLine;
    // The tools and their rule files live in, and run from, the tool folder of this PC.
    const int archCode = ThisPc().archCode;
    const HWND page = m_hWnd;
    m_worker = fw::StartThread([commandLine, archCode, page]() -> DWORD {
        RunTool(commandLine, archCode);
        ::PostMessageW(page, WM_USMTDONE, 0, 0);
        return 0;
    });
    ::ShowWindow(m_animation, SW_SHOW);
    if (m_animation.Load(363)) m_animation.Draw();
    // Taken once the thread is running; FinishRun treats a zero start time as "never started".
    m_startTime = static_cast<int64_t>(std::time(nullptr));
    ::SetTimer(m_hWnd, timerId, kTimerPeriod, nullptr);
}

void CRunMigration::OnUsmtDone() {
    // The thread posts only after RunTool returns, so by now the tool has ended and EndWorker has
    // little or nothing to wait for.
    EndWorker(m_worker);
    FinishRun();
    WriteLog(std::wstring(L"USB run: ") + (role == kRoleSending ? L"scanstate" : L"loadstate") + L" ended after " +
             elapsedText);
    ChangePage(role == kRoleSending ? kCmdSendingFinished : kCmdReceivingFinished, true, When::kNow);
}

std::wstring CRunMigration::FinishRun() {
    HideAnimation();
    ::KillTimer(m_hWnd, role == kRoleSending ? kScanTimer : kLoadTimer);
    // For example, a start of 1000 and a current time of 1125 give 125 s, shown as 00:02:05.
    const int64_t elapsed = m_startTime ? static_cast<int64_t>(std::time(nullptr)) - m_startTime : 0;
    elapsedText = FormatElapsedText(elapsed);
    return elapsedText;
}

void CRunMigration::HideAnimation() {
    m_animation.Stop();
    ::ShowWindow(m_animation, SW_HIDE);
}

void CRunMigration::OnTimer(UINT_PTR id) {
    if (id != kScanTimer && id != kLoadTimer) return;
    std::wstring reading = id == kScanTimer ? ReadScanPercentText(m_driver) : ReadLoadPercentText(m_driver);
    // An empty reading or "NOT FOUND" in any letter case keeps the last good text, so the field
    // never goes blank; a reading of 37 becomes "37%".
    if (!reading.empty() && ::lstrcmpiW(reading.c_str(), L"NOT FOUND") != 0) m_percentText = reading + L"%";
    SetText(kPercent, m_percentText);
    // Only the percent column is redrawn, matching the area the network pages repaint for a
    // percent.
    RECT area{600, 160, 780, 250};
    ::InvalidateRect(m_hWnd, &area, FALSE);
}

void CRunMigration::OnDestroy() {
    // Closing the wizard during a run ends the tool, which lets the worker return.
    if (m_worker) {
        // Ending the tool by process name lets RunTool return; the worker is not waited for, and
        // only its handle is closed and cleared.
        EndProcessByName(role == kRoleSending ? L"scanstate.exe" : L"loadstate.exe");
        ::CloseHandle(m_worker);
        m_worker = nullptr;
    }
}

// ---- drives ----

void CRunMigration::FindUsbDrives() { usbDriveList = ::FindUsbDrives(); }

std::wstring CRunMigration::FindStoreDrive() {
    FindUsbDrives();
    // The USB drive list is refreshed first, so a drive attached since the last search is
    // included.
    return ::FindStoreDrive(usbDriveList, storeRoot);
}

LRESULT CRunMigration::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_USMTDONE:
        // Returns at once, while the timer and destroy messages below still reach the base class
        // after being handled.
        OnUsmtDone();
        return 0;
    case WM_TIMER:
        OnTimer(wp);
        break;
    case WM_DESTROY:
        OnDestroy();
        break;
    default:
        break;
    }
    return CWizardPage::WindowProc(msg, wp, lp);
}
