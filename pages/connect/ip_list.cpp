/*
 * Lists this PC's network adapters that have an IPv4 address and labels each one wired or
 * wireless. ReadAdapters fills the public adapters vector from GetAdaptersInfo, and
 * ConnectionTypeFor decides each label with the registry and description tests. FindOwnAddress
 * uses ChooseOwnAddress to pick a default without showing anything. The dialog reads the list
 * again when it opens, shows it as rows in the same order, and on OK or Cancel copies the selected
 * row's address into chosenAddress.
 */
#include "pages/connect/ip_list.h"

#include <winsock2.h>
#include <iphlpapi.h>
#include <commctrl.h>

#include <cwctype>
#include <memory>

#include "resources/page_ids.h"
#include "services/language.h"
#include "wizard/skin.h"

namespace {

constexpr int kWidth = 366;
constexpr int kHeight = 403;
constexpr COLORREF kBandColor = RGB(17, 94, 107);
constexpr COLORREF kTitleColor = RGB(255, 255, 255);
constexpr COLORREF kTextColor = 0x767676;
constexpr UINT kButtonImages[6] = {214, 215, 212, 213, 211, 215};
constexpr int kCaptionFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

std::wstring Widen(const char* text) {
    std::wstring out;
    // Each byte becomes the wide character of the same value, with no code page conversion; a null
    // pointer gives an empty string.
    for (; text && *text; ++text) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*text)));
    return out;
}

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

}  // namespace

bool HasMediaSubType(const std::wstring& adapterName) {
    const std::wstring key =
        L"SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\" + adapterName +
        L"\\Connection";
    HKEY handle = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    BYTE value[32];
    DWORD size = sizeof(value);
    // A value larger than the 32-byte buffer makes the query fail, so such a value counts as
    // absent.
    bool readable = ::RegQueryValueExW(handle, L"MediaSubType", nullptr, nullptr, value, &size) == ERROR_SUCCESS;
    ::RegCloseKey(handle);
    return readable;
}

bool DescribesWirelessAdapter(const std::wstring& description) {
    const std::wstring lower = Lower(description);
    if (lower.find(L"wireless") != std::wstring::npos || lower.find(L"wifi") != std::wstring::npos) return true;
    // The search for "802" starts at the fourth character: "intel 802.11n" matches at index 6,
    // while a description that has "802" only at its start does not.
    return lower.size() > 3 && lower.find(L"802", 3) != std::wstring::npos;
}

std::wstring ConnectionTypeFor(UINT adapterType, bool windowsXp, bool hasMediaSubType, const std::wstring& description) {
    if (adapterType != MIB_IF_TYPE_ETHERNET) return L"Wireless";
    if (windowsXp && hasMediaSubType && DescribesWirelessAdapter(description)) return L"Wireless";
    return L"Wired";
}

std::wstring ChooseOwnAddress(const std::vector<st_IPInfo>& adapters) {
    for (const st_IPInfo& a : adapters)
        if (a.type == L"Wired") return a.address;
    return adapters.empty() ? std::wstring() : adapters.front().address;
}

CIPList::CIPList(int osCode) : fw::CDialog(IDD_IPLIST), m_osCode(osCode) {}

void CIPList::ReadAdapters() {
    adapters.clear();
    ULONG size = 0;
    // The first call only asks for the size; any other answer than ERROR_BUFFER_OVERFLOW, such as
    // when no adapter exists, leaves the list empty.
    if (::GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW || size == 0) return;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size]);
    if (!buffer) {
        ::OutputDebugStringW(L"Error allocating memory needed to call GetAdaptersinfo.");
        return;
    }
    auto* first = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.get());
    if (::GetAdaptersInfo(first, &size) != NO_ERROR) return;
    for (IP_ADAPTER_INFO* adapter = first; adapter; adapter = adapter->Next) {
        std::wstring address = Widen(adapter->IpAddressList.IpAddress.String);
        if (address.empty() || address == L"0.0.0.0") continue;
        st_IPInfo info;
        info.address = address;
        info.name = Widen(adapter->AdapterName);
        info.description = Widen(adapter->Description);
        // The registry is read only on XP, because the && skips HasMediaSubType otherwise.
        const bool xp = m_osCode == 1;
        info.type = ConnectionTypeFor(adapter->Type, xp, xp && HasMediaSubType(info.name), info.description);
        adapters.push_back(info);
    }
}

int CIPList::FindOwnAddress() {
    ReadAdapters();
    // An empty list means no adapter had a usable address; chosenAddress then keeps whatever it
    // held.
    if (adapters.empty()) return 1;
    chosenAddress = ChooseOwnAddress(adapters);
    return 0;
}

