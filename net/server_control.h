// The sending PC's controller of a network run: a hidden child window of the wizard that
// listens on the transfer port, answers the receiving PC's blocks, runs the capture and
// streams the files, and reports to the main window (its parent) and the sending progress page.
#pragma once
#include <winsock2.h>
#include <windows.h>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/system_info.h"
#include "engine/usmt_driver.h"
#include "framework/wnd.h"
#include "net/protocol.h"
#include "net/server_socks.h"

// Session event codes of the sending side.
enum ServerEvent : int {
    kSrvAccept = 330,
    kSrvInit = 331,
    kSrvCheck = 332,
    kSrvAccount = 334,
    kSrvScan = 337,
    kSrvCopy = 338,
    kSrvFinish = 340,
    kSrvStorePresent = 342,
    kSrvFinishCopy = 343,
};

class CServerControl : public fw::CWnd {
public:
    static constexpr UINT kId = 1024;

    CServerControl();
    ~CServerControl() override;

    bool Create(HWND parent);
    // Listens on the transfer port; 0 on success or while a session is initialised, 1 on failure.
    int StartListen();
    // Runs a session event (the table of the sending side).
    void SendCmdBlock(int code, int64_t param);

    // The transfer key shown on this PC's waiting page (six digits). A new one is made by
    // NewTransferKey (the page calls it each time it is shown) and after kFailedProofLimit
    // connections that did not prove the key; onKeyChanged tells the page.
    const std::string& TransferKey() const { return m_keyDigits; }
    void NewTransferKey();
    std::function<void()> onKeyChanged;
    static constexpr int kFailedProofLimit = 3;
    int failedProofs = 0;  // failed attempts with the key shown now

    // Called by the sockets.
    void OnServerAccept();
    void OnSocketBlock(CFileServerSock* socket, int code);
    void OnSocketClosed(CFileServerSock* socket);
    // The peer of a connection proved the key: it becomes the session.
    void OnPeerProven(CFileServerSock* socket);
    // The key exchange failed: the connection goes; counted: one more failed attempt.
    void OnProofFailed(CFileServerSock* socket, bool counted);
    // A record of the session failed its check: the session ends, nothing more is read.
    void OnChannelBroken(CFileServerSock* socket);
    // Shuts a socket down, drops what is pending, closes it; clears the connected flag.
    void RemoveServerSock(CFileServerSock* socket);

    fw::CWnd* m_progressPage = nullptr;  // the sending progress page, told of steps and percents
    SystemInfo systemInfo;      // this PC (architecture chooses the tool folder)
    std::wstring elapsedText;   // the run's time, for the end page
    bool runFinished = false;   // set when the run has reported its end
    int connected = 0;          // 1 from "|.INIT" until the session socket goes

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void ExecuteSystemScan();
    void SendStoreResult(bool freshCapture);
    void ScheduleSend(const std::wstring& command, const std::wstring& path, int64_t param);
    void CountFailedProof(CFileServerSock* socket);
    // Whether the session order expects this block of the receiving PC now.
    bool Expected(int code) const;
    void OnTimer(UINT_PTR id);
    void OnSendDone();
    void OnCaptureDone();
    void ReleaseRetiredSockets();
    HWND MainWindow() const { return GetParent(); }
    HWND ProgressWindow() const;

    std::unique_ptr<CFileListenSock> m_listen;
    CFileServerSock* m_session = nullptr;                  // owned by m_sockets
    std::vector<std::unique_ptr<CFileServerSock>> m_sockets;  // every accepted socket still alive
    std::vector<std::unique_ptr<CFileServerSock>> m_retired;  // closed, released when safe
    UsmtDriver m_driver;
    // Blocks waiting for the send thread, in order (a block is never overwritten by the next).
    struct Outgoing {
        std::wstring command;
        std::wstring path;
        int64_t param = 0;
    };
    std::deque<Outgoing> m_outgoing;
    // The receiving PC's block the session order expects next (0: none, as while the store
    // is being made, before "|.FINISHSCAN" went out).
    int m_expect = 0;
    CFileServerSock* m_scanSession = nullptr;  // the session that asked for the running capture
    std::string m_keyDigits;
    int64_t m_startTime = 0;
    HANDLE m_captureThread = nullptr;
    HANDLE m_sendThread = nullptr;
    SOCKET m_sendSocket = INVALID_SOCKET;  // the handle the send thread uses

public:
    // Written by the send thread, read by the transfer clock: accessed atomically.
    volatile LONG64 m_bytesSent = 0;
    volatile LONG64 m_fileLength = 0;
    volatile LONG m_sendCancel = 0;  // set when the send thread's connection is being closed

private:
    proto::TransferClock m_clock;
};
