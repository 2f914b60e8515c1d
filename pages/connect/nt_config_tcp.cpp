/*
 * Runs the receiving PC's page, which searches the local network for the sending PC and connects
 * to it with the typed transfer key. Initialize finds the local interface and starts a subnet scan
 * on a worker thread, which posts WM_SEARCHDONE tagged with its search number. OnSearchDone then
 * either tries every PC found, when a key is already typed, or writes the first found address into
 * the boxes for manual entry. Tries of found PCs report a refused key later through WM_KEYREFUSED,
 * which moves on to the next PC, while ConnectTyped tries synchronously and reads the result
 * codes.
 */
#include "pages/connect/nt_config_tcp.h"

#include <cstdlib>
#include <cwchar>

#include "framework/thread.h"
#include "net/client_control.h"
#include "net/secure_channel.h"
#include "resources/page_ids.h"
#include "services/language.h"
#include "services/worker_thread.h"
#include "wizard/show_message.h"
#include "wizard/wizard_codes.h"

namespace {

constexpr int kBoxIds[4] = {IDC_NTCONFIGTCP_ADDRESS1, IDC_NTCONFIGTCP_ADDRESS2, IDC_NTCONFIGTCP_ADDRESS3,
                            IDC_NTCONFIGTCP_ADDRESS4};
constexpr int kBoxX[4] = {234, 356, 477, 599};
constexpr UINT kButtonImages[6] = {214, 215, 212, 213, 211, 215};

std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace

TypedAddress CheckTypedAddress(const std::wstring boxes[4]) {
    TypedAddress result;
    for (int i = 0; i < 4; ++i)
        if (boxes[i].empty()) {
            result.refusal = L"KEY";
            return result;
        }
    for (int i = 0; i < 4; ++i) {
        // A decimal number, an optional minus sign in front (which then fails the range).
        const std::wstring& box = boxes[i];
        size_t digits = box[0] == L'-' ? 1 : 0;
        bool number = digits < box.size();
        for (size_t k = digits; k < box.size(); ++k) number &= box[k] >= L'0' && box[k] <= L'9';
        long value = number ? std::wcstol(box.c_str(), nullptr, 10) : -1;
        if (!number || value < 0 || value > 255) {
            result.refusal = L"IPINVALID";
            return result;
        }
        // The number as parsed: a box text with leading zeros ("010") would be read as an
        // octal number by the address resolver and lead to another PC.
        if (i) result.address += L".";
        result.address += std::to_wstring(value);
    }
    return result;
}

std::vector<std::wstring> AddressesToTry(const std::wstring& address, const std::vector<std::wstring>& found) {
    if (!found.empty() && found.front() == address) return found;
    return {address};
}

BOOL CNTConfigTCP::OnInitDialog() {
    SetupLook();
    SetText(IDC_NTCONFIGTCP_PAGEDESC, LangText(L"NTCONFIGTCP", L"PAGEDESC"), m_textFont);
    SetText(IDC_NTCONFIGTCP_TITLE, LangText(L"NTCONFIGTCP", L"TITLE"), m_boldFont);
    SetupHeading(IDC_NTCONFIGTCP_RECEIVEPC, LangText(L"NTCONFIGTCP", L"RECEIVEPC"));
    SetText(IDC_NTCONFIGTCP_BUBBLE1, LangText(L"NTCONFIGTCP", L"BUBBLE3"), m_textFont);
    SetText(IDC_NTCONFIGTCP_BUBBLE2, LangText(L"NTCONFIGTCP", L"BUBBLE4"), m_textFont);
    SetText(IDC_NTCONFIGTCP_SEARCHDESC, LangText(L"NTCONFIGTCP", L"IPSEARCH"), m_textFont);
    SetStaticColor(IDC_NTCONFIGTCP_PAGEDESC, RGB(50, 50, 50));
    SetStaticColor(IDC_NTCONFIGTCP_TITLE, RGB(0, 0, 0));
    for (int id : {IDC_NTCONFIGTCP_BUBBLE1, IDC_NTCONFIGTCP_BUBBLE2}) SetStaticColor(id, RGB(66, 66, 66));
    SetStaticColor(IDC_NTCONFIGTCP_SEARCHDESC, RGB(60, 60, 60));
    SetText(IDC_NTCONFIGTCP_KEYLABEL, LangText(L"NTCONFIGTCP", L"KEYLABEL"), m_textFont);
    SetStaticColor(IDC_NTCONFIGTCP_KEYLABEL, RGB(50, 50, 50));

    HFONT numberFont = MakeFont(-16, FW_BOLD);
    for (int i = 0; i < 4; ++i) {
        Place(kBoxIds[i], kBoxX[i], 197, 111, 30);
        SetText(kBoxIds[i], L"", numberFont);
        ::SendMessageW(GetDlgItem(kBoxIds[i]), EM_LIMITTEXT, 3, 0);
        Show(kBoxIds[i], false);
    }
    // The key box: six digits, a blank between the groups allowed.
    SetText(IDC_NTCONFIGTCP_KEY, L"", numberFont);
    ::SendMessageW(GetDlgItem(IDC_NTCONFIGTCP_KEY), EM_LIMITTEXT, 7, 0);
    auto setup = [this](CYBitmapBtn& button, int id, const wchar_t* key, int x) {
        button.SubclassDlgItem(id, m_hWnd);
        button.SetImages(kButtonImages[0], kButtonImages[1], kButtonImages[2], kButtonImages[3], kButtonImages[4],
                         kButtonImages[5], false);
        std::wstring caption = LangText(L"COMMON", key);
        button.SetCaption(caption, FW_NORMAL, 0, 0, 120, 31, -12, DT_CENTER | DT_VCENTER | DT_SINGLELINE, false, false);
        button.SetWindowText(caption);
        button.PlaceAt(x, 237);
    };
    setup(m_cancelButton, IDC_NTCONFIGTCP_CANCEL, L"CANCEL", 523);
    setup(m_retryButton, IDC_NTCONFIGTCP_RETRY, L"RETRY", 648);
    Show(IDC_NTCONFIGTCP_TRANSMETHOD, false);
    return TRUE;
}

int CNTConfigTCP::Initialize(CClientControl* control) {
    m_clientControl = control;
    if (m_clientControl) m_clientControl->keyNotify = m_hWnd;
    ::OutputDebugStringW(L"client: Initialize()");
    // With no local interface found, 1 is returned before any search, bar or layout change.
    if (scanner.FindLocalInterface() != kScanFinished) return 1;
    // Cleared first, because OnSearchDone discards a search that ends while cancelled is set.
    cancelled = 0;
    StartSearch();
    DeleteAppFile(L"JXQ_Log.txt");
    WriteLog(L"client: searching from " + Widen(scanner.ownAddress) + L" mask " + Widen(scanner.ownMask));
    return 0;
}

void CNTConfigTCP::StartSearch() {
    // Searching layout, then the search itself on its own thread.
    for (int id : kBoxIds) Show(id, false);
    for (int id : {IDC_NTCONFIGTCP_SEARCHDESC, IDC_NTCONFIGTCP_CANCEL, IDC_NTCONFIGTCP_RETRY}) Show(id, true);
    SetText(IDC_NTCONFIGTCP_BUBBLE1, LangText(L"NTCONFIGTCP", L"BUBBLE3"));
    SetText(IDC_NTCONFIGTCP_BUBBLE2, LangText(L"NTCONFIGTCP", L"BUBBLE4"));
    StartAnimation(kAnimationId);
    ::SetFocus(GetDlgItem(IDC_NTCONFIGTCP_KEY));
    // A running search is stopped and waited for before its successor starts, so one thread at a
    // time uses the scanner, and the number is raised only afterward.
    StopSearch();
    CNTConfigTCP* self = this;
    // WindowProc passes WM_SEARCHDONE on only when its number is the latest, so a superseded
    // search's message still in the queue is dropped.
    const WPARAM search = ++m_searchNumber;
    m_searchThread = fw::StartThread([self, search]() -> DWORD {
        self->scanner.ScanSubnet();
        // The search's number tells the page whether this is still the current search.
        ::PostMessageW(self->m_hWnd, WM_SEARCHDONE, search, 0);
        return 0;
    });
}

void CNTConfigTCP::OnSearchDone() {
    // A superseded search has already been waited for: its end changes nothing.
    if (!m_searchThread) return;
    EndWorker(m_searchThread);
    if (cancelled) return;
    m_found.clear();
    for (const auto& address : scanner.foundAddresses) m_found.push_back(Widen(address));
    if (!m_found.empty() && m_clientControl) {
        WriteLog(L"client: found " + m_found.front() + (m_found.size() > 1 ? L" and others" : L""));
        std::string digits;
        if (sc::ParseTransferKey(GetDlgItemText(IDC_NTCONFIGTCP_KEY), digits)) {
            // The key is there already: the found PCs are tried with it, in order.
            m_foundKey = digits;
            m_tryIndex = 0;
            // ConnectFound returns false when no found PC's connection could start; the code then
            // falls through to the no-system message and manual entry.
            if (ConnectFound()) return;
        } else {
            // The key is still to be typed: the first PC found stands in the address boxes,
            // and Next connects once the key is there.
            std::wstring parts[4];
            size_t start = 0;
            // Same split as on the sending page, but the end sets start to the size, where substr
            // yields an empty string.
            for (int i = 0; i < 4; ++i) {
                size_t dot = m_found.front().find(L'.', start);
                parts[i] = m_found.front().substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start);
                start = dot == std::wstring::npos ? m_found.front().size() : dot + 1;
                SetText(kBoxIds[i], parts[i]);
            }
            scanner.stopFlag = 1;
            StopAnimation();
            ShowManualEntry();
            ::SetFocus(GetDlgItem(IDC_NTCONFIGTCP_KEY));
            return;
        }
    }
    // Reached when nothing was found, when there is no client control, or when no found PC's
    // connection could start.
    ShowMessage(L"NOSYSTEM", L"", kMsgInfo);
    scanner.stopFlag = 1;
    StopAnimation();
    ShowManualEntry();
}

