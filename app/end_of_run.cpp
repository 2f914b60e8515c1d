// The end of a run in the main window: the message for each reason a run ends, the restart
// after a finished run, the Close button, and the clean-up when the window goes.
#include "app/end_of_run.h"

#include "app/tessaro_dlg.h"
#include "wizard/show_message.h"
#include "wizard/system_commands.h"
#include "wizard/wizard_codes.h"

EndMessage EndMessageFor(int reason) {
    switch (reason) {
    case kEndArchitecture: return {L"EXIT", L"ARCI", kMsgInfo};
    case kEndLanguage: return {L"EXIT", L"LANG", kMsgInfo};
    case kEndVersion: return {L"EXIT", L"VER", kMsgInfo};
    case kEndScanFailed: return {L"EXIT", L"SCANFAIL", kMsgInfo};
    case kEndSendFailed: return {L"EXIT", L"FILEFAILED", kMsgInfo};
    case kEndDiskFull: return {L"DISKFAIL", L"DISKFAILDESC", kMsgInfo};
    case kEndFinished: return {L"REBOOT", L"REBOOTDESC", kMsgQuestion};
    case kEndInvalidStore: return {L"EXIT", L"INVALIDFILE", kMsgInfo};
    case kEndPeerEnded: return {L"EXIT", L"EXITDESC1", kMsgInfo};
    default: return {L"EXIT", L"CONNECTIONCLOSED", kMsgInfo};
    }
}

LRESULT CTessaroDlg::OnEndMigration(WPARAM reason, LPARAM subCode) {
    if (reason == kEndSocketClosed) {
        switch (subCode) {
        case 11: PostMessage(WM_CHANGEPAGE, kCmdWaitAgain, 0); break;
        case 15: break;
        case 12:
            ShowMessage(L"EXIT", L"CONNECTIONCLOSED", kMsgInfo);
            CloseWizard();
            break;
        default: CloseWizard(); break;
        }
        return 0;
    }
    if (reason == kEndFinished) {
        // After a failed apply the end page stays for the user to read; there is no restart.
        if (m_complete.LoadFailed()) return 0;
        AskReboot();
        CloseWizard();
        return 0;
    }
    EndMessage message = EndMessageFor(static_cast<int>(reason));
    ShowMessage(message.heading, message.body, message.style);
    CloseWizard();
    return 0;
}

void CTessaroDlg::OnClose() {
    if (currentPage == kPageComplete) {
        // The restart is offered once the run has really finished.
        if (m_clientControl.runFinished || transportCode == kTransportUsb) {
            if (!m_complete.LoadFailed()) AskReboot();
            CloseWizard();
        }
        return;
    }
    if (ShowMessage(L"EXIT", L"EXITDESC", kMsgQuestion) == kResultYes) CloseWizard();
}

void CTessaroDlg::OnDestroy() {
    DeleteFirewallRules();
    for (CWizardPage* page : m_pages)
        if (page && page->m_hWnd) page->DestroyWindow();
}
