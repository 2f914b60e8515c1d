/*
 * Runs the sending PC's waiting page. OnInitDialog builds the page with every control hidden until
 * ShowControls(5). Initialize sets the waiting layout, gets a new transfer key from the server
 * control and starts the bar. It then checks the disk, finds the own address and starts listening,
 * leaving through Refuse on any failure. The reveal button swaps the bar for the four address
 * boxes, and the small list button lets the user show another of this PC's addresses instead.
 */
#include "pages/connect/nt_config.h"

#include "engine/system_info.h"
#include "net/secure_channel.h"
#include "net/server_control.h"
#include "pages/connect/ip_list.h"
#include "resources/image_ids.h"
#include "resources/page_ids.h"
#include "services/language.h"
#include "wizard/show_message.h"
#include "wizard/wizard_codes.h"

namespace {

constexpr int kAddressIds[4] = {IDC_NTCONFIG_ADDRESS1, IDC_NTCONFIG_ADDRESS2, IDC_NTCONFIG_ADDRESS3,
                                IDC_NTCONFIG_ADDRESS4};
constexpr int kFrameIds[4] = {IDC_NTCONFIG_FRAME1, IDC_NTCONFIG_FRAME2, IDC_NTCONFIG_FRAME3, IDC_NTCONFIG_FRAME4};
constexpr UINT kButtonImages[6] = {214, 215, 212, 213, 211, 215};

}  // namespace

void CNTConfig::SplitAddress(const std::wstring& address, std::wstring parts[4]) {
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        if (start > address.size()) {
            parts[i].clear();
            continue;
        }
        size_t dot = i < 3 ? address.find(L'.', start) : std::wstring::npos;
        parts[i] = address.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start);
        start = dot == std::wstring::npos ? address.size() + 1 : dot + 1;
    }
}

bool CNTConfig::EnoughDiskSpace(uint64_t selectedBytes, float freeBytes) {
    // Both sides are in kilobytes as float: 10,240,000 selected bytes need 10,000 KB, so at least
    // 15,000 KB (15,360,000 bytes) free passes.
    const float needKb = static_cast<float>(selectedBytes) / 1024.0f;
    const float freeKb = freeBytes / 1024.0f;
    return !(freeKb < 1.5f * needKb);
}

