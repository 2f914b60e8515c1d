/*
 * Runs the wizard's main window: it builds the skinned frame, the buttons and the pages, then
 * moves between pages by index. currentPage names the page on show and previousPage the page that
 * ShowPage validates and hides. GoNext switches on the page being left: it may keep the
 * incremented index, pick another page or stay, and it ends with ShowPage and UpdateButtons. Pages
 * and the two controllers ask for changes by sending or posting WM_CHANGEPAGE, WM_ENABLEBUTTONS,
 * WM_ENDMIGRATION and WM_PROGRESSSTEP, which WindowProc hands to their handlers. The battery is
 * checked on Next, on each WM_CHANGEPAGE and on power status changes, and the system is kept awake
 * until the dialog object goes.
 */
#include "app/tessaro_dlg.h"

#include <dbt.h>
#include <shellapi.h>

#include "app/tessaro_app.h"
#include "engine/rules_file.h"
#include "engine/usmt_driver.h"
#include "framework/app.h"
#include "framework/thread.h"
#include "resources/resource.h"
#include "services/language.h"
#include "wizard/install_package.h"
#include "wizard/message_dlg.h"
#include "wizard/show_message.h"
#include "wizard/skin.h"
#include "wizard/system_commands.h"

namespace {

constexpr int kWindowWidth = 808;
constexpr int kWindowHeight = 574;
constexpr COLORREF kBatteryTextColor = 0x4E08A5;
// DT_VCENTER takes effect only together with DT_SINGLELINE, so the button captions are drawn on
// one line.
constexpr int kCaptionFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;  // 37

// The image sets of the wizard's buttons.
constexpr UINT kNavImages[6] = {214, 215, 212, 213, 211, 215};
// Each set is passed to SetImages in array order; the close and navigation buttons take six
// images, the help and install buttons five.
constexpr UINT kCloseImages[6] = {376, 377, 375, 375, 374, 377};
constexpr UINT kHelpImages[5] = {223, 222, 221, 224, 224};
constexpr UINT kInstallImages[5] = {228, 227, 226, 229, 229};

}  // namespace

// Maps a page to what UpdateButtons does with Back and Next. Pages not listed here, the intro
// among them, leave both buttons as they are.
PageButtons ButtonsForPage(int page) {
    using A = ButtonAction;
    switch (page) {
    case kPageMigrationType: return {A::kHide, A::kUnchanged};
    case kPageSelectData: return {A::kShow, A::kDisable};
    case kPageSelectDataStore: return {A::kEnable, A::kDisable};
    case kPageAccountMapping: return {A::kShow, A::kUnchanged};
    case kPageRunMigration:
    case kPageRunSource:
    case kPageRunTarget: return {A::kHide, A::kDisable};
    case kPageFinish:
    case kPageComplete:
    case kPageConfiguration: return {A::kHide, A::kFinishCaption};
    case kPageNTConfig:
    case kPageNTConfigTCP: return {A::kShow, A::kConnectCaption};
    default: return {A::kUnchanged, A::kUnchanged};
    }
}

// The five clickable buttons of the main window, used by the double-click filter in OnCommand.
static bool IsWizardButton(UINT id) {
    return id == IDC_NEXT || id == IDC_BACK || id == IDC_CLOSEBTN || id == IDC_HELPBTN || id == IDC_INSTALLBTN;
}

// The whole command line must equal "/config" apart from case: "/CONFIG" matches, but "/config x"
// or a leading space does not.
bool IsConfigCommandLine(const std::wstring& arguments) { return ::lstrcmpiW(arguments.c_str(), L"/config") == 0; }

CTessaroDlg::CTessaroDlg() : fw::CDialog(IDD_TESSARO_DIALOG) {}

CTessaroDlg::~CTessaroDlg() {
    // The wizard kept the PC awake; give the system its power settings back.
    ::SetThreadExecutionState(ES_CONTINUOUS);
    // The page pointers do not own anything: the pages are members of this object, so clearing the
    // arrays frees nothing.
    m_pages.fill(nullptr);
    m_pageTemplates.fill(0);
}

// ---- set-up ----

