/*
 * Ties HWNDs to CWnd objects through a window property holding the object pointer, which
 * FromHandle reads. A window gets its object either through CreateEx, where CreationWndProc
 * attaches it on WM_NCCREATE and installs StaticWndProc, or through SubclassWindow, which keeps
 * the old procedure in m_superProc. StaticWndProc sends each message to the virtual WindowProc,
 * whose base reflects owner-draw and colour messages to child objects and passes the rest to
 * Default. On WM_NCDESTROY it detaches first, then calls the old procedure and PostNcDestroy.
 */
#include "framework/wnd.h"

namespace fw {

const wchar_t kFrameworkClass[] = L"TessaroWnd";
static const wchar_t kObjectProp[] = L"Tessaro.Object";

CWnd::~CWnd() {
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        HWND hwnd = m_hWnd;
        // Detaching first keeps the destruction messages away from an object whose derived parts
        // are already gone.
        Detach();
        ::DestroyWindow(hwnd);
    }
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    return hwnd ? static_cast<CWnd*>(::GetPropW(hwnd, kObjectProp)) : nullptr;
}

void CWnd::Attach(HWND hwnd) {
    m_hWnd = hwnd;
    ::SetPropW(hwnd, kObjectProp, this);
}

void CWnd::Detach() {
    if (!m_hWnd) return;
    // The old procedure is put back only on a live window.
    if (m_superProc && ::IsWindow(m_hWnd))
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_superProc));
    ::RemovePropW(m_hWnd, kObjectProp);
    m_superProc = nullptr;
    m_hWnd = nullptr;
}

bool CWnd::RegisterFrameworkClass() {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = &CWnd::CreationWndProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kFrameworkClass;
    // A class that already exists counts as registered.
    registered = ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return registered;
}

// The class procedure until WM_NCCREATE names the object; then the window is ours.
LRESULT CALLBACK CWnd::CreationWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        auto* self = static_cast<CWnd*>(cs->lpCreateParams);
        if (self) {
            self->Attach(hwnd);
            // Windows of the framework's class fall back to DefWindowProcW in Default.
            self->m_superProc = ::DefWindowProcW;
            ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::StaticWndProc));
            // WM_NCCREATE itself is the first message WindowProc sees.
            return self->WindowProc(msg, wp, lp);
        }
    }
    // Messages before WM_NCCREATE, and windows created without an object, get the default
    // handling.
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

bool CWnd::CreateEx(DWORD exStyle, const wchar_t* title, DWORD style, const RECT& rc,
                    HWND parent, UINT id) {
    if (!RegisterFrameworkClass()) return false;
    // this travels as lpCreateParams and is how CreationWndProc finds the object.
    HWND hwnd = ::CreateWindowExW(exStyle, kFrameworkClass, title ? title : L"", style, rc.left,
                                  rc.top, rc.right - rc.left, rc.bottom - rc.top, parent,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                  ::GetModuleHandleW(nullptr), this);
    // m_hWnd was already set by Attach during creation.
    return hwnd != nullptr;
}

bool CWnd::SubclassWindow(HWND hwnd) {
    // Refuses a null handle and an object that already owns a window.
    if (!hwnd || m_hWnd) return false;
    Attach(hwnd);
    // SetWindowLongPtrW returns the procedure it replaced, which Default calls from then on.
    m_superProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::StaticWndProc)));
    return true;
}

bool CWnd::SubclassDlgItem(UINT id, HWND parent) { return SubclassWindow(::GetDlgItem(parent, id)); }

void CWnd::UnsubclassWindow() { Detach(); }

bool CWnd::DestroyWindow() {
    if (!m_hWnd) return false;
    return ::DestroyWindow(m_hWnd) != FALSE;
}

std::wstring CWnd::GetWindowText() const {
    int n = ::GetWindowTextLengthW(m_hWnd);
    // One extra unit holds the terminator. The length may overstate, so the string is cut to the
    // count copied: "abc" gives n = 3, a buffer of 4, 3 copied, size 3.
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    n = ::GetWindowTextW(m_hWnd, s.data(), n + 1);
    s.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return s;
}

std::wstring CWnd::GetDlgItemText(int id) const {
    HWND item = GetDlgItem(id);
    // A missing item gives an empty string.
    int n = item ? ::GetWindowTextLengthW(item) : 0;
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    n = item ? ::GetWindowTextW(item, s.data(), n + 1) : 0;
    s.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return s;
}

LRESULT CWnd::Default(UINT msg, WPARAM wp, LPARAM lp) {
    // Subclassed controls and dialogs keep their own procedure's behaviour here.
    if (m_superProc) return ::CallWindowProcW(m_superProc, m_hWnd, msg, wp, lp);
    return ::DefWindowProcW(m_hWnd, msg, wp, lp);
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT reflected = 0;
    if (ReflectToChild(msg, wp, lp, reflected)) return reflected;
    return Default(msg, wp, lp);
}

LRESULT CALLBACK CWnd::StaticWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CWnd* self = FromHandle(hwnd);
    if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        // The old procedure is read before Detach clears it.
        WNDPROC super = self->m_superProc;
        self->Detach();
        LRESULT r = super ? ::CallWindowProcW(super, hwnd, msg, wp, lp) : ::DefWindowProcW(hwnd, msg, wp, lp);
        // PostNcDestroy comes last and may delete the object, so nothing afterwards touches self.
        self->PostNcDestroy();
        return r;
    }
    return self->WindowProc(msg, wp, lp);
}

bool ReflectToChild(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    HWND child = nullptr;
    switch (msg) {
    case WM_DRAWITEM:
        // hwndItem is null for owner-drawn menus; FromHandle then finds no object, and nothing is
        // reflected.
        child = reinterpret_cast<DRAWITEMSTRUCT*>(lp)->hwndItem;
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
        child = reinterpret_cast<HWND>(lp);
        break;
    default:
        return false;
    }
    CWnd* target = CWnd::FromHandle(child);
    if (!target) return false;
    // The child gets the same parameters under kReflectBase plus the original message number.
    result = ::SendMessageW(child, kReflectBase + msg, wp, lp);
    // A child that does not handle the reflection answers 0: let the parent's default run.
    return result != 0;
}

}  // namespace fw
