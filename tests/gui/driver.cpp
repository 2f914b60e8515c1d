/*
 * Test helpers that drive the wizard from outside as a user would. InstallProgram copies a build
 * folder into a fresh test folder, and Process::Start launches an executable there with an
 * adjusted environment. The returned Process owns the child handle and kills the child when it
 * goes out of scope. Window and control lookups poll EnumWindows and EnumChildWindows, and clicks
 * and keys go through SendInput to whatever is in the foreground. File, INI and screenshot helpers
 * let a scenario check what the program wrote or showed.
 */
#include "driver.h"

#include <commctrl.h>

#include <objidl.h>
#include <gdiplus.h>
#include <shellapi.h>

#include <algorithm>

namespace gui {

namespace {

std::wstring ExeDir() {
    wchar_t path[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s(path, n);
    return s.substr(0, s.rfind(L'\\'));
}

std::wstring Parent(const std::wstring& dir) { return dir.substr(0, dir.rfind(L'\\')); }

// SHFileOperationW takes lists of paths, each ended by a NUL and the whole list by one more, so
// both strings get an extra terminator on top of c_str's. An empty `to` passes no target, as a
// delete needs.
bool ShellOperation(UINT op, const std::wstring& from, const std::wstring& to) {
    std::wstring f = from + L'\0', t = to + L'\0';
    SHFILEOPSTRUCTW s{};
    s.wFunc = op;
    s.pFrom = f.c_str();
    s.pTo = to.empty() ? nullptr : t.c_str();
    s.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT | FOF_NOCONFIRMMKDIR;
    return ::SHFileOperationW(&s) == 0 && !s.fAnyOperationsAborted;
}

}  // namespace

// Removes any existing folder, recreates it empty, then copies the contents of the folder named by
// TESSARO_DIST into it. It returns false when that variable is unset or empty, or when the copy
// fails or is aborted.
bool InstallProgram(const std::wstring& folder) {
    if (::GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES) ShellOperation(FO_DELETE, folder, L"");
    ::CreateDirectoryW(folder.c_str(), nullptr);
    // The test runner names the program folder of the build.
    wchar_t dist[MAX_PATH] = {};
    if (!::GetEnvironmentVariableW(L"TESSARO_DIST", dist, MAX_PATH)) return false;
    return ShellOperation(FO_COPY, std::wstring(dist) + L"\\*", folder);
}

// Kill runs before the handle is closed, because it needs the handle to terminate and wait.
Process::~Process() {
    // A scenario that stops early must not leave its wizard running: it would hold the
    // single-instance mutex and every later start would end silently.
    Kill();
    if (handle_) ::CloseHandle(handle_);
}

// The source's handle is nulled, so its destructor neither kills nor closes the process now owned
// here.
Process::Process(Process&& o) noexcept : handle_(std::exchange(o.handle_, nullptr)), id_(o.id_) {}

// A handle already held is closed without terminating its process, unlike in the destructor.
Process& Process::operator=(Process&& o) noexcept {
    if (this != &o) {
        if (handle_) ::CloseHandle(handle_);
        handle_ = std::exchange(o.handle_, nullptr);
        id_ = o.id_;
    }
    return *this;
}

Process Process::Start(const std::wstring& exe, const std::wstring& args, const std::vector<std::wstring>& env) {
    // The child's environment: ours, with the given variables replaced or added.
    std::vector<std::wstring> vars;
    wchar_t* block = ::GetEnvironmentStringsW();
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) vars.emplace_back(p);
    ::FreeEnvironmentStringsW(block);
    for (const auto& e : env) {
        // The name keeps its '=' so that "PATH=x" replaces PATH but not PATHEXT. An entry without
        // '=' gives an empty name, which matches every inherited variable and removes them all.
        std::wstring name = e.substr(0, e.find(L'=') + 1);
        vars.erase(std::remove_if(vars.begin(), vars.end(),
                                  [&](const std::wstring& v) { return _wcsnicmp(v.c_str(), name.c_str(), name.size()) == 0; }),
                   vars.end());
        vars.push_back(e);
    }
    std::wstring envBlock;
    for (const auto& v : vars) envBlock += v + L'\0';
    // The block ends with an extra NUL after the last string's own terminator.
    envBlock += L'\0';

    // The executable is quoted so that a path with spaces stays one argument.
    std::wstring cmd = L"\"" + exe + L"\"" + (args.empty() ? L"" : L" " + args);
    // The child runs with its own folder as working directory.
    std::wstring dir = exe.substr(0, exe.rfind(L'\\'));
    STARTUPINFOW si{sizeof(si)};
    PROCESS_INFORMATION pi{};
    // On failure p keeps a null handle, so valid() is false and its destructor does nothing.
    Process p;
    // CreateProcessW may write into the command line, hence the mutable buffer.
    if (::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, envBlock.data(),
                         dir.c_str(), &si, &pi)) {
        ::CloseHandle(pi.hThread);
        p.handle_ = pi.hProcess;
        p.id_ = pi.dwProcessId;
    }
    return p;
}

