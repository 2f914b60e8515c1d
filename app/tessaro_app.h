// The application object: start-up checks, then the wizard window, modally.
#pragma once
#include <windows.h>

#include "services/language.h"
#include "engine/system_info.h"
#include "framework/app.h"

class CTessaroApp : public fw::CWinApp {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;

    SystemInfo m_systemInfo;
    CLanguage& m_language = Language();

private:
    ULONG_PTR m_gdiplusToken = 0;
    HANDLE m_instanceMutex = nullptr;
};

// This PC's system facts as start-up found them (all zero outside the running program).
const SystemInfo& ThisPcInfo();
