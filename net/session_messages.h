// What a network session tells the wizard's main window and its progress pages: the window
// messages the sockets and controllers send or post, with the page commands, step codes and
// reasons they carry, and the transfer's TCP port. The session knows the main window only as
// the parent of its hidden controller windows and reports to it through these messages.
#pragma once
#include <windows.h>

// Window messages of a session (fixed values).
constexpr UINT WM_CHANGEPAGE = 0x10E4;          // wParam page command, lParam 1 = USB run
constexpr UINT WM_PROGRESSSTEP = 0x10EE;        // wParam step code, lParam start result (332)
constexpr UINT WM_NETCOMMAND = 0x1106;          // session event of a controller
constexpr UINT WM_USMTDONE = 0x1108;            // a migration tool has ended
constexpr UINT WM_SENDDONE = 0x1109;            // a send thread has finished a block with a file
constexpr UINT WM_TRANSFERPROGRESS = 0x110A;    // percent of the store sent, seconds remaining
constexpr UINT WM_SHOWPROGRESSFIELDS = 0x110B;  // show or hide the percent (and time) fields
constexpr UINT WM_SCANPERCENT = 0x110D;         // capture percent
constexpr UINT WM_LOADPERCENT = 0x110E;         // apply percent
constexpr UINT WM_KEYREFUSED = 0x1110;          // the sending PC refused the typed transfer key
constexpr UINT WM_SOCKACCEPT = 0x11AC;          // a connection was accepted
constexpr UINT WM_ENDMIGRATION = 0x11AD;        // wParam reason, lParam sub-code

// Page commands of WM_CHANGEPAGE.
constexpr int kCmdReceiverConnected = 333;  // sending PC: the run starts
constexpr int kCmdGoAccountMapping = 334;   // receiving PC: data accepted
constexpr int kCmdWaitAgain = 335;          // sending PC: wait for a receiving PC again
constexpr int kCmdSendMapping = 337;        // receiving PC: send the account mapping
constexpr int kCmdSendingFinished = 340;    // sending PC: the run has finished
constexpr int kCmdReceivingFinished = 341;  // receiving PC: the run has finished
constexpr int kCmdOpenConfiguration = 345;  // open the configuration page

// Step codes of WM_PROGRESSSTEP.
constexpr int kStepInit = 332;
constexpr int kStepAccount = 334;
constexpr int kStepScan = 337;
constexpr int kStepCopy = 338;
constexpr int kStepLoad = 339;

// Reasons of WM_ENDMIGRATION.
constexpr int kEndConnectionLost = 0;
constexpr int kEndArchitecture = 10;
constexpr int kEndLanguage = 11;
constexpr int kEndVersion = 12;
constexpr int kEndSocketClosed = 221;
constexpr int kEndScanFailed = 222;
constexpr int kEndSendFailed = 223;
constexpr int kEndDiskFull = 224;
constexpr int kEndFinished = 225;
constexpr int kEndInvalidStore = 226;
constexpr int kEndPeerEnded = 229;

// The transfer's TCP port on the sending PC.
constexpr int kTransferPort = 20101;