bool CNTConfigTCP::ConnectFound() {
    // Resumes at m_tryIndex: with found {A, B, C} and A refusing the key, OnKeyRefused advances to
    // B and calls this again. A PC whose start fails at once is skipped within the same loop.
    for (; m_tryIndex < m_found.size(); ++m_tryIndex) {
        WriteLog(L"client: trying " + m_found[m_tryIndex]);
        // Set before each try, so that the refusal message for it is handled by OnKeyRefused.
        m_tryingFound = true;
        if (m_clientControl->Initialize(m_found[m_tryIndex], m_foundKey, false) == 0) return true;
    }
    m_tryingFound = false;
    return false;
}

void CNTConfigTCP::OnKeyRefused() {
    // Only a try of a found PC without the waiting box is reported here.
    if (!m_tryingFound || !m_clientControl) return;
    m_clientControl->Finalize();
    WriteLog(L"client: " + m_found[m_tryIndex] + L" refused the key");
    ++m_tryIndex;
    if (ConnectFound()) return;
    scanner.stopFlag = 1;
    StopAnimation();
    ShowManualEntry();
    // Every found PC refused or failed: the user gets manual entry with the key selected for
    // retyping.
    RefuseKey(L"KEYWRONG", L"KEYWRONGDESC");
}

void CNTConfigTCP::RefuseKey(const wchar_t* heading, const wchar_t* body) {
    ShowMessage(heading, body, kMsgInfo);
    HWND box = GetDlgItem(IDC_NTCONFIGTCP_KEY);
    ::SetFocus(box);
    ::SendMessageW(box, EM_SETSEL, 0, -1);
}

