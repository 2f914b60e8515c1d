// A small driver for GUI scenarios: installs the program folder into a test folder of the
// simulated PC, starts the wizard, finds its windows and controls by id, clicks and types as
// a user would (real mouse and keyboard input), reads texts and states, and saves screenshots.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace gui {

// Copies the build's program folder (dist beside the tests folder) to `folder`, replacing it.
bool InstallProgram(const std::wstring& folder);

class Process {
public:
    Process() = default;
    ~Process();
    Process(Process&& o) noexcept;
    Process& operator=(Process&& o) noexcept;
    Process(const Process&) = delete;

    // Starts `exe` with arguments and extra environment variables (NAME=value).
    static Process Start(const std::wstring& exe, const std::wstring& args = L"",
                         const std::vector<std::wstring>& env = {});
    bool valid() const { return handle_ != nullptr; }
    DWORD id() const { return id_; }
    // True when the process ended within the time; its exit code in *code.
    bool WaitExit(DWORD ms, DWORD* code = nullptr) const;
    bool Running() const { return valid() && !WaitExit(0); }
    void Kill();

private:
    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
};

// Visible top-level windows of a process (any process when pid is 0).
std::vector<HWND> TopWindows(DWORD pid);
// Waits for a visible top-level window of the process with this title.
HWND WaitWindow(DWORD pid, const std::wstring& title, DWORD ms = 30000);
// Waits for a visible top-level window of the process holding a visible control with this id.
HWND WaitWindowWithControl(DWORD pid, int controlId, DWORD ms = 15000);
// A control anywhere below the window (pages are child dialogs), or null.
HWND FindControl(HWND top, int id);

std::wstring Text(HWND control);
// An edit field's text in another process (its window title is not its text there).
std::wstring FieldText(HWND field);
bool Visible(HWND control);
bool Enabled(HWND control);

// Left click in the middle of the control with real mouse input.
void Click(HWND control);
// Two clicks in quick succession on the same spot: a double click.
void DoubleClick(HWND control);
// Left click at a point of the screen with real mouse input.
void ClickAt(int x, int y);
// Left click at a point of the control's client area; settle: wait for the program to handle it.
void ClickAt(HWND control, int clientX, int clientY, bool settle = true);
// Chooses an item of a combo box (or extended combo box) with real clicks: opens its list,
// calls whileOpen (a screenshot, say), clicks the item. False when the list did not open.
bool ChooseComboItem(HWND combo, int index, const std::function<void()>& whileOpen = {});
// Presses and releases one key in the foreground window.
void PressKey(WORD vk);
// Lets the program handle what the input caused.
void Settle(DWORD ms = 400);
// Asks the condition every 50 ms until it holds or the time is up; its last answer.
bool WaitUntil(const std::function<bool()>& condition, DWORD ms);

// Saves the screen as build/screenshots/<name>.png, after letting the program draw for a while.
bool Screenshot(const std::wstring& name, DWORD settleMs = 200);

// A file's bytes (empty when it cannot be read), and a file written with exactly these bytes.
std::string ReadFileBytes(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);

// The value of a key of an INI-style file ("" when missing).
std::wstring ProfileValue(const std::wstring& path, const wchar_t* section, const wchar_t* key);

}  // namespace gui
