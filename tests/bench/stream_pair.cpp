// The smallest plain sender and receiver with the session's piece plan, the baselines of the
// stream benchmark. The sender puts out a 256-byte block, then the file in 51200-byte pieces:
// "send" reads each piece and sends it (the session's own plan without the sealing, so the
// difference is the cost of the secure channel); "send-kernel" hands the block with the first
// piece, then each further piece, to TransmitFile (the kernel's file send the plain session
// used). The receiver reads the block, then reads of up to 40960 bytes written straight to disk.
//   stream_pair send FILE PORT          serves one connection, then ends
//   stream_pair send-kernel FILE PORT   the same with TransmitFile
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

// The kernel plan: the block and the first piece in one TransmitFile call, then each further
// piece in its own; 0, or the exit status of the failure.
int SendByKernel(SOCKET s, HANDLE file, long long size, char* block) {
    TRANSMIT_FILE_BUFFERS head{block, 256, nullptr, 0};
    DWORD first = size < kPiece ? static_cast<DWORD>(size) : kPiece;
    if (!::TransmitFile(s, file, first, 0, nullptr, &head, 0)) return 5;
    for (long long pos = first; pos < size;) {
        LARGE_INTEGER at;
        at.QuadPart = pos;
        ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
        DWORD n = size - pos < kPiece ? static_cast<DWORD>(size - pos) : kPiece;
        if (!::TransmitFile(s, file, n, 0, nullptr, nullptr, 0)) return 6;
        pos += n;
    }
    return 0;
}

// Sends all of n bytes; false when the connection fails.
bool SendAll(SOCKET s, const char* data, int n) {
    while (n > 0) {
        int sent = ::send(s, data, n, 0);
        if (sent <= 0) return false;
        data += sent;
        n -= sent;
    }
    return true;
}

// The read-and-send plan: the block, then each piece read into a buffer and sent.
bool SendByPieces(SOCKET s, HANDLE file, long long size, const char* block) {
    static char piece[kPiece];
    if (!SendAll(s, block, 256)) return false;
    for (long long pos = 0; pos < size;) {
        DWORD n = size - pos < kPiece ? static_cast<DWORD>(size - pos) : kPiece;
        DWORD got = 0;
        if (!::ReadFile(file, piece, n, &got, nullptr) || got != n) return false;
        if (!SendAll(s, piece, static_cast<int>(n))) return false;
        pos += n;
    }
    return true;
}

int Send(const wchar_t* path, int port, bool kernel) {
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
    char block[256] = {};
    std::snprintf(block, sizeof(block), "HEADER?|.COPY?USMT.MIG?%lld?0", static_cast<long long>(size.QuadPart));
    if (!kernel) {
        if (!SendByPieces(s, file, size.QuadPart, block)) return 5;
    } else if (int failed = SendByKernel(s, file, size.QuadPart, block)) {
        return failed;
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
    if (argc >= 4 && (std::string(argv[1]) == "send" || std::string(argv[1]) == "send-kernel")) {
        std::wstring path(argv[2], argv[2] + std::strlen(argv[2]));
        return Send(path.c_str(), std::atoi(argv[3]), std::string(argv[1]) == "send-kernel");
    }
    if (argc >= 5 && std::string(argv[1]) == "receive") {
        std::wstring out(argv[4], argv[4] + std::strlen(argv[4]));
        return Receive(argv[2], std::atoi(argv[3]), out.c_str());
    }
    std::printf("usage: stream_pair send|send-kernel FILE PORT | receive ADDRESS PORT OUTFILE\n");
    return 1;
}
