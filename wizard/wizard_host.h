// What a page may ask of the window that holds it. The main window implements this; a page
// knows nothing else of it. Every request is a wizard message to the main window, so a page
// may ask from any of its threads: kNow waits until the main window has acted, kQueued lets
// the message being handled finish first.
#pragma once
#include <windows.h>

#include "engine/system_info.h"

class IWizardHost {
public:
    enum class When { kNow, kQueued };

    // The main window: the owner of a page's boxes and dialogs.
    virtual HWND MainWindow() const = 0;
    // This PC's system facts as start-up found them.
    virtual const SystemInfo& ThisPc() const = 0;

    // Turns Back and Next on or off.
    virtual void EnableButtons(bool back, bool next, When when) = 0;
    // A page command of WM_CHANGEPAGE; usbRun for the end of a run over a USB drive.
    virtual void ChangePage(int command, bool usbRun, When when) = 0;
    // Ends the run with a reason of WM_ENDMIGRATION (its message, then the wizard closes).
    virtual void EndRun(int reason, When when) = 0;

protected:
    ~IWizardHost() = default;
};
