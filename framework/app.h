// The application object: one global instance whose InitInstance runs the program.
#pragma once
#include <windows.h>
#include <string>

namespace fw {

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();

    // Returns false when the program is to end without a message loop.
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    // The message loop of an application whose InitInstance returned true.
    virtual int Run();

    HINSTANCE m_hInstance = nullptr;
    std::wstring m_cmdLine;  // the command line after the program name
    HWND m_mainWnd = nullptr;

    static CWinApp* Current();
    // Entry used by wWinMain: InitInstance, the loop when asked for, ExitInstance.
    int Main(HINSTANCE instance);
};

// The part of a command line after the program name (quoted or not), without leading blanks.
std::wstring ArgumentsAfterProgramName(const wchar_t* commandLine);

}  // namespace fw
