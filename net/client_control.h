// The receiving PC's controller of a network run: a hidden child window of the wizard that
// connects to the sending PC, answers its blocks, chooses where the store transfer resumes,
// runs the apply and reports to the main window (its parent) and the receiving progress page.
#pragma once
#include <winsock2.h>
#include <windows.h>
#include <cstdint>
#include <deque>
#include <utility>
#include <functional>
#include <memory>
#include <string>

#include "engine/system_info.h"
#include "engine/usmt_driver.h"
#include "framework/dialog.h"
#include "framework/wnd.h"
#include "net/client_sock.h"

// What the receiving PC does when the sending PC closes the connection: a finished run offers
// the restart; an apply under way (store and application list arrived) is logged and runs to
// its end; a transfer under way is reported as closed; before the transfer nothing happens.
enum class PeerCloseAction { kOfferRestart, kKeepApplying, kReportClosed, kIgnore };
PeerCloseAction ActionOnPeerClose(bool runFinished, bool applyRunning, bool transferStarted);

class CClientControl : public fw::CWnd {
public:
    static constexpr UINT kId = 1025;

    CClientControl();
    ~CClientControl() override;

    bool Create(HWND parent);
    // Connects to the sending PC (dotted address or host name) and proves the transfer key
    // (six digits, as typed on this PC); 0 when the connection is made or under way, 1 on
    // failure, kKeyRefused when the waiting box ended because the sending PC refused the key.
    // showWait: a waiting box the user can give up runs meanwhile.
    int Initialize(const std::wstring& address, const std::string& keyDigits, bool showWait);
    static constexpr int kKeyRefused = 0x4B52;  // no dialog result of the waiting box
    // The sending PC refused the key (reported by the socket): the waiting box ends, or, without
    // one, keyNotify gets WM_KEYREFUSED.
    void OnKeyRefused();
    HWND keyNotify = nullptr;
    // Shuts the connection down and closes it.
    void Finalize();
    // Runs a session event (the table of the receiving side); 337 sends the account mapping.
    void SendCmdBlock(int code, int64_t param = 0);
    // The connection attempt failed (reported by the socket).
    void OnConnectFailed(int error);

    fw::CWnd* m_progressPage = nullptr;  // the receiving progress page, told of percents
    SystemInfo systemInfo;          // this PC (architecture, compatibility check)
    std::wstring elapsedText;       // the run's time, for the end page
    std::wstring mappingText;       // the account mapping arguments for the apply
    bool runFinished = false;       // set once the apply has ended and "|.FINISH" is scheduled
    bool transferStarted = false;   // the connected flag: set once "|.CONNECT" was processed
    bool peerGone = false;          // the sending PC closed the connection during the apply
    // Asks whether to resume a store already here (6 = yes); the wizard asks the RESUME question.
    std::function<int()> askResume;
    // The box the user watches while a connection is made (its Cancel ends it with IDNO); the
    // wizard gives its waiting box. None: no box is shown.
    std::function<std::unique_ptr<fw::CDialog>()> makeWaitBox;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void ScheduleSend(const wchar_t* command, int64_t param);
    void ChooseOffsetAndCopy(int64_t storeLength);
    void ExecuteSystemLoad();
    void OnLoadDone();
    void OnSendDone();
    void OnTimer(UINT_PTR id);
    void OnDisconnected(WPARAM reason, LPARAM subCode);
    HWND MainWindow() const { return GetParent(); }
    HWND ProgressWindow() const;

    UsmtDriver m_driver;
    CFileClientSock m_socket;
    // Blocks waiting for the send thread, in order (a block is never overwritten by the next).
    std::deque<std::pair<std::wstring, int64_t>> m_outgoing;
    int64_t m_startTime = 0;
    std::unique_ptr<fw::CDialog> m_waitDialog;
    HANDLE m_sendThread = nullptr;
    HANDLE m_loadThread = nullptr;
    volatile LONG m_sendCancel = 0;  // set when the send thread's connection is being closed
};
