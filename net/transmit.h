// Sending with the system's file-transmission call: a block alone, a block with the first
// piece of a file, or one more piece of the file. Used by the send threads of both PCs.
#pragma once
#include <winsock2.h>
#include <windows.h>
#include <mswsock.h>
#include <cstdint>

class CTransmitter {
public:
    CTransmitter() = default;
    ~CTransmitter();
    CTransmitter(const CTransmitter&) = delete;
    CTransmitter& operator=(const CTransmitter&) = delete;

    // Sends head (may be null) and then `bytes` of file from offset (file null: head only).
    // Waits until the call has finished, or until *cancel (if given) is set and the call has
    // been called off. 0 on success, else the socket error.
    int Send(SOCKET socket, HANDLE file, int64_t offset, DWORD bytes, const void* head, DWORD headBytes,
             volatile LONG* cancel = nullptr);

private:
    // The call's record and event; given up (never freed) when a called-off call does not end,
    // since the system may still write to them.
    struct Pending {
        OVERLAPPED ov{};
        TRANSMIT_FILE_BUFFERS buffers{};
    };
    Pending* m_pending = nullptr;
    HANDLE m_event = nullptr;
};