bool CNTConfigTCP::TypedKey(std::string& digits) {
    if (sc::ParseTransferKey(GetDlgItemText(IDC_NTCONFIGTCP_KEY), digits)) return true;
    RefuseKey(L"KEYMISSING", L"KEYMISSINGDESC");
    return false;
}

void CNTConfigTCP::ShowManualEntry() {
    for (int id : kBoxIds) Show(id, true);
    for (int id : {kAnimationId, IDC_NTCONFIGTCP_SEARCHDESC, IDC_NTCONFIGTCP_CANCEL, IDC_NTCONFIGTCP_RETRY})
        Show(id, false);
    // Back and Next come back through a queued request, after the bar thread's queued disable.
    EnableButtons(true, true, When::kQueued);
    SetText(IDC_NTCONFIGTCP_BUBBLE1, LangText(L"NTCONFIGTCP", L"BUBBLE1"));
    SetText(IDC_NTCONFIGTCP_BUBBLE2, LangText(L"NTCONFIGTCP", L"BUBBLE2"));
    RepaintArea(260, 300, 770, 390);
    RepaintArea(230, 190, 770, 280);
    ::SetFocus(GetDlgItem(kBoxIds[0]));
}

void CNTConfigTCP::StopSearch() {
    scanner.stopFlag = 1;
    // The running search ends within one wait; its end message then finds no current search.
    EndWorker(m_searchThread);
}

