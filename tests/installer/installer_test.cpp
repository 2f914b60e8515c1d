// The Windows installer on a PC that has never had the program: a silent install, the
// installed wizard started from its installed folder, the Start-menu shortcut and the
// uninstall entry, then a silent uninstall that leaves nothing behind.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "driver.h"

namespace {

const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velkor Tessaro";

std::wstring Env(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    DWORD n = ::GetEnvironmentVariableW(name, value, MAX_PATH);
    return n && n < MAX_PATH ? std::wstring(value, n) : std::wstring();
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Narrow(const std::wstring& text) {
    int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    return out;
}

// Where the installer must put the program: the plain Program Files on a 32-bit system, the
// "(x86)" folder on a 64-bit one (the path the wizard's firewall rule names).
bool SixtyFourBitSystem() {
    BOOL wow64 = FALSE;
    ::IsWow64Process(::GetCurrentProcess(), &wow64);
    return wow64 != FALSE;
}

std::wstring ExpectedProgramFolder() {
    std::wstring root = SixtyFourBitSystem() ? Env(L"ProgramFiles(x86)") : Env(L"ProgramFiles");
    return root + L"\\Velkor\\Velkor Tessaro";
}

// A value of the uninstall entry in the 32-bit view of the registry ("" when missing);
// *found tells whether the entry exists at all.
std::wstring UninstallValue(const wchar_t* name, bool* found = nullptr) {
    HKEY key = nullptr;
    LONG opened = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | KEY_WOW64_32KEY, &key);
    if (found) *found = opened == ERROR_SUCCESS;
    if (opened != ERROR_SUCCESS) return {};
    wchar_t value[1024] = {};
    DWORD size = sizeof(value) - sizeof(wchar_t), type = 0;
    LONG read = ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    ::RegCloseKey(key);
    return read == ERROR_SUCCESS && type == REG_SZ ? std::wstring(value) : std::wstring();
}

std::wstring CommonPrograms() {
    wchar_t path[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_COMMON_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// The target of a shell link ("" when it cannot be read).
std::wstring ShortcutTarget(const std::wstring& link) {
    std::wstring target;
    IShellLinkW* shellLink = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&shellLink))))
        return target;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t path[MAX_PATH] = {};
        if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
            SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, 0)))
            target = path;
        file->Release();
    }
    shellLink->Release();
    return target;
}

// Runs a program to its end; its exit code, or -1 when it did not start or end in time.
long RunToEnd(const std::wstring& exe, const std::wstring& args, DWORD ms) {
    gui::Process p = gui::Process::Start(exe, args);
    if (!p.valid()) return -1;
    DWORD code = 0;
    if (!p.WaitExit(ms, &code)) {
        p.Kill();
        return -1;
    }
    return static_cast<long>(code);
}

TEST(Installer, InstallsStartsAndUninstallsLeavingNothing) {
    ::CoInitialize(nullptr);
    const std::wstring setup = Env(L"TESSARO_SETUP");
    ASSERT_TRUE(Exists(setup)) << "no installer at " << Narrow(setup);
    const std::wstring folder = ExpectedProgramFolder();
    const std::wstring menu = CommonPrograms() + L"\\Velkor Tessaro";
    ASSERT_FALSE(Exists(folder)) << "the PC is not fresh";

    ASSERT_EQ(RunToEnd(setup, L"/S", 180000), 0) << "the silent install failed";

    // The program folder, ready to run, with the launcher and the package for the other PC.
    for (const wchar_t* name :
         {L"Tessaro.exe", L"MigCustom.xml", L"Lang\\LangENG.ini", L"Lang\\LangKOR.ini", L"Help\\help_eng.chm",
          L"Help\\help_kor.chm", L"x86\\scanstate.exe", L"x86\\loadstate.exe", L"x64\\scanstate.exe",
          L"x64\\loadstate.exe", L"Tessaro\\Tessaro.exe", L"Tessaro\\Lang\\LangKOR.ini", L"Ondalo.exe",
          L"BASIC", L"Uninstall.exe"})
        EXPECT_TRUE(Exists(folder + L"\\" + name)) << "not installed: " << Narrow(name);

    const std::wstring exe = folder + L"\\Tessaro.exe";
    EXPECT_EQ(ShortcutTarget(menu + L"\\Velkor Tessaro.lnk"), exe) << "Start-menu shortcut";

    bool registered = false;
    EXPECT_EQ(UninstallValue(L"DisplayName", &registered), L"Velkor Tessaro");
    EXPECT_TRUE(registered) << "no uninstall entry";
    EXPECT_EQ(UninstallValue(L"Publisher"), L"Velkor");
    EXPECT_EQ(UninstallValue(L"InstallLocation"), folder);
    const std::wstring uninstall = UninstallValue(L"UninstallString");
    EXPECT_EQ(uninstall, L"\"" + folder + L"\\Uninstall.exe\"");
    EXPECT_FALSE(UninstallValue(L"DisplayVersion").empty());

    // The installed wizard starts from its installed path and works in its own folder.
    {
        gui::Process wizard = gui::Process::Start(exe);
        ASSERT_TRUE(wizard.valid());
        HWND window = gui::WaitWindow(wizard.id(), L"Velkor Tessaro", 60000);
        EXPECT_NE(window, nullptr) << "the installed wizard shows no window";
        if (window) {
            EXPECT_NE(gui::FindControl(window, 103), nullptr) << "the intro page is missing";
            gui::Screenshot(SixtyFourBitSystem() ? L"installer-installed-wizard" : L"installer-installed-wizard-pc32");
        }
        EXPECT_FALSE(gui::ProfileValue(folder + L"\\PCInfo.txt", L"OS", L"OSARCI").empty())
            << "the installed wizard did not describe this PC in its folder";
        wizard.Kill();
        wizard.WaitExit(10000);
    }

    // The uninstaller runs a copy of itself from the temp folder and returns at once: wait
    // for the entry and the folder to go.
    ASSERT_EQ(RunToEnd(folder + L"\\Uninstall.exe", L"/S", 60000), 0);
    bool left = true;
    for (int i = 0; i < 120 && left; ++i) {
        bool stillRegistered = false;
        UninstallValue(L"DisplayName", &stillRegistered);
        left = stillRegistered || Exists(folder) || Exists(menu);
        if (left) ::Sleep(500);
    }
    bool stillRegistered = false;
    UninstallValue(L"DisplayName", &stillRegistered);
    EXPECT_FALSE(stillRegistered) << "the uninstall entry is left";
    EXPECT_FALSE(Exists(folder)) << "the program folder is left (run data included)";
    EXPECT_FALSE(Exists(folder.substr(0, folder.rfind(L'\\')))) << "the empty maker folder is left";
    EXPECT_FALSE(Exists(menu)) << "the Start-menu folder is left";
    ::CoUninitialize();
}

}  // namespace
