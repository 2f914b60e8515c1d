#include "net/transmit.h"

#include <mswsock.h>

namespace {
constexpr DWORD kCancelPollMs = 500;
constexpr DWORD kCancelGraceMs = 5000;
}  // namespace

CTransmitter::~CTransmitter() {
    delete m_pending;
    if (m_event) ::CloseHandle(m_event);
}

int CTransmitter::Send(SOCKET socket, HANDLE file, int64_t offset, DWORD bytes, const void* head, DWORD headBytes,
                       volatile LONG* cancel) {
    if (!m_pending) m_pending = new Pending;
    if (!m_event) m_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!m_event) return WSA_NOT_ENOUGH_MEMORY;
    // The sockets are asynchronous, so the call runs overlapped and is waited for here; the
    // file position travels in the overlapped record as well.
    OVERLAPPED& ov = m_pending->ov;
    ov = OVERLAPPED{};
    ov.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    ov.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    ov.hEvent = m_event;  // reset by the call itself when the operation starts
    if (file) {
        LARGE_INTEGER pos;
        pos.QuadPart = offset;
        ::SetFilePointerEx(file, pos, nullptr, FILE_BEGIN);
    }
    TRANSMIT_FILE_BUFFERS& buffers = m_pending->buffers;
    buffers = TRANSMIT_FILE_BUFFERS{};
    buffers.Head = const_cast<void*>(head);
    buffers.HeadLength = headBytes;
    if (::TransmitFile(socket, file, file ? bytes : 0, 0, &ov, head ? &buffers : nullptr, 0)) return 0;
    int error = ::WSAGetLastError();
    if (error != WSA_IO_PENDING && error != ERROR_IO_PENDING) return error;
    for (;;) {
        DWORD wait = ::WaitForSingleObject(m_event, cancel ? kCancelPollMs : INFINITE);
        if (wait == WAIT_OBJECT_0) break;
        if (cancel && *cancel) {
            // The connection is being closed: call the transmission off (this thread started it,
            // so CancelIo reaches it on every Windows) and wait a little for it.
            ::CancelIo(reinterpret_cast<HANDLE>(socket));
            if (::WaitForSingleObject(m_event, kCancelGraceMs) == WAIT_OBJECT_0) break;
            m_pending = nullptr;  // still not ended: its record and event are given up
            m_event = nullptr;
            return WSAECONNABORTED;
        }
    }
    DWORD sent = 0, flags = 0;
    if (::WSAGetOverlappedResult(socket, &ov, &sent, FALSE, &flags)) return 0;
    return ::WSAGetLastError();
}
