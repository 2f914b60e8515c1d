// A window object owns one HWND and handles its messages in one virtual WindowProc.
// Messages the object does not handle go to Default(): the class procedure of a window
// we registered or subclassed, so dialogs and standard controls keep their behaviour.
#pragma once
#include <windows.h>
#include <string>

namespace fw {

// Notifications a parent reflects back to the child that raised them (owner draw, colours).
constexpr UINT kReflectBase = WM_USER + 0x1C00;

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The object attached to a window handle, or null for windows that are not ours.
    static CWnd* FromHandle(HWND hwnd);

    // Creates a window of the framework's own class (hidden controllers, notification windows).
    bool CreateEx(DWORD exStyle, const wchar_t* title, DWORD style, const RECT& rect,
                  HWND parent, UINT id);
    // Takes over a control that a dialog template created.
    bool SubclassDlgItem(UINT id, HWND parent);
    bool SubclassWindow(HWND hwnd);
    void UnsubclassWindow();
    bool DestroyWindow();

    // Thin wrappers, so handlers read like the design.
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    std::wstring GetWindowText() const;
    void SetWindowText(const std::wstring& text) { ::SetWindowTextW(m_hWnd, text.c_str()); }
    void SetDlgItemText(int id, const std::wstring& text) { ::SetDlgItemTextW(m_hWnd, id, text.c_str()); }
    std::wstring GetDlgItemText(int id) const;
    BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(const RECT& rc, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, &rc, erase); }
    LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageW(m_hWnd, msg, wp, lp); }
    BOOL PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::PostMessageW(m_hWnd, msg, wp, lp); }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse) { return ::SetTimer(m_hWnd, id, elapse, nullptr); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    RECT GetClientRect() const { RECT rc{}; ::GetClientRect(m_hWnd, &rc); return rc; }
    RECT GetWindowRect() const { RECT rc{}; ::GetWindowRect(m_hWnd, &rc); return rc; }

protected:
    // The one message handler of a window class; call the base for what it does not handle.
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Default(UINT msg, WPARAM wp, LPARAM lp);
    // Called after WM_NCDESTROY, when the handle is gone.
    virtual void PostNcDestroy() {}

    void Attach(HWND hwnd);
    void Detach();

    static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK CreationWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    WNDPROC m_superProc = nullptr;  // the procedure Default() passes to

private:
    static bool RegisterFrameworkClass();
};

// Sends owner-draw and colour notifications back to a child window of ours; true when handled.
bool ReflectToChild(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

// Name of the framework's window class.
extern const wchar_t kFrameworkClass[];

}  // namespace fw