BOOL CNTConfig::OnInitDialog() {
    SetupLook();
    SetText(IDC_NTCONFIG_PAGEDESC, LangText(L"NTCONFIG", L"PAGEDESC"), m_textFont);
    SetText(IDC_NTCONFIG_TITLE, LangText(L"NTCONFIG", L"TITLE"), m_boldFont);
    SetupHeading(IDC_NTCONFIG_SENDPC, LangText(L"NTCONFIG", L"SENDPC"));
    // The four numbers in their frames, where the receiving PC has its four boxes.
    const int frameX[4] = {234, 356, 477, 599};
    // Each frame is 111 by 30 pixels with its number static one pixel inside it on every side.
    for (int i = 0; i < 4; ++i) {
        Place(kFrameIds[i], frameX[i], 197, 111, 30);
        Place(kAddressIds[i], frameX[i] + 1, 198, 109, 28);
    }
    SetText(IDC_NTCONFIG_BUBBLE1, LangText(L"NTCONFIG", L"BUBBLE3"), m_textFont);
    SetText(IDC_NTCONFIG_BUBBLE2, LangText(L"NTCONFIG", L"BUBBLE2"), m_textFont);
    SetText(IDC_NTCONFIG_BUBBLE3, LangText(L"NTCONFIG", L"BUBBLE4"), m_textFont);
    SetText(IDC_NTCONFIG_WAITDESC, LangText(L"NTCONFIG", L"WAITDESC"), m_textFont);
    SetText(IDC_NTCONFIG_KEYLABEL, LangText(L"NTCONFIG", L"KEYLABEL"), m_textFont);
    HFONT numberFont = MakeFont(-16, FW_BOLD);
    for (int id : kAddressIds) SetText(id, L"", numberFont);
    SetText(IDC_NTCONFIG_KEY, L"", MakeFont(-20, FW_BOLD));
    SetStaticColor(IDC_NTCONFIG_KEYLABEL, RGB(50, 50, 50));
    SetStaticColor(IDC_NTCONFIG_KEY, RGB(0, 0, 0));
    SetStaticColor(IDC_NTCONFIG_PAGEDESC, RGB(50, 50, 50));
    SetStaticColor(IDC_NTCONFIG_TITLE, RGB(50, 50, 50));
    for (int id : {IDC_NTCONFIG_BUBBLE1, IDC_NTCONFIG_BUBBLE2, IDC_NTCONFIG_BUBBLE3}) SetStaticColor(id, RGB(118, 118, 118));
    for (int id : {IDC_NTCONFIG_ADDRESS1, IDC_NTCONFIG_ADDRESS2, IDC_NTCONFIG_ADDRESS3}) SetStaticColor(id, RGB(0, 0, 0));
    SetStaticColor(IDC_NTCONFIG_WAITDESC, RGB(60, 60, 60));

    m_reveal.SubclassDlgItem(IDC_NTCONFIG_SHOWADDRESS, m_hWnd);
    m_reveal.SetImages(kButtonImages[0], kButtonImages[1], kButtonImages[2], kButtonImages[3], kButtonImages[4],
                       kButtonImages[5], false);
    std::wstring caption = LangText(L"NTCONFIG", L"CONNMANUAL");
    m_reveal.SetCaption(caption, FW_NORMAL, 0, 0, 120, 31, -12, DT_CENTER | DT_VCENTER | DT_SINGLELINE, false, false);
    m_reveal.SetWindowText(caption);
    m_reveal.PlaceAt(648, 237);

    m_addressList.SubclassDlgItem(IDC_NTCONFIG_ADDRESSLIST, m_hWnd);
    m_addressList.SetImages(IDP_ADDRESS_LIST_NORMAL, IDP_ADDRESS_LIST_HOVER, IDP_ADDRESS_LIST_PRESSED,
                            IDP_ADDRESS_LIST_PRESSED, IDP_ADDRESS_LIST_HOVER);
    m_addressList.SetToolTipText(LangText(L"IPLIST", L"PAGEDESC"), true);
    m_addressList.MoveWindow(724, 201, 22, 22, FALSE);
    // Every control starts hidden; ShowControls(5) shows them.
    ShowControls(0);
    return TRUE;
}

void CNTConfig::ShowControls(int mode) {
    if (mode != 5 && mode != 0) return;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        ::ShowWindow(child, mode == 5 ? SW_SHOW : SW_HIDE);
    // The hidden transfer-method title shares its place with the transport text.
    if (mode == 5) Show(IDC_NTCONFIG_TRANSMETHOD, false);
}

void CNTConfig::ShowAddress(const std::wstring& address) {
    std::wstring parts[4];
    // A short address leaves the later boxes empty, so no part of an earlier address stays behind.
    SplitAddress(address, parts);
    for (int i = 0; i < 4; ++i) SetText(kAddressIds[i], parts[i]);
    RepaintArea(230, 200, 730, 235);
}

void CNTConfig::ShowKey() {
    std::wstring digits;
    if (m_serverControl)
        for (char c : m_serverControl->TransferKey()) digits += static_cast<wchar_t>(c);
    // Each character of the key is widened as it is; with no server control, the empty string is
    // grouped.
    SetText(IDC_NTCONFIG_KEY, sc::GroupTransferKey(digits));
    RepaintArea(230, 230, 770, 300);
}

std::wstring CNTConfig::ShownKey() const { return GetDlgItemText(IDC_NTCONFIG_KEY); }

std::wstring CNTConfig::ShownAddress() const {
    std::wstring address;
    // Joins the four boxes with dots; with empty boxes the result is "...", which the list dialog
    // keeps only if no row is selected.
    for (int i = 0; i < 4; ++i) {
        if (i) address += L".";
        address += GetDlgItemText(kAddressIds[i]);
    }
    return address;
}