bool Process::WaitExit(DWORD ms, DWORD* code) const {
    // Returns false both on timeout and when there is no process.
    if (!handle_ || ::WaitForSingleObject(handle_, ms) != WAIT_OBJECT_0) return false;
    if (code) ::GetExitCodeProcess(handle_, code);
    return true;
}

void Process::Kill() {
    // Only a process still running is terminated, with exit code 1. The wait of up to 5 s lets it
    // actually end before the handle is closed.
    if (handle_ && !WaitExit(0)) {
        ::TerminateProcess(handle_, 1);
        WaitExit(5000);
    }
}

namespace {
struct TopSearch {
    DWORD pid;
    std::vector<HWND> found;
};
// Enumeration callbacks are stdcall on 32-bit Windows: a lambda would not convert.
BOOL CALLBACK CollectTopWindow(HWND hwnd, LPARAM lp) {
    auto* s = reinterpret_cast<TopSearch*>(lp);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(hwnd, &owner);
    // A pid of 0 accepts windows of any process.
    if ((s->pid == 0 || owner == s->pid) && ::IsWindowVisible(hwnd)) s->found.push_back(hwnd);
    return TRUE;
}

struct ControlSearch {
    int id;
    HWND found;
};
BOOL CALLBACK MatchControl(HWND hwnd, LPARAM lp) {
    auto* s = reinterpret_cast<ControlSearch*>(lp);
    if (::GetDlgCtrlID(hwnd) == s->id && ::IsWindowVisible(hwnd)) {
        s->found = hwnd;
        // Returning FALSE stops the enumeration at the first visible match. EnumChildWindows
        // descends through nested child dialogs too.
        return FALSE;
    }
    return TRUE;
}
}  // namespace

std::vector<HWND> TopWindows(DWORD pid) {
    TopSearch search{pid, {}};
    ::EnumWindows(&CollectTopWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring Text(HWND control) {
    // Texts longer than 1023 characters come back cut short.
    if (!control) return {};
    wchar_t buffer[1024] = {};
    ::GetWindowTextW(control, buffer, 1024);
    return buffer;
}

bool Visible(HWND control) { return control && ::IsWindowVisible(control); }
bool Enabled(HWND control) { return control && ::IsWindowEnabled(control); }

HWND WaitWindow(DWORD pid, const std::wstring& title, DWORD ms) {
    // The elapsed time is counted in 100 ms steps, not measured. With ms = 250 the window list is
    // checked at 0, 100, 200 and 300, then null is returned.
    for (DWORD waited = 0;; waited += 100) {
        for (HWND w : TopWindows(pid))
            if (Text(w) == title) return w;
        if (waited >= ms) return nullptr;
        ::Sleep(100);
    }
}

HWND FindControl(HWND top, int id) {
    ControlSearch search{id, nullptr};
    ::EnumChildWindows(top, &MatchControl, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitWindowWithControl(DWORD pid, int controlId, DWORD ms) {
    for (DWORD waited = 0;; waited += 100) {
        for (HWND w : TopWindows(pid))
            if (FindControl(w, controlId)) return w;
        if (waited >= ms) return nullptr;
        ::Sleep(100);
    }
}

void Settle(DWORD ms) { ::Sleep(ms); }

namespace {
// Moves the mouse onto a point of the screen, then presses and releases the left button
// `clicks` times in one go (two make a double click).
void ClickTimesAt(int x, int y, int clicks, bool settle) {
    int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
    // Two separate presses on one spot within the double-click time would make a double
    // click of them: a single click waits until that time has passed.
    static DWORD lastClick = 0;
    static POINT lastSpot{-1, -1};
    // Unsigned subtraction keeps `since` right even when the tick count wraps.
    DWORD since = ::GetTickCount() - lastClick;
    DWORD doubleClickMs = ::GetDoubleClickTime() + 100;
    if (clicks == 1 && lastSpot.x == x && lastSpot.y == y && since < doubleClickMs) ::Sleep(doubleClickMs - since);
    // One move event, then a down/up pair per click: two clicks give five inputs.
    std::vector<INPUT> in(1 + 2 * static_cast<size_t>(clicks));
    for (auto& i : in) {
        i.type = INPUT_MOUSE;
        // Absolute mouse coordinates run 0..65535 over the primary screen. On a 1920-wide screen,
        // x = 959 becomes about 32750.
        i.mi.dx = MulDiv(x, 65535, w - 1);
        i.mi.dy = MulDiv(y, 65535, h - 1);
    }
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    // Odd indexes press the button and even ones release it.
    for (size_t i = 1; i < in.size(); ++i)
        in[i].mi.dwFlags = (i % 2 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP) | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &in[0], sizeof(INPUT));
    ::Sleep(60);
    ::SendInput(static_cast<UINT>(in.size() - 1), &in[1], sizeof(INPUT));
    lastClick = ::GetTickCount();
    lastSpot = {x, y};
    if (settle) Settle();
}

void ClickTimes(HWND control, int clicks) {
    RECT rc;
    ::GetWindowRect(control, &rc);
    ::SetForegroundWindow(::GetAncestor(control, GA_ROOT));
    ClickTimesAt((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, clicks, true);
}
}  // namespace

void ClickAt(int x, int y) { ClickTimesAt(x, y, 1, true); }
// Client coordinates are turned into screen coordinates before clicking.
void ClickAt(HWND control, int clientX, int clientY, bool settle) {
    POINT pt{clientX, clientY};
    ::ClientToScreen(control, &pt);
    ::SetForegroundWindow(::GetAncestor(control, GA_ROOT));
    ClickTimesAt(pt.x, pt.y, 1, settle);
}
void Click(HWND control) { ClickTimes(control, 1); }
void DoubleClick(HWND control) { ClickTimes(control, 2); }

std::string ReadFileBytes(const std::wstring& path) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(h, buffer, sizeof(buffer), &got, nullptr) && got) bytes.append(buffer, got);
    ::CloseHandle(h);
    return bytes;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS truncates an existing file; sharing 0 keeps others out while writing.
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    ::CloseHandle(h);
    return ok;
}

void PressKey(WORD vk) {
    // Only the virtual key is set, with no scan code or modifiers.
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, in, sizeof(INPUT));
    Settle();
}

namespace {
bool PngEncoder(CLSID* clsid) {
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    if (!size) return false;
    // The size is in bytes and covers the codec array plus the strings it points into, so it is
    // not `count` structs.
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, codecs);
    for (UINT i = 0; i < count; ++i)
        if (wcscmp(codecs[i].MimeType, L"image/png") == 0) {
            *clsid = codecs[i].Clsid;
            return true;
        }
    return false;
}
}  // namespace