BOOL CIPList::OnInitDialog() {
    SetWindowText(L"Velkor Tessaro");
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowRgn(m_hWnd, ::CreateRoundRectRgn(0, 0, kWidth + 1, kHeight + 1, 4, 4), TRUE);
    // The fonts live in CGdiObject members for as long as the dialog; WM_SETFONT does not take
    // ownership of them.
    m_titleFont.reset(CreateUiFont(-14, FW_BOLD));
    m_textFont.reset(CreateUiFont(-12, FW_NORMAL));

    HWND title = GetDlgItem(IDC_IPLIST_TITLE);
    ::SendMessageW(title, WM_SETFONT, reinterpret_cast<WPARAM>(m_titleFont.get()), FALSE);
    ::SetWindowTextW(title, LangText(L"IPLIST", L"PAGEDESC").c_str());
    ::MoveWindow(title, 20, 6, kWidth - 40, 22, FALSE);

    HWND list = GetDlgItem(IDC_IPLIST_LIST);
    ::SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(m_textFont.get()), FALSE);
    ::MoveWindow(list, 20, 56, kWidth - 40, 272, FALSE);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP |
                                                LVS_EX_FLATSB);
    std::wstring typeHeading = LangText(L"IPLIST", L"TYPE");
    std::wstring addressHeading = LangText(L"IPLIST", L"KEY");
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 130;
    column.pszText = typeHeading.data();
    ListView_InsertColumn(list, 0, &column);
    // The second column fills the rest of the list: 366 - 40 - 130 - 4 = 192 pixels.
    column.cx = kWidth - 40 - 130 - 4;
    column.pszText = addressHeading.data();
    ListView_InsertColumn(list, 1, &column);
    // Rows are inserted in the order of adapters and the list has no sort style, so a row index is
    // also an index into adapters, which TakeSelection relies on.
    ReadAdapters();
    for (size_t i = 0; i < adapters.size(); ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = adapters[i].type.data();
        int row = ListView_InsertItem(list, &item);
        ListView_SetItemText(list, row, 1, adapters[i].address.data());
    }

    auto setup = [this](CYBitmapBtn& button, int id, const wchar_t* key, int x) {
        button.SubclassDlgItem(id, m_hWnd);
        button.SetImages(kButtonImages[0], kButtonImages[1], kButtonImages[2], kButtonImages[3], kButtonImages[4],
                         kButtonImages[5], false);
        std::wstring caption = LangText(L"COMMON", key);
        button.SetCaption(caption, FW_NORMAL, 0, 0, 120, 31, -12, kCaptionFormat, false, false);
        button.SetWindowText(caption);
        button.PlaceAt(x, 352);
    };
    setup(m_ok, IDC_IPLIST_OK, L"OK", 52);
    setup(m_cancel, IDC_IPLIST_CANCEL, L"CANCEL", 194);
    ::SetFocus(list);
    // FALSE keeps the focus on the list as set above, instead of letting the dialog choose a
    // control.
    return FALSE;
}

void CIPList::TakeSelection() {
    HWND list = GetDlgItem(IDC_IPLIST_LIST);
    int row = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    // With no row selected, chosenAddress keeps the caller's value; Cancel also runs this, so
    // callers may use chosenAddress only after IDOK.
    if (row >= 0 && static_cast<size_t>(row) < adapters.size()) chosenAddress = adapters[static_cast<size_t>(row)].address;
}

bool CIPList::OnCommand(UINT id, UINT code, HWND control) {
    switch (id) {
    case IDC_IPLIST_OK:
    case IDC_IPLIST_CANCEL:
        if (code == BN_CLICKED || code == BN_DOUBLECLICKED) {
            TakeSelection();
            EndDialog(id == IDC_IPLIST_OK ? IDOK : IDCANCEL);
        }
        return true;
    case IDOK:
    case IDCANCEL: return true;  // Enter and Escape never close the list
    default: return fw::CDialog::OnCommand(id, code, control);
    }
}

void CIPList::Paint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT all{0, 0, kWidth, kHeight};
    fw::CGdiObject<HBRUSH> white(::CreateSolidBrush(RGB(255, 255, 255)));
    ::FillRect(dc, &all, white);
    // A teal band across the top, kDragBandHeight plus two pixels tall, then a grey frame over the
    // whole window.
    RECT band{0, 0, kWidth, kDragBandHeight + 2};
    fw::CGdiObject<HBRUSH> teal(::CreateSolidBrush(kBandColor));
    ::FillRect(dc, &band, teal);
    fw::CGdiObject<HBRUSH> frame(::CreateSolidBrush(RGB(200, 200, 200)));
    ::FrameRect(dc, &all, frame);
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CIPList::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_NCHITTEST:
        // Reporting HTCAPTION lets the user drag the borderless dialog by its top band.
        if (InDragBand(m_hWnd, lp)) return HTCAPTION;
        break;
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: Paint(); return 0;
    case WM_CTLCOLORSTATIC:
        // The title is drawn white on a transparent background, every other static in grey.
        if (::GetDlgCtrlID(reinterpret_cast<HWND>(lp)) == IDC_IPLIST_TITLE)
            return TransparentStatic(reinterpret_cast<HDC>(wp), kTitleColor);
        return TransparentStatic(reinterpret_cast<HDC>(wp), kTextColor);
    default: break;
    }
    return fw::CDialog::WindowProc(msg, wp, lp);
}