BOOL CTessaroDlg::OnInitDialog() {
    // Registers this dialog as the application's main window.
    if (auto* app = fw::CWinApp::Current()) app->m_mainWnd = m_hWnd;

    wchar_t about[128] = {};
    // The About item is added only when its string resource loads; OnSysCommand answers
    // IDM_ABOUTBOX.
    if (::LoadStringW(::GetModuleHandleW(nullptr), IDS_ABOUTBOX, about, 128) > 0) {
        if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE)) {
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            ::AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, about);
        }
    }

    // LR_SHARED leaves the icon's lifetime to the system, so it is not destroyed here; the same
    // handle serves as the large and the small icon.
    m_icon = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME),
                                             IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
    SetWindowText(L"Velkor Tessaro");

    // Layout: a fixed 808 x 574 window with slightly rounded corners.
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, kWindowWidth, kWindowHeight, SWP_NOMOVE | SWP_NOZORDER);
    ::SetWindowRgn(m_hWnd, ::CreateRoundRectRgn(4, 5, 804, 570, 4, 4), TRUE);
    // The first painter image spans the whole 808 x 574 window. The battery image is added hidden,
    // and its handle is kept so that CheckBattery can switch it on and off.
    m_painter.AddImage(373, 0, 0, kWindowWidth, kWindowHeight);
    m_painter.AddImage(372, 11, 11, 16, 16);
    m_batteryImage = m_painter.AddImage(276, 82, 527, 0, 0, false);
    if (HWND title = GetDlgItem(IDC_TITLEPICTURE)) {
        HANDLE logo = ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(379), IMAGE_BITMAP, 0, 0, 0);
        if (logo) ::SendMessageW(title, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logo));
        ::MoveWindow(title, 32, 13, 93, 14, FALSE);
    }
    // The frame is moved here, before CreatePages reads its rectangle to size each page, and is
    // then hidden.
    if (HWND frame = GetDlgItem(IDC_PAGEFRAME)) {
        ::MoveWindow(frame, 9, 35, 790, 470, FALSE);
        ::ShowWindow(frame, SW_HIDE);  // only the place of the pages
    }

    // Buttons.
    m_close.SubclassDlgItem(IDC_CLOSEBTN, m_hWnd);
    m_close.SetImages(kCloseImages[0], kCloseImages[1], kCloseImages[2], kCloseImages[3], kCloseImages[4],
                      kCloseImages[5], true);
    m_close.PlaceAt(780, 9);
    m_help.SubclassDlgItem(IDC_HELPBTN, m_hWnd);
    m_help.SetImages(kHelpImages[0], kHelpImages[1], kHelpImages[2], kHelpImages[3], kHelpImages[4]);
    ::MoveWindow(m_help, 36, 527, 17, 17, FALSE);
    m_help.SetToolTipText(LangText(L"MAIN", L"HELPTOOLTIP"), true);
    m_install.SubclassDlgItem(IDC_INSTALLBTN, m_hWnd);
    m_install.SetImages(kInstallImages[0], kInstallImages[1], kInstallImages[2], kInstallImages[3], kInstallImages[4]);
    ::MoveWindow(m_install, 59, 527, 17, 17, FALSE);
    m_install.SetToolTipText(LangText(L"INTRO", L"INSTALLLINK"), true);
    // NavButton holds references, so the loop sets up m_back and m_next themselves; both sit at y
    // 520, Back at x 524 and Next at x 649.
    struct NavButton {
        CYBitmapBtn& button;
        UINT id;
        const wchar_t* key;
        int x;
    } navButtons[] = {{m_back, IDC_BACK, L"BACK", 524}, {m_next, IDC_NEXT, L"NEXT", 649}};
    for (auto& nav : navButtons) {
        nav.button.SubclassDlgItem(nav.id, m_hWnd);
        nav.button.SetImages(kNavImages[0], kNavImages[1], kNavImages[2], kNavImages[3], kNavImages[4], kNavImages[5],
                             false);
        // Both the drawn caption and the window text are set; SetNextCaption keeps the two in step
        // for Next later on.
        nav.button.SetCaption(LangText(L"COMMON", nav.key), FW_NORMAL, 0, 0, 120, 31, -12, kCaptionFormat, false,
                              false);
        nav.button.SetWindowText(LangText(L"COMMON", nav.key));
        nav.button.PlaceAt(nav.x, 520);
    }

    // Battery notice.
    m_batteryFont.reset(CreateUiFont(-11, FW_NORMAL));
    // m_batteryFont owns the font for as long as the notice uses it; the notice starts hidden and
    // is shown only off mains power.
    if (HWND notice = GetDlgItem(IDC_BATTERYNOTICE)) {
        ::SendMessageW(notice, WM_SETFONT, reinterpret_cast<WPARAM>(m_batteryFont.get()), FALSE);
        ::SetWindowTextW(notice, LangText(L"MAIN", L"BATTERYDESC").c_str());
        ::MoveWindow(notice, 105, 530, 300, 15, FALSE);
        ::ShowWindow(notice, SW_HIDE);
    }

    // The pages must exist before the /config branch below sends WM_CHANGEPAGE, which shows the
    // configuration page at once.
    CreatePages();

    SYSTEM_POWER_STATUS power{};
    // 100 means mains power and 101 anything else: running on battery, status unknown (255), or
    // GetSystemPowerStatus failing. For example, an unplugged laptop reports ACLineStatus 0, so
    // the state is 101 and the notice and battery image are shown.
    powerState = ::GetSystemPowerStatus(&power) && power.ACLineStatus == 1 ? 100 : 101;
    if (powerState == 101) {
        ::ShowWindow(GetDlgItem(IDC_BATTERYNOTICE), SW_SHOW);
        m_painter.SetVisible(m_batteryImage, true);
    }

    // The controllers report to this window by messages and update their progress page.
    m_serverControl.m_progressPage = &m_runSource;
    m_clientControl.m_progressPage = &m_runTarget;
    m_serverControl.systemInfo = ThisPcInfo();
    m_clientControl.systemInfo = ThisPcInfo();
    // askResume shows the RESUME question; makeWaitBox builds a kMsgWaiting box and hands its
    // ownership to the caller through the unique_ptr.
    m_clientControl.askResume = [] { return ShowMessage(L"RESUME", L"", kMsgQuestion); };
    m_clientControl.makeWaitBox = []() -> std::unique_ptr<fw::CDialog> {
        return std::make_unique<CMessageDlg>(LangText(L"MESSAGE", L"NETCONNECT"),
                                             LangText(L"MESSAGE", L"NTCONFIGTCPWAIT"), kMsgWaiting);
    };
    // The controllers are created after their progress pages, system facts and callbacks are set.
    m_serverControl.Create(m_hWnd);
    m_clientControl.Create(m_hWnd);

    // With "/config" the battery prompt is switched off and the configuration page opens;
    // SendMessage runs OnChangePage before OnInitDialog returns.
    if (auto* app = fw::CWinApp::Current(); app && IsConfigCommandLine(app->m_cmdLine)) {
        batteryWarningOff = 1;
        SendMessage(WM_CHANGEPAGE, kCmdOpenConfiguration, 0);
    }

    // Keep the system and the display awake while the wizard runs.
    ::SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED | ES_AWAYMODE_REQUIRED);
    // TRUE lets the system set the default focus.
    return TRUE;
}

