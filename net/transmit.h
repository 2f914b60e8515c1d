// Sending with the system's file-transmission call: a block alone, a block with the first
// piece of a file, or one more piece of the file. Used by the send threads of both PCs.
#pragma once
#include <winsock2.h>
#include <windows.h>
#include <cstdint>

class CTransmitter {
public:
    CTransmitter() : m_event(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~CTransmitter() {
        if (m_event) ::CloseHandle(m_event);
    }
    CTransmitter(const CTransmitter&) = delete;
    CTransmitter& operator=(const CTransmitter&) = delete;

    // Sends head (may be null) and then `bytes` of file from offset (file null: head only).
    // Waits until the call has finished. 0 on success, else the socket error.
    int Send(SOCKET socket, HANDLE file, int64_t offset, DWORD bytes, const void* head, DWORD headBytes);

private:
    HANDLE m_event;
};
