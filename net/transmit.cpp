#include "net/transmit.h"

#include <mswsock.h>

int CTransmitter::Send(SOCKET socket, HANDLE file, int64_t offset, DWORD bytes, const void* head, DWORD headBytes) {
    if (!m_event) return WSA_NOT_ENOUGH_MEMORY;
    // The sockets are asynchronous, so the call runs overlapped and is waited for here; the
    // file position travels in the overlapped record.
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    ov.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    ov.hEvent = m_event;
    ::ResetEvent(m_event);
    if (file) {
        LARGE_INTEGER pos;
        pos.QuadPart = offset;
        ::SetFilePointerEx(file, pos, nullptr, FILE_BEGIN);
    }
    TRANSMIT_FILE_BUFFERS buffers{};
    buffers.Head = const_cast<void*>(head);
    buffers.HeadLength = headBytes;
    if (::TransmitFile(socket, file, file ? bytes : 0, 0, &ov, head ? &buffers : nullptr, 0)) return 0;
    int error = ::WSAGetLastError();
    if (error != WSA_IO_PENDING && error != ERROR_IO_PENDING) return error;
    DWORD sent = 0, flags = 0;
    if (::WSAGetOverlappedResult(socket, &ov, &sent, TRUE, &flags)) return 0;
    return ::WSAGetLastError();
}