void CTessaroDlg::CreatePages() {
    // The order must follow the kPage index values, because m_pages is indexed by them and GoBack
    // steps back by subtracting one on the first pages.
    CWizardPage* pages[kPageCount] = {&m_intro,        &m_selectMigrationType, &m_selectData, &m_selectDataStore,
                                      &m_accountMapping, &m_runMigration,     &m_runSource,  &m_runTarget,
                                      &m_finish,       &m_complete,           &m_ntConfig,   &m_ntConfigTcp,
                                      &m_configuration};
    for (int i = 0; i < kPageCount; ++i) {
        m_pages[i] = pages[i];
        m_pageTemplates[i] = pages[i]->TemplateId();
    }
    currentPage = previousPage = 0;
    // This fallback matches the layout set in OnInitDialog and is used when the frame control is
    // missing; otherwise the control's screen rectangle is mapped into client coordinates, two
    // points for one RECT.
    m_frame = {9, 35, 9 + 790, 35 + 470};
    if (HWND frame = GetDlgItem(IDC_PAGEFRAME)) {
        ::GetWindowRect(frame, &m_frame);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&m_frame), 2);
    }
    for (CWizardPage* page : m_pages) {
        // The host is set before Create, so it is already in place while the page window is being
        // built.
        page->m_host = this;
        // A page that fails to create keeps a null m_hWnd; ShowPage and PlacePageOnFrame check for
        // that and pass it by.
        if (page->Create(m_hWnd)) {
            // Pages answer to their template id, like any control of the window.
            ::SetWindowLongPtrW(page->m_hWnd, GWLP_ID, static_cast<LONG_PTR>(page->TemplateId()));
            PlacePageOnFrame(*page);
        }
        else WriteLog(L"page template " + std::to_wstring(page->TemplateId()) + L" could not be created");
    }
    // Back is hidden by hand because ButtonsForPage leaves the intro's buttons unchanged.
    ShowPage(kPageIntro);
    m_back.ShowWindow(SW_HIDE);
}

