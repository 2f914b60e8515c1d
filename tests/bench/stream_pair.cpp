// The smallest sender and receiver with the session's piece plan, the ceiling of that plan on
// this platform for the stream benchmark: the sender puts a 256-byte block and the first 51200
// bytes of the file out in one TransmitFile call, then the rest in 51200-byte TransmitFile
// calls; the receiver reads the block, then reads of up to 40960 bytes written straight to disk.
//   stream_pair send FILE PORT          serves one connection, then ends
//   stream_pair receive ADDRESS PORT OUTFILE   prints "PAIR bytes ms"
#include <winsock2.h>
#include <windows.h>
#include <mswsock.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr DWORD kPiece = 51200;
constexpr int kRead = 40960;

long long Millis() {
    LARGE_INTEGER f, c;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&c);
    return c.QuadPart * 1000 / f.QuadPart;
}

bool g_overlapped = false;  // experiment: non-blocking socket, overlapped calls waited for

BOOL Transmit(SOCKET s, HANDLE file, DWORD n, long long pos, TRANSMIT_FILE_BUFFERS* head) {
    if (!g_overlapped) return ::TransmitFile(s, file, n, 0, nullptr, head, 0);
    static HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(pos);
    ov.OffsetHigh = static_cast<DWORD>(pos >> 32);
    ov.hEvent = event;
    ::ResetEvent(event);
    if (::TransmitFile(s, file, n, 0, &ov, head, 0)) return TRUE;
    if (::WSAGetLastError() != WSA_IO_PENDING) return FALSE;
    DWORD sent, flags;
    return ::WSAGetOverlappedResult(s, &ov, &sent, TRUE, &flags);
}

int Send(const wchar_t* path, int port) {
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    LARGE_INTEGER size;
    ::GetFileSizeEx(file, &size);
    SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<u_short>(port));
    if (::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || ::listen(listener, 1) != 0) return 3;
    std::printf("LISTENING\n");
    std::fflush(stdout);
    SOCKET s = ::accept(listener, nullptr, nullptr);
    if (s == INVALID_SOCKET) return 4;
    if (g_overlapped) {
        u_long on = 1;
        ::ioctlsocket(s, FIONBIO, &on);
    }
    char block[256] = {};
    std::snprintf(block, sizeof(block), "HEADER?|.COPY?USMT.MIG?%lld?0", static_cast<long long>(size.QuadPart));
    TRANSMIT_FILE_BUFFERS head{block, sizeof(block), nullptr, 0};
    long long pos = 0;
    DWORD first = size.QuadPart < kPiece ? static_cast<DWORD>(size.QuadPart) : kPiece;
    if (!Transmit(s, file, first, 0, &head)) return 5;
    pos = first;
    while (pos < size.QuadPart) {
        LARGE_INTEGER at;
        at.QuadPart = pos;
        ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
        DWORD n = size.QuadPart - pos < kPiece ? static_cast<DWORD>(size.QuadPart - pos) : kPiece;
        if (!Transmit(s, file, n, pos, nullptr)) return 6;
        pos += n;
    }
    ::shutdown(s, SD_SEND);
    char drain[16];
    while (::recv(s, drain, sizeof(drain), 0) > 0) {
    }
    ::closesocket(s);
    ::CloseHandle(file);
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
    std::printf("PEAK %llu\n", static_cast<unsigned long long>(counters.PeakWorkingSetSize));
    return 0;
}

int Receive(const char* address, int port, const wchar_t* out) {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<u_short>(port));
    sa.sin_addr.s_addr = ::inet_addr(address);
    long long start = Millis();
    if (::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) return 3;
    HANDLE file = ::CreateFileW(out, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    static char buffer[kRead];
    int have = 0;
    while (have < 256) {
        int got = ::recv(s, buffer + have, 256 - have, 0);
        if (got <= 0) return 4;
        have += got;
    }
    long long size = std::atoll(std::string(buffer + 23, buffer + 256).c_str());  // after "HEADER?|.COPY?USMT.MIG?"
    long long received = 0;
    while (received < size) {
        int want = size - received < kRead ? static_cast<int>(size - received) : kRead;
        int got = ::recv(s, buffer, want, 0);
        if (got <= 0) break;
        DWORD written = 0;
        ::WriteFile(file, buffer, static_cast<DWORD>(got), &written, nullptr);
        received += got;
    }
    long long ms = Millis() - start;
    ::CloseHandle(file);
    ::closesocket(s);
    std::printf("PAIR %lld %lld\n", received, ms);
    return received == size ? 0 : 5;
}

}  // namespace

int main(int argc, char** argv) {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    g_overlapped = std::getenv("PAIR_OVERLAPPED") != nullptr;
    if (argc >= 4 && std::string(argv[1]) == "send") {
        std::wstring path(argv[2], argv[2] + std::strlen(argv[2]));
        return Send(path.c_str(), std::atoi(argv[3]));
    }
    if (argc >= 5 && std::string(argv[1]) == "receive") {
        std::wstring out(argv[4], argv[4] + std::strlen(argv[4]));
        return Receive(argv[2], std::atoi(argv[3]), out.c_str());
    }
    std::printf("usage: stream_pair send FILE PORT | receive ADDRESS PORT OUTFILE\n");
    return 1;
}