int CNTConfig::Initialize(CServerControl* control) {
    // Waiting layout: the bar runs where the address will stand.
    for (int id : kAddressIds) Show(id, false);
    for (int id : kFrameIds) Show(id, false);
    Show(IDC_NTCONFIG_ADDRESSLIST, false);
    for (int id : {IDC_NTCONFIG_BUBBLE2, kAnimationId, IDC_NTCONFIG_SHOWADDRESS, IDC_NTCONFIG_WAITDESC}) Show(id, true);
    // The log file is deleted before this run writes to it.
    DeleteAppFile(L"JXQ_Log.txt");
    m_serverControl = control;
    // A new transfer key each time the page is shown; the control makes the next one itself
    // after too many failed attempts.
    if (m_serverControl) {
        m_serverControl->onKeyChanged = [this] { ShowKey(); };
        m_serverControl->NewTransferKey();
    }
    // The bar's thread disables Back and Next; each failure below goes through Refuse to give them
    // back.
    StartAnimation(kAnimationId);

    // The disk is checked on every call, before the initialised test, so a changed selection is
    // checked again even when the server already listens.
    if (!EnoughDiskSpace(dataSize, GetSystemDriveFreeSpace())) {
        ShowMessage(L"DISKFAIL", L"DISKFAILDESC", kMsgInfo);
        return Refuse();
    }
    // Once listening, later calls keep the address and the listener as they are and only report
    // success.
    if (initialised == 1) {
        ::OutputDebugStringW(L"server: Initialize()");
        return 0;
    }
    CIPList list(ThisPc().osCode);
    if (list.FindOwnAddress() != 0) {
        ShowTextMessage(LangText(L"NTCONFIG", L"FINDFAIL"));
        initialised = 0;
        return Refuse();
    }
    if (!m_serverControl || m_serverControl->StartListen() != 0) {
        ShowTextMessage(LangText(L"NTCONFIG", L"FINDFAIL"));
        return Refuse();
    }
    if (list.chosenAddress.empty()) {
        ShowTextMessage(LangText(L"NTCONFIG", L"CONNFAIL"));
        initialised = 0;
        return Refuse();
    }
    // The boxes are filled now, though they stay hidden until the user reveals them.
    ShowAddress(list.chosenAddress);
    WriteLog(L"server: listening, address " + list.chosenAddress);
    ::OutputDebugStringW(L"server: Initialize()");
    initialised = 1;
    return 0;
}

int CNTConfig::Refuse() {
    // The wizard stays on the data page: the waiting bar's thread disabled Back and Next, so
    // they are given back once it has ended (its message is queued before this one).
    StopAnimation();
    Show(kAnimationId, false);
    EnableButtons(true, true, When::kQueued);
    return 1;
}

void CNTConfig::OnRevealAddress() {
    // The bar's thread has ended before the layout changes; Back and Next stay as that thread left
    // them.
    StopAnimation();
    for (int id : kAddressIds) Show(id, true);
    for (int id : kFrameIds) Show(id, true);
    Show(IDC_NTCONFIG_ADDRESSLIST, true);
    for (int id : {IDC_NTCONFIG_BUBBLE2, kAnimationId, IDC_NTCONFIG_SHOWADDRESS, IDC_NTCONFIG_WAITDESC}) Show(id, false);
    SetText(IDC_NTCONFIG_BUBBLE1, LangText(L"NTCONFIG", L"BUBBLE1"));
    Show(IDC_NTCONFIG_BUBBLE2, true);
    Show(IDC_NTCONFIG_MARKER2, true);
    // Two areas are repainted: the hint box and the row of address boxes.
    RepaintArea(260, 300, 770, 380);
    RepaintArea(230, 195, 770, 240);
}

void CNTConfig::OnAddressList() {
    CIPList list(ThisPc().osCode);
    list.chosenAddress = ShownAddress();
    // Only OK replaces the shown address; Cancel leaves it even though the dialog copied a
    // selection.
    if (list.DoModal(::GetAncestor(m_hWnd, GA_ROOT)) == IDOK) ShowAddress(list.chosenAddress);
}

bool CNTConfig::OnCommand(UINT id, UINT code, HWND control) {
    if (code == BN_CLICKED || code == BN_DOUBLECLICKED) {
        if (id == IDC_NTCONFIG_SHOWADDRESS) {
            OnRevealAddress();
            return true;
        }
        if (id == IDC_NTCONFIG_ADDRESSLIST) {
            OnAddressList();
            return true;
        }
    }
    return CWizardPage::OnCommand(id, code, control);
}

LRESULT CNTConfig::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    // The bar's thread holds a pointer to this page, so it is ended before the window goes.
    if (msg == WM_DESTROY) StopAnimation();
    return CConnectionPage::WindowProc(msg, wp, lp);
}
