#include "launcher/ondalo_app.h"

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <string>

#include "engine/run_command.h"
#include "launcher/launcher_texts.h"

BOOL COndaloApp::InitInstance() {
    INITCOMMONCONTROLSEX icc{8, 0xFF};
    ::InitCommonControlsEx(&icc);
    // Hosting of ActiveX controls needs OLE on this thread; the shell start below uses it too.
    m_oleStarted = SUCCEEDED(::OleInitialize(nullptr));

    struct {
        std::wstring code;
        LANGID langId = 0;
    } launch;
    launch.langId = ::GetUserDefaultUILanguage();
    launch.code = LauncherLanguageCode(launch.langId);

    wchar_t modulePath[260] = {};
    ::GetModuleFileNameW(nullptr, modulePath, 260);
    std::wstring folder = LauncherProgramFolder(modulePath);

    // xcopy stops to ask whether a missing target is a file or a folder, and nobody can
    // answer a hidden console: without the language folder there is nothing to refresh.
    DWORD attributes = ::GetFileAttributesW((folder + launch.code).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        RunCommand(LauncherCopyCommand(folder, launch.code));

    ::ShellExecuteW(nullptr, L"open", LauncherIntroPath(folder, launch.code).c_str(), nullptr, nullptr,
                    SW_SHOWNORMAL);
    return FALSE;
}

int COndaloApp::ExitInstance() {
    if (m_oleStarted) ::OleUninitialize();
    m_oleStarted = false;
    return fw::CWinApp::ExitInstance();
}
