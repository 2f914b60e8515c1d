// The receiving PC's session socket: it feeds what arrives to the stream reader, which writes
// the files below the program folder and reports whole blocks to the controller.
#pragma once
#include <windows.h>

#include "framework/async_socket.h"
#include "net/receive_machine.h"

class CClientControl;

class CFileClientSock : public fw::CAsyncSocket, private ReceiveSink {
public:
    CFileClientSock();
    ~CFileClientSock() override;

    CClientControl* m_owner = nullptr;
    int archCode = 8;  // chooses the folder of the rules file
    // Starts a fresh stream (a new connection).
    void ResetStream();

protected:
    void OnReceive(int error) override;
    void OnClose(int error) override;
    void OnConnect(int error) override;

private:
    // True when the socket has something to read within ms milliseconds.
    bool WaitReadable(DWORD ms);

    // ReceiveSink: files below the program folder, events to the owner.
    bool OpenFile(const std::wstring& relativePath, bool resume) override;
    bool SeekFile(int64_t pos) override;
    int ReadFile(uint8_t* data, int n) override;
    bool WriteFile(const uint8_t* data, int n) override;
    void CloseFile() override;
    void MakeStoreFolder() override;
    void DeleteStoreFiles() override;
    void Dispatch(int code, int64_t param) override;
    void End(int reason) override;
    void Log(const std::wstring& text) override;

    HANDLE m_file = INVALID_HANDLE_VALUE;
    CReceiveMachine m_machine{*this, 8};
    int64_t m_dispatchParam = 0;  // the param the last WM_NETCOMMAND points to
    uint8_t m_buffer[proto::kReceivePiece];
};
