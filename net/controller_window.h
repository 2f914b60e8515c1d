// What the two controllers of a network run share: a hidden child window of the wizard, the
// end of a worker thread, and the end of a connection.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include "framework/wnd.h"
#include "services/worker_thread.h"

// Creates `window` as a hidden child of parent with the given control id.
bool CreateHiddenChild(fw::CWnd& window, HWND parent, UINT id);


// Shuts the sending direction of a connection and reads and drops what is pending.
void ShutdownAndDrain(SOCKET socket);