void CTessaroDlg::PlacePageOnFrame(CWizardPage& page) {
    if (!page.m_hWnd) return;
    ::SetWindowPos(page, nullptr, m_frame.left, m_frame.top, m_frame.right - m_frame.left, m_frame.bottom - m_frame.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- the host of the pages ----

const SystemInfo& CTessaroDlg::ThisPc() const { return ThisPcInfo(); }

// kNow uses SendMessage, which returns after the handler has run; otherwise PostMessage queues the
// message and returns at once, and the handler runs later from the message loop.
void CTessaroDlg::Deliver(When when, UINT msg, WPARAM wp, LPARAM lp) {
    if (when == When::kNow) ::SendMessageW(m_hWnd, msg, wp, lp);
    else ::PostMessageW(m_hWnd, msg, wp, lp);
}

void CTessaroDlg::EnableButtons(bool back, bool next, When when) {
    // 1 and 0 match OnEnableButtons, which tests each value against zero.
    Deliver(when, WM_ENABLEBUTTONS, back ? 1 : 0, next ? 1 : 0);
}

// usbRun travels as lparam 1 or 0; the finish commands of OnChangePage compare it with 1 to pick
// the USB progress page.
void CTessaroDlg::ChangePage(int command, bool usbRun, When when) {
    Deliver(when, WM_CHANGEPAGE, static_cast<WPARAM>(command), usbRun ? 1 : 0);
}

// The reason arrives as OnEndMigration's wparam, with a subcode of 0.
void CTessaroDlg::EndRun(int reason, When when) { Deliver(when, WM_ENDMIGRATION, static_cast<WPARAM>(reason), 0); }

// ---- page changes ----

void CTessaroDlg::ShowPage(int index) {
    // Validates and hides the page named by previousPage, not currentPage, so callers set
    // previousPage first. When UpdateData refuses, the method returns before the new page is
    // shown.
    if (previousPage >= 0 && previousPage < kPageCount && m_pages[previousPage] && m_pages[previousPage]->m_hWnd) {
        // A page whose data is refused is not left.
        if (!m_pages[previousPage]->UpdateData(true)) return;
        m_pages[previousPage]->ShowWindow(SW_HIDE);
    }
    // An index outside 0 to kPageCount - 1, or a page without a window, is not shown.
    if (index >= 0 && index < kPageCount && m_pages[index] && m_pages[index]->m_hWnd) m_pages[index]->ShowWindow(SW_SHOW);
}

void CTessaroDlg::SetNextCaption(const wchar_t* key) {
    std::wstring caption = LangText(L"COMMON", key);
    m_next.SetCaption(caption, FW_NORMAL, 0, 0, 120, 31, -12, kCaptionFormat, false, false);
    m_next.SetWindowText(caption);  // the drawn caption is also the button's name
    // Redraw repaints the button so the new caption appears at once.
    m_next.Redraw();
}

// FALSE: the background is not erased before the area is repainted.
void CTessaroDlg::RepaintArea(int left, int top, int right, int bottom) {
    RECT rc{left, top, right, bottom};
    ::InvalidateRect(m_hWnd, &rc, FALSE);
}

void CTessaroDlg::UpdateButtons() {
    PageButtons rule = ButtonsForPage(currentPage);
    switch (rule.back) {
    case ButtonAction::kShow: m_back.ShowWindow(SW_SHOW); break;
    case ButtonAction::kHide: m_back.ShowWindow(SW_HIDE); break;
    case ButtonAction::kEnable: m_back.SetEnabled(true); break;
    case ButtonAction::kDisable: m_back.SetEnabled(false); break;
    default: break;
    }
    // Next is never shown or hidden here; kFinishCaption also enables it, while kConnectCaption
    // changes only its caption.
    switch (rule.next) {
    case ButtonAction::kDisable: m_next.SetEnabled(false); break;
    case ButtonAction::kEnable: m_next.SetEnabled(true); break;
    case ButtonAction::kFinishCaption:
        SetNextCaption(L"FINISH");
        m_next.SetEnabled(true);
        break;
    case ButtonAction::kConnectCaption: SetNextCaption(L"CONNECT"); break;
    default: break;
    }
    // The area covers both buttons: Back starts at x 524, and Next, 120 wide at x 649, ends at
    // 769, inside 770.
    RepaintArea(524, 520, 770, 560);
}

// The sending role is tested before receiving, and USB before network; each code falls to 0 when
// no option is chosen. The codes are then copied into the pages that read them.
void CTessaroDlg::ReadMigrationType() {
    roleCode = m_selectMigrationType.IsChosen(CSelectMigrationType::kSendingPc)     ? kRoleSending
               : m_selectMigrationType.IsChosen(CSelectMigrationType::kReceivingPc) ? kRoleReceiving
                                                                                      : 0;
    transportCode = m_selectMigrationType.IsChosen(CSelectMigrationType::kUsb)       ? kTransportUsb
                    : m_selectMigrationType.IsChosen(CSelectMigrationType::kNetwork) ? kTransportNetwork
                                                                                       : 0;
    m_selectData.transport = transportCode;
    m_accountMapping.transport = transportCode;
    m_runMigration.role = roleCode;
    m_runSource.role = roleCode;
    m_finish.role = m_complete.role = roleCode;
    m_finish.transport = m_complete.transport = transportCode;
}

void CTessaroDlg::OnNext() {
    // CheckBattery may show a modal prompt before the page moves.
    CheckBattery();
    if (currentPage >= kPageCount) return;
    m_back.SetEnabled(true);
    // previousPage becomes the page being left, so that ShowPage validates and hides it.
    previousPage = currentPage;
    GoNext();
}

void CTessaroDlg::GoNext() {
    // currentPage is incremented first; each case keeps that value, sets another page, or restores
    // the old page and returns without showing anything.
    const int old = currentPage++;
    const int arch = ThisPcInfo().archCode;
    switch (old) {
    case kPageIntro:
        m_selectMigrationType.Prepare();
        break;
    case kPageMigrationType:
        ReadMigrationType();
        // Receiving over the network: firewall rules for this architecture are added, then the TCP
        // settings page is wired to the client controller.
        if (roleCode == kRoleReceiving && transportCode == kTransportNetwork) {
            AddFirewallRules(arch);
            PlacePageOnFrame(m_ntConfigTcp);
            m_ntConfigTcp.Initialize(&m_clientControl);
            currentPage = kPageNTConfigTCP;
        } else if (roleCode == kRoleReceiving && transportCode == kTransportUsb) {
            // A 1 from CheckAndLoad keeps the type page with Next disabled.
            if (m_accountMapping.CheckAndLoad() == 1) {
                currentPage = kPageMigrationType;
                m_next.SetEnabled(false);
                return;
            }
            currentPage = kPageAccountMapping;
        } else if (roleCode == kRoleSending) {
            // The page may move the wizard on by itself (a store from an earlier run).
            if (m_selectData.PreparePage() == 1) return;
            currentPage = kPageSelectData;
        } else {
            currentPage = kPageMigrationType;  // no choice made: stay
            return;
        }
        break;
    case kPageSelectData:
        if (transportCode == kTransportNetwork) {
            // Sending over the network: the settings page gets the data size and is wired to the
            // server controller. A nonzero Initialize returns to data selection with Back enabled,
            // and no rules file is written in that case.
            m_ntConfig.ShowControls(5);
            PlacePageOnFrame(m_ntConfig);
            m_ntConfig.dataSize = m_selectData.totalBytes;
            AddFirewallRules(arch);
            if (m_ntConfig.Initialize(&m_serverControl) != 0) {
                m_back.SetEnabled(true);
                currentPage = kPageSelectData;
                return;
            }
            currentPage = kPageNTConfig;
        } else {
            // USB: the drive page gets the size it must hold and lists the drives again.
            m_selectDataStore.requiredSize = static_cast<uint64_t>(m_selectData.totalBytes);
            m_selectDataStore.RefreshDrives();
            currentPage = kPageSelectDataStore;
        }
        // A store kept from an earlier run goes with the rules it was captured with (the
        // receiving PC applies it with them) and with that run's PC information; this start
        // never showed a selection to write instead.
        if (!m_selectData.keptEarlierStore) {
            // The rules file is built from m_selectData's selectedFiles and selectedFolders, after
            // StoreChoices has run.
            m_selectData.StoreChoices();
            WriteRulesFile();
        }
        break;
    case kPageSelectDataStore:
        if (m_runMigration.StartRun(m_selectDataStore.GetSelectedDrivePath()) != 0) {
            // No drive chosen, or it has gone: the page shows the drives there are now.
            currentPage = kPageSelectDataStore;
            m_selectDataStore.RefreshDrives(true);
            return;
        }
        currentPage = kPageRunMigration;
        break;
    case kPageAccountMapping:
        if (!m_accountMapping.CheckMappingNames()) {
            currentPage = kPageAccountMapping;  // a refused name: the user chooses again
            return;
        }
        // The mapping command is posted, so kCmdSendMapping runs after this GoNext has shown the
        // receiving progress page.
        if (transportCode == kTransportNetwork) {
            m_ntConfigTcp.ShowWindow(SW_HIDE);
            m_runTarget.StartAnimationThread();
            PostMessage(WM_CHANGEPAGE, kCmdSendMapping, 0);
            currentPage = kPageRunTarget;
        } else {
            std::wstring mapping = m_accountMapping.BuildMappingArgs();
            if (m_runMigration.StartRun(m_accountMapping.storeRoot, mapping) == 1) {
                currentPage = kPageAccountMapping;  // no store on any drive: stay where we are
                return;
            }
            currentPage = kPageRunMigration;
        }
        break;
    case kPageRunMigration: {
        m_runMigration.ShowWindow(SW_HIDE);
        // FinishRun gives the elapsed text; the role picks the sending end page or the receiving
        // one.
        std::wstring elapsed = m_runMigration.FinishRun();
        if (roleCode == kRoleSending) {
            m_finish.ShowResult(elapsed, m_selectDataStore.GetSelectedDrivePath());
            currentPage = kPageFinish;
        } else {
            m_complete.ShowResult(elapsed);
            currentPage = kPageComplete;
        }
        break;
    }
    // A network sending run ends on the finish page with no drive path.
    case kPageRunSource:
        m_runSource.ShowWindow(SW_HIDE);
        m_runSource.StopAnimation();
        m_finish.ShowResult(m_serverControl.elapsedText, L"");
        currentPage = kPageFinish;
        break;
    case kPageRunTarget:
        m_runTarget.StopAnimation();
        // peerGone goes with the elapsed text to the complete page.
        m_complete.ShowResult(m_clientControl.elapsedText, m_clientControl.peerGone);
        currentPage = kPageComplete;
        break;
    // The closing cases return before ShowPage.
    case kPageFinish:
        CloseWizard();
        return;
    case kPageComplete:
        if (!m_complete.LoadFailed()) AskReboot();  // a failed apply has nothing to finish
        CloseWizard();
        return;
    case kPageNTConfig:
        m_ntConfig.StopAnimation();
        m_ntConfig.ShowControls(0);
        m_ntConfig.ShowWindow(SW_HIDE);
        PlacePageOnFrame(m_runSource);
        m_runSource.StartAnimationThread();
        currentPage = kPageRunSource;
        break;
    case kPageNTConfigTCP:
        // A started connection reports back with WM_CHANGEPAGE 334; the page stays meanwhile.
        currentPage = kPageNTConfigTCP;
        // A nonzero ConnectTyped enables Next again so the user can retry.
        if (m_ntConfigTcp.ConnectTyped() != 0) m_next.SetEnabled(true);
        return;
    case kPageConfiguration:
        CloseWizard();
        return;
    default:
        // An unknown index goes back to the intro without showing it.
        currentPage = kPageIntro;
        return;
    }
    ShowPage(currentPage);
    UpdateButtons();
}

void CTessaroDlg::OnBack() { GoBack(); }

void CTessaroDlg::GoBack() {
    if (currentPage == kPageIntro) return;
    previousPage = currentPage;
    switch (currentPage) {
    case kPageMigrationType:
    case kPageSelectData:
    case kPageSelectDataStore:
        // The first pages step back by one index: from the type page to the intro, from data to
        // type, and from the drive page to data.
        currentPage = currentPage - 1;
        break;
    case kPageAccountMapping:
    case kPageRunMigration:
    case kPageRunSource:
    case kPageRunTarget:
    case kPageNTConfigTCP:
        // The account mapping, progress and TCP pages go back to the type choice, which is
        // prepared again.
        currentPage = kPageMigrationType;
        m_selectMigrationType.Prepare();
        break;
    case kPageNTConfig:
        currentPage = kPageSelectData;
        m_selectData.PreparePage();
        break;
    case kPageFinish:
    case kPageComplete:
    case kPageConfiguration:
        currentPage = kPageIntro;
        break;
    default:
        return;
    }
    ShowPage(currentPage);
    UpdateButtons();
    // Next is enabled again with its NEXT caption, undoing FINISH, CONNECT or CLOSE, and its area
    // (649 to 780) is repainted.
    m_next.SetEnabled(true);
    SetNextCaption(L"NEXT");
    RepaintArea(649, 520, 780, 560);
}

void CTessaroDlg::WriteRulesFile() {
    // A working copy of the template beside the tools of this PC's architecture.
    // Absolute paths throughout: the process's current folder is shared by every thread.
    const std::wstring working = ToolDirectory(ThisPcInfo().archCode) + L"\\MigCustom.xml";
    ::CopyFileW(GetAppPath(L"MigCustom.xml").c_str(), working.c_str(), FALSE);

    // The FALSE passed to CopyFileW overwrites an earlier working copy, so each write starts from
    // the template; COM stays initialized for the life of com, which covers the document.
    fw::CComInit com(COINIT_APARTMENTTHREADED);
    fw::CComPtr<IXMLDOMDocument> document;
    // Without a document, the copied template stays as it is and nothing is added.
    if (FAILED(CreateRulesDocument(&document)) || !document) {
        WriteLog(L"the rules file could not be written: no XML document");
        return;
    }
    LoadRules(working, document.get());
    // Files and then folders are added as pattern rules, and the working copy is then saved over
    // itself.
    for (const auto& file : m_selectData.selectedFiles) AddPatternRule(kRuleFile, file, document.get());
    for (const auto& dir : m_selectData.selectedFolders) AddPatternRule(kRuleFolder, dir, document.get());
    SaveRules(working, document.get());
}

// ---- messages of pages, sockets and controllers ----

LRESULT CTessaroDlg::OnChangePage(WPARAM command, LPARAM usbRun) {
    CheckBattery();
    switch (command) {
    case kCmdReceiverConnected:
        // Forces GoNext's network-settings branch, which moves on to the sending progress page.
        currentPage = kPageNTConfig;
        GoNext();
        break;
    case kCmdGoAccountMapping:
        m_ntConfigTcp.ShowWindow(SW_HIDE);
        SetNextCaption(L"NEXT");
        m_back.ShowWindow(SW_HIDE);
        m_next.SetEnabled(true);
        RepaintArea(649, 520, 780, 560);
        // Same rule as in GoNext: a 1 from CheckAndLoad disables Next and keeps the current page.
        if (m_accountMapping.CheckAndLoad() == 1) {
            m_next.SetEnabled(false);
        } else {
            currentPage = kPageAccountMapping;
            ShowPage(kPageAccountMapping);
        }
        break;
    case kCmdWaitAgain:
        // Posted by OnEndMigration for socket-closed subcode 11; running GoNext's data-selection
        // branch again sets up the network settings page for a new receiver.
        m_runSource.ShowWindow(SW_HIDE);
        currentPage = kPageSelectData;
        GoNext();
        break;
    case kCmdSendMapping:
        // Posted from GoNext when the mapping page is left over the network; the text is stored on
        // the controller before the block is sent.
        m_clientControl.mappingText = m_accountMapping.BuildMappingArgs();
        m_clientControl.SendCmdBlock(kCmdSendMapping);
        UpdateButtons();
        break;
    case kCmdSendingFinished:
        // previousPage equals the progress page, so GoNext's ShowPage validates and hides it;
        // usbRun 1 picks the USB run branch, any other value the network sending one.
        currentPage = previousPage = usbRun == 1 ? kPageRunMigration : kPageRunSource;
        m_runMigration.HideAnimation();
        m_runMigration.ShowWindow(SW_HIDE);
        GoNext();
        break;
    case kCmdReceivingFinished:
        currentPage = previousPage = usbRun == 1 ? kPageRunMigration : kPageRunTarget;
        m_runTarget.HideAnimation();
        m_ntConfig.HideStatusPicture();
        m_runTarget.ShowWindow(SW_HIDE);
        GoNext();
        break;
    // Sent at start-up with "/config".
    case kCmdOpenConfiguration:
        currentPage = kPageConfiguration;
        ShowPage(kPageConfiguration);
        m_configuration.RefreshNetworkStatus();
        m_configuration.DeleteResumeTask();
        UpdateButtons();
        // The configuration page's Next closes the wizard and says so.
        SetNextCaption(L"CLOSE");
        break;
    default:
        break;
    }
    // This fixed client area is repainted after every command.
    RepaintArea(42, 150, 200, 320);
    return 0;
}

LRESULT CTessaroDlg::OnProgressStep(WPARAM step, LPARAM result) {
    switch (step) {
    case kStepInit:
        m_runSource.SetStep(L"INIT", static_cast<int>(result));
        // A nonzero init result posts the connection-lost end, which is handled after the step has
        // been shown.
        if (result != 0) PostMessage(WM_ENDMIGRATION, kEndConnectionLost, 0);
        break;
    case kStepAccount: m_runSource.SetStep(L"ACCOUNT"); break;
    case kStepScan:
        m_runSource.SetStep(L"SCAN");
        m_runTarget.SetStep(L"SCAN");
        break;
    case kStepCopy:
        m_runSource.SetStep(L"COPY");
        m_runTarget.SetStep(L"FINISHSCAN");
        break;
    case kStepLoad:
        m_runSource.SetStep(L"SERVERLOAD");
        m_runTarget.SetStep(L"LOAD");
        break;
    default: break;
    }
    return 0;
}

LRESULT CTessaroDlg::OnEnableButtons(WPARAM back, LPARAM next) {
    m_back.SetEnabled(back != 0);
    m_next.SetEnabled(next != 0);
    return 0;
}

void CTessaroDlg::CheckBattery() {
    SYSTEM_POWER_STATUS power{};
    powerState = ::GetSystemPowerStatus(&power) && power.ACLineStatus == 1 ? 100 : 101;
    // The battery image shows only off mains power; the repaint from 80 to 115 by 525 to 550
    // covers it at 82,527.
    m_painter.SetVisible(m_batteryImage, powerState == 101);
    RepaintArea(80, 525, 115, 550);
    HWND notice = GetDlgItem(IDC_BATTERYNOTICE);
    if (powerState == 100) {
        ::ShowWindow(notice, SW_HIDE);
        return;
    }
    ::ShowWindow(notice, SW_SHOW);
    // The prompt is skipped on the end pages and the configuration page, and once it has been
    // turned off.
    if (currentPage == kPageFinish || currentPage == kPageComplete || currentPage == kPageConfiguration ||
        batteryWarningOff)
        return;
    CMessageDlg dlg(LangText(L"MESSAGE", L"BATTERY"), L"", kMsgBattery);
    // When DoModal returns kResultYes, batteryWarningOff takes the check box state: ticked stops
    // later prompts, unticked leaves them on.
    if (dlg.DoModal(m_hWnd) == kResultYes) batteryWarningOff = dlg.checkState;
}

LRESULT CTessaroDlg::OnPowerBroadcast(WPARAM event, LPARAM lp) {
    switch (event) {
    // Suspend and standby requests are answered with a refusal while the wizard runs.
    case PBT_APMQUERYSUSPEND:
    case PBT_APMQUERYSTANDBY:
    case PBT_APMSUSPEND:
        return BROADCAST_QUERY_DENY;
    case PBT_APMPOWERSTATUSCHANGE:
        CheckBattery();
        break;
    default:
        break;
    }
    return Default(WM_POWERBROADCAST, event, lp);
}

void CTessaroDlg::OnDeviceChange(WPARAM event, LPARAM lp) {
    // Only the USB drive page listens, and only when lparam carries a device header.
    if (transportCode != kTransportUsb || currentPage != kPageSelectDataStore || !lp) return;
    auto* header = reinterpret_cast<DEV_BROADCAST_HDR*>(lp);
    // The device type is checked before the cast, so only volume notices are read as
    // DEV_BROADCAST_VOLUME.
    if (header->dbch_devicetype != DBT_DEVTYP_VOLUME) return;
    auto* volume = reinterpret_cast<DEV_BROADCAST_VOLUME*>(lp);
    // An arrival without DBTF_MEDIA is a new drive rather than new media in an existing one; any
    // completed removal also lists the drives again.
    if ((event == DBT_DEVICEARRIVAL && !(volume->dbcv_flags & DBTF_MEDIA)) || event == DBT_DEVICEREMOVECOMPLETE)
        m_selectDataStore.RefreshDrives(true);
}

// ---- buttons ----

void CTessaroDlg::OnHelp() {
    ::ShellExecuteW(m_hWnd, L"open", Language().helpPath.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

bool CTessaroDlg::OnCommand(UINT id, UINT code, HWND control) {
    // The system reports the second click of a double click as BN_DOUBLECLICKED: a double
    // click is one press, so that notice is swallowed for every button of the window.
    if (code == BN_DOUBLECLICKED && IsWizardButton(id)) return true;
    if (code != BN_CLICKED) return fw::CDialog::OnCommand(id, code, control);
    switch (id) {
    case IDC_NEXT: OnNext(); return true;
    case IDC_BACK: OnBack(); return true;
    case IDC_CLOSEBTN: OnClose(); return true;
    case IDC_HELPBTN: OnHelp(); return true;
    case IDC_INSTALLBTN: CopyInstallPackage(m_hWnd); return true;
    case IDOK:
    case IDCANCEL: return true;  // Enter and Escape never close the wizard
    default: return fw::CDialog::OnCommand(id, code, control);
    }
}

bool CTessaroDlg::PreTranslateMessage(MSG* msg) {
    // Enter, Escape and F1 go straight to the focused window, past the dialog manager.
    if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR) &&
        (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE || msg->wParam == VK_F1))
        return false;
    return fw::CDialog::PreTranslateMessage(msg);
}

void CTessaroDlg::OnSysCommand(UINT id, LPARAM lp) {
    // The system uses the low four bits of WM_SYSCOMMAND's wParam, so they are masked off before
    // the compare.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        fw::CDialog about(IDD_ABOUTBOX);
        about.DoModal(m_hWnd);
        return;
    }
    Default(WM_SYSCOMMAND, id, lp);
}

// Custom messages return from their handlers; the others fall through to the painter and then to
// the base dialog.
LRESULT CTessaroDlg::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CHANGEPAGE: return OnChangePage(wp, lp);
    case WM_PROGRESSSTEP: return OnProgressStep(wp, lp);
    case WM_ENABLEBUTTONS: return OnEnableButtons(wp, lp);
    case WM_ENDMIGRATION: return OnEndMigration(wp, lp);
    case WM_POWERBROADCAST: return OnPowerBroadcast(wp, lp);
    case WM_DEVICECHANGE:
        OnDeviceChange(wp, lp);
        break;
    case WM_SYSCOMMAND:
        // OnSysCommand already passes other commands to Default, so the message stops here.
        OnSysCommand(static_cast<UINT>(wp), lp);
        return 0;
    case WM_HELP:
        return TRUE;  // F1 asks for nothing
    case WM_NCHITTEST:
        // The top band acts as a title bar, so dragging it moves the window.
        if (InDragBand(m_hWnd, lp)) return HTCAPTION;
        break;
    case WM_PAINT:
        // When minimized, the icon is centred: a 40-pixel client with a 32-pixel icon gives x =
        // (40 - 32 + 1) / 2 = 4.
        if (::IsIconic(m_hWnd)) {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(m_hWnd, &ps);
            RECT rc = GetClientRect();
            int cx = ::GetSystemMetrics(SM_CXICON), cy = ::GetSystemMetrics(SM_CYICON);
            ::DrawIcon(dc, (rc.right - cx + 1) / 2, (rc.bottom - cy + 1) / 2, m_icon);
            ::EndPaint(m_hWnd, &ps);
            return 0;
        }
        break;
    case WM_CTLCOLORSTATIC:
        // Only the battery notice gets the colour and the transparent background.
        if (reinterpret_cast<HWND>(lp) == GetDlgItem(IDC_BATTERYNOTICE))
            return TransparentStatic(reinterpret_cast<HDC>(wp), kBatteryTextColor);
        break;
    case WM_DESTROY:
        // OnDestroy runs first, then the message goes on to the painter and the base dialog.
        OnDestroy();
        break;
    default:
        break;
    }
    LRESULT result = 0;
    // The painter sees each message that reaches this point first and may answer it itself.
    if (m_painter.HandleMessage(m_hWnd, msg, wp, lp, result)) return result;
    return fw::CDialog::WindowProc(msg, wp, lp);
}
