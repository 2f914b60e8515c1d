// The end of a run: the message shown for each reason a run ends, the restart offered after
// a finished run, and the clean-up when the wizard closes. The handlers themselves are members
// of the main window (app/tessaro_dlg.h), defined in app/end_of_run.cpp.
#pragma once

// The message keys and style shown for a reason of WM_ENDMIGRATION (not 221 or 225).
struct EndMessage {
    const wchar_t* heading;
    const wchar_t* body;
    int style;
};
EndMessage EndMessageFor(int reason);
