/*
 * Runs the application object's life: the constructor makes the newest instance the one Current
 * returns. Main stores the instance handle and the arguments of the command line, calls
 * InitInstance, runs Run's message loop only when that succeeds, and calls ExitInstance in every
 * case.
 */
#include "framework/app.h"

namespace fw {

static CWinApp* g_app = nullptr;

CWinApp::CWinApp() { g_app = this; }
CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

CWinApp* CWinApp::Current() { return g_app; }

int CWinApp::Run() {
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

int CWinApp::Main(HINSTANCE instance) {
    m_hInstance = instance;
    m_cmdLine = ArgumentsAfterProgramName(::GetCommandLineW());
    int code = 0;
    if (InitInstance()) code = Run();
    int exitCode = ExitInstance();
    // A nonzero loop result (the WM_QUIT wParam) wins; otherwise ExitInstance decides the exit
    // code.
    return code ? code : exitCode;
}

std::wstring ArgumentsAfterProgramName(const wchar_t* commandLine) {
    const wchar_t* p = commandLine ? commandLine : L"";
    while (*p == L' ' || *p == L'\t') ++p;
    // A quoted program name ends at its closing quote, so spaces inside it are skipped: "C:\My
    // App\a.exe" -x gives -x.
    if (*p == L'"') {
        ++p;
        while (*p && *p != L'"') ++p;
        if (*p == L'"') ++p;
    } else {
        while (*p && *p != L' ' && *p != L'\t') ++p;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    return p;
}

}  // namespace fw