bool Screenshot(const std::wstring& name, DWORD settleMs) {
    Settle(settleMs);
    int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
    // The bitmap is deselected again before GDI+ reads it.
    HGDIOBJ old = ::SelectObject(mem, bmp);
    ::BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);

    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    bool saved = false;
    CLSID png;
    // The test runner names the screenshot folder; by default it is beside the tests folder.
    wchar_t named[MAX_PATH] = {};
    std::wstring folder = ::GetEnvironmentVariableW(L"TESSARO_SCREENSHOTS", named, MAX_PATH)
                              ? std::wstring(named)
                              : Parent(ExeDir()) + L"\\screenshots";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    if (PngEncoder(&png)) {
        // The Bitmap lives in this inner scope, so it is destroyed before GdiplusShutdown.
        Gdiplus::Bitmap image(bmp, nullptr);
        saved = image.Save((folder + L"\\" + name + L".png").c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    Gdiplus::GdiplusShutdown(token);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
    return saved;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD ms) {
    // The condition is asked every 50 ms and once more when time is up; with ms = 0 it is asked
    // exactly once.
    for (DWORD waited = 0; waited < ms; waited += 50) {
        if (condition()) return true;
        ::Sleep(50);
    }
    return condition();
}

std::wstring FieldText(HWND field) {
    wchar_t text[256] = {};
    ::SendMessageW(field, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    return text;
}

bool ChooseComboItem(HWND combo, int index, const std::function<void()>& whileOpen) {
    // For an extended combo box the inner combo gets the click and answers the item height;
    // otherwise the window is used as given.
    HWND inner = reinterpret_cast<HWND>(::SendMessageW(combo, CBEM_GETCOMBOCONTROL, 0, 0));
    if (inner) combo = inner;
    Click(combo);
    // The dropped list is a window of its own (class ComboLBox) on top of the program.
    HWND dropped = nullptr;
    // Looks at all processes' top windows up to 20 times, 100 ms apart, about 2 s in all.
    for (int i = 0; i < 20 && !dropped; ++i) {
        for (HWND top : TopWindows(0)) {
            wchar_t cls[32] = {};
            ::GetClassNameW(top, cls, 32);
            if (::lstrcmpiW(cls, L"ComboLBox") == 0) dropped = top;
        }
        if (!dropped) ::Sleep(100);
    }
    if (!dropped) return false;
    if (whileOpen) whileOpen();
    RECT listRect{};
    ::GetWindowRect(dropped, &listRect);
    const int itemHeight = static_cast<int>(::SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    // Rows are counted from the top of the shown list, past a 1-pixel border. With top 300, item
    // height 16 and index 2, the click lands at y = 300 + 1 + 32 + 8 = 341.
    ClickAt((listRect.left + listRect.right) / 2, listRect.top + 1 + index * itemHeight + itemHeight / 2);
    return true;
}

std::wstring ProfileValue(const std::wstring& path, const wchar_t* section, const wchar_t* key) {
    wchar_t buffer[512] = {};
    ::GetPrivateProfileStringW(section, key, L"", buffer, 512, path.c_str());
    return buffer;
}

}  // namespace gui
