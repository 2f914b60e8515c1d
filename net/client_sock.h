// The receiving PC's session socket: it feeds what arrives to the stream reader, which writes
// the files below the program folder and reports whole blocks to the controller.
#pragma once
#include <windows.h>
#include <memory>
#include <string>
#include <vector>

#include "framework/async_socket.h"
#include "net/receive_machine.h"
#include "net/secure_channel.h"

class CClientControl;

class CFileClientSock : public fw::CAsyncSocket, private ReceiveSink {
public:
    CFileClientSock();
    ~CFileClientSock() override;

    CClientControl* m_owner = nullptr;
    int archCode = 8;  // chooses the folder of the rules file
    // Starts a fresh stream (a new connection) with the key typed on this PC.
    void ResetStream(const std::string& keyDigits = std::string());
    // The key was proven and records flow (the send thread seals with it).
    sc::Channel* ChannelOf() const { return m_channel.get(); }
    // Where the key exchange stands: not begun, under way, proven, or refused by either side.
    enum class Proof { None, Exchanging, Proven, Refused };
    Proof proof = Proof::None;
    // The peer sent any byte of the key exchange.
    bool heardFromPeer = false;
    // Tells the stream reader which block the session order expects next after a block of ours.
    void SentBlock(const std::wstring& command, int64_t param) { m_machine.SentBlock(command, param); }

protected:
    void OnReceive(int error) override;
    void OnClose(int error) override;
    void OnConnect(int error) override;

private:
    // True when the socket has something to read within ms milliseconds.
    bool WaitReadable(DWORD ms);
    void OnHandshakeBytes(const uint8_t* data, size_t n);
    // Sends what the key exchange has to say now.
    void SendHandshakeOutput();
    void TakeRecords(const uint8_t* data, size_t n);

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
    uint8_t m_buffer[sc::kMaxRecordPlain + 1024];
    std::string m_keyDigits;
    std::unique_ptr<sc::Handshake> m_handshake;
    std::unique_ptr<sc::Channel> m_channel;
    std::vector<uint8_t> m_plain;
    bool m_broken = false;  // a record failed: nothing more of this connection is read
};
