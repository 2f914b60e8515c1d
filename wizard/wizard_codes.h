// Codes the wizard's windows share: the messages of a session (net/session_messages.h) and
// those only the pages and the main window use, page indices, and role and transport codes.
#pragma once
#include <windows.h>

#include "net/session_messages.h"

// Window messages of the pages (fixed values).
constexpr UINT WM_ENABLEBUTTONS = 0x10F8;     // wParam Back on/off, lParam Next on/off
constexpr UINT WM_SEARCHDONE = 0x110F;        // the subnet search has ended
constexpr UINT WM_TREECHECKCHANGED = 0x1789;  // folder tree check change

// Page indices, in creation order.
enum PageIndex : int {
    kPageIntro = 0,
    kPageMigrationType = 1,
    kPageSelectData = 2,
    kPageSelectDataStore = 3,
    kPageAccountMapping = 4,
    kPageRunMigration = 5,
    kPageRunSource = 6,
    kPageRunTarget = 7,
    kPageFinish = 8,
    kPageComplete = 9,
    kPageNTConfig = 10,
    kPageNTConfigTCP = 11,
    kPageConfiguration = 12,
    kPageCount = 13,
};

// Role and transport of this PC in the migration.
constexpr int kRoleSending = 11;
constexpr int kRoleReceiving = 12;
constexpr int kTransportUsb = 13;
constexpr int kTransportNetwork = 14;
