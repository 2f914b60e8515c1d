// What the two controllers of a network run share: a hidden child window of the wizard.
#pragma once
#include <windows.h>

#include "framework/wnd.h"

// Creates `window` as a hidden child of parent with the given control id.
bool CreateHiddenChild(fw::CWnd& window, HWND parent, UINT id);
