/*
 * Drives a running wizard from outside, as a user would. The constructor installs the program if
 * needed, starts it with an environment variable pointing at commands.txt, and waits for its main
 * window. Page finds the visible child page of that window, and the step methods click buttons by
 * id; Next also dismisses any battery warning. Boxes are the process's other top-level windows
 * that carry the second answer button. RecordedCommands reads commands.txt as UTF-16.
 */
#include "wizard_session.h"

#include "resources/resource.h"

namespace gui {

namespace {
// Page returns the first id in this order whose child is visible, so if two pages were visible at
// once, the earlier one here wins.
const int kPageIds[] = {kIntroPage,          kTypePage,     kDataPage,     kUsbDrivePage,  kAccountPage,
                        kUsbRunPage,         kSendProgressPage, kReceiveProgressPage, kFinishPage,
                        kCompletePage,       kWaitPage,     kConnectPage,  kConfigurationPage};
constexpr int kChoiceButtons[4] = {1066, 1067, 1068, 1069};  // sending, receiving, USB, network

std::wstring ReadUtf16(const std::wstring& path) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    // Reads at most 32768 wide characters (64 KB), so a longer file is cut short; the resize keeps
    // whole characters only, and an odd trailing byte is dropped.
    std::wstring text(1 << 15, L'\0');
    DWORD got = 0;
    ::ReadFile(h, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &got, nullptr);
    ::CloseHandle(h);
    text.resize(got / sizeof(wchar_t));
    return text;
}
}  // namespace

WizardSession::WizardSession(const std::wstring& args, const std::wstring& folder, bool install) : folder_(folder) {
    // Holds only the last installed folder, so sessions on A, then B, then A install A again.
    static std::wstring installed;
    if (install && installed != folder && InstallProgram(folder)) installed = folder;
    ::DeleteFileW((folder + L"\\commands.txt").c_str());
    process_ = Process::Start(folder + L"\\Tessaro.exe", args, {L"TESSARO_RECORD_COMMANDS=" + folder + L"\\commands.txt"});
    if (process_.valid()) window_ = WaitWindow(process_.id(), L"Velkor Tessaro");
    Settle(300);
}

WizardSession::~WizardSession() { process_.Kill(); }

int WizardSession::Page() const {
    for (int id : kPageIds) {
        HWND page = ::GetDlgItem(window_, id);
        if (page && ::IsWindowVisible(page)) return id;
    }
    return 0;
}

int WizardSession::WaitPage(int page, DWORD ms) const {
    // Stops early once the process has exited.
    for (DWORD waited = 0; waited < ms && Page() != page && process_.Running(); waited += 100) ::Sleep(100);
    return Page();
}

std::wstring WizardSession::NextCaption() const {
    // The image button keeps its caption as its window text.
    return Text(::GetDlgItem(window_, IDC_NEXT));
}
bool WizardSession::NextEnabled() const { return Enabled(::GetDlgItem(window_, IDC_NEXT)); }
bool WizardSession::BackVisible() const { return Visible(::GetDlgItem(window_, IDC_BACK)); }
bool WizardSession::BackEnabled() const { return Enabled(::GetDlgItem(window_, IDC_BACK)); }

void WizardSession::DismissBatteryWarning() {
    for (HWND w : TopWindows(process_.id())) {
        HWND check = FindControl(w, IDC_MSG_CHECK);
        if (!check) continue;
        // Clicking an already ticked box would untick it, so the click is made only when it is
        // unticked.
        if (::SendMessageW(check, BM_GETCHECK, 0, 0) != BST_CHECKED) Click(check);
        Click(FindControl(w, IDC_MSG_SECOND));
    }
}

void WizardSession::Next() {
    Click(::GetDlgItem(window_, IDC_NEXT));
    DismissBatteryWarning();
}

void WizardSession::Back() { Click(::GetDlgItem(window_, IDC_BACK)); }
void WizardSession::Close() { Click(::GetDlgItem(window_, IDC_CLOSEBTN)); }

void WizardSession::ChooseType(bool sending, bool usb) {
    HWND page = ::GetDlgItem(window_, kTypePage);
    Click(::GetDlgItem(page, kChoiceButtons[sending ? 0 : 1]));
    Click(::GetDlgItem(page, kChoiceButtons[usb ? 2 : 3]));
}

HWND WizardSession::WaitBox(DWORD ms) {
    for (DWORD waited = 0;; waited += 100) {
        for (HWND w : TopWindows(process_.id()))
            if (w != window_ && FindControl(w, IDC_MSG_SECOND)) return w;
        // The check comes after a scan, so a timeout of 0 still looks once.
        if (waited >= ms) return nullptr;
        ::Sleep(100);
    }
}

void WizardSession::Answer(bool first) {
    HWND box = WaitBox();
    if (box) Click(FindControl(box, first ? IDC_MSG_FIRST : IDC_MSG_SECOND));
}

std::wstring WizardSession::RecordedCommands() const { return ReadUtf16(folder_ + L"\\commands.txt"); }

}  // namespace gui
