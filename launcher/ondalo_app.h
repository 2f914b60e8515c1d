// The launcher's application object: refreshes the language folder from BASIC and starts
// the intro program from it; there is no window of its own.
#pragma once
#include <windows.h>

#include "framework/app.h"

class COndaloApp : public fw::CWinApp {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    bool m_oleStarted = false;
};