void CNTConfigTCP::OnCancel() {
    // cancelled stays set, so OnSearchDone discards the results of the stopped search.
    cancelled = 1;
    StopSearch();
    StopAnimation();
    ShowManualEntry();
}

void CNTConfigTCP::OnRetry() {
    // cancelled covers the stop of the old search and is cleared before the new one starts, so
    // only the new search's results are used.
    cancelled = 1;
    StopSearch();
    StopAnimation();
    cancelled = 0;
    StartSearch();
}

int CNTConfigTCP::ConnectTyped() {
    std::wstring boxes[4];
    for (int i = 0; i < 4; ++i) boxes[i] = GetDlgItemText(kBoxIds[i]);
    TypedAddress typed = CheckTypedAddress(boxes);
    // refusal points to a literal and is compared by its text; the address is checked before the
    // key, so a bad address is reported first.
    if (typed.refusal) {
        if (std::wcscmp(typed.refusal, L"KEY") == 0) ShowMessage(L"KEY", L"", kMsgInfo);
        else ShowMessage(L"IPINVALID", L"IPINVALIDDesc", kMsgInfo);
        return 1;
    }
    std::string digits;
    if (!TypedKey(digits)) return 1;
    WriteLog(L"client: typed address " + typed.address);
    // Typed tries are synchronous: clearing the flag makes OnKeyRefused ignore refusal messages,
    // because the result code below is read instead.
    m_tryingFound = false;
    if (!m_clientControl) return 1;
    // The typed key is tried on the typed PC, or, when that is the first PC the search found,
    // on every PC found in turn until one accepts it.
    for (const std::wstring& address : AddressesToTry(typed.address, m_found)) {
        int result = m_clientControl->Initialize(address, digits, true);
        if (result == 0) return 0;
        // Any failure other than a refused key ends the tries at once, with no message from this
        // page.
        if (result != CClientControl::kKeyRefused) {
            scanner.stopFlag = 1;
            StopAnimation();
            return 1;
        }
        WriteLog(L"client: " + address + L" refused the key");
    }
    RefuseKey(L"KEYWRONG", L"KEYWRONGDESC");
    return 1;
}

bool CNTConfigTCP::OnCommand(UINT id, UINT code, HWND control) {
    if (id == IDC_NTCONFIGTCP_CANCEL && (code == BN_CLICKED || code == BN_DOUBLECLICKED)) {
        OnCancel();
        return true;
    }
    if (id == IDC_NTCONFIGTCP_RETRY && (code == BN_CLICKED || code == BN_DOUBLECLICKED)) {
        OnRetry();
        return true;
    }
    if (code == EN_CHANGE) {
        // Only the first three boxes move the focus on, since the fourth has no next box; the
        // fourth box's EN_CHANGE goes to the base class.
        for (int i = 0; i < 3; ++i) {
            if (static_cast<int>(id) != kBoxIds[i]) continue;
            if (::GetWindowTextLengthW(control) == 3) {
                HWND next = GetDlgItem(kBoxIds[i + 1]);
                ::SetFocus(next);
                ::SendMessageW(next, EM_SETSEL, 0, 0);
            }
            return true;
        }
    }
    return CWizardPage::OnCommand(id, code, control);
}

LRESULT CNTConfigTCP::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SEARCHDONE:
        if (wp == m_searchNumber) OnSearchDone();
        return 0;
    case WM_KEYREFUSED: OnKeyRefused(); return 0;
    case WM_DESTROY: {
        // The base handler runs first, then both worker threads are ended, since each holds a
        // pointer to this page.
        LRESULT result = CConnectionPage::WindowProc(msg, wp, lp);
        StopSearch();
        StopAnimation();
        return result;
    }
    default: break;
    }
    return CConnectionPage::WindowProc(msg, wp, lp);
}
