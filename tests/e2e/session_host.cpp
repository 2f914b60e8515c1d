// Runs one side of a network session without the wizard's pages, for the two-PC session
// tests and the stream benchmark: a hidden window stands in for the main window, takes the
// controller's page commands and prints every step on stdout.
//
//   session_host send FOLDER             capture FOLDER (rules written here) and serve it
//   session_host receive ADDRESS KEY [yes|no] [quick]  connect with the transfer KEY the sending
//                                         host showed, answer the RESUME question with yes or no;
//                                         quick: no store fingerprint (benchmark)
//
// Lines printed: "KEY 482 915" (the sending host's transfer key, as its page would show it; again
// whenever a new one is made), "STEP n result t=ms", "PAGE n", "END reason sub", "STORE size hash" (the store
// when it has arrived on the receiving PC, or when it went out from the sending PC), "PEAK bytes"
// (the peak working set at that moment).
#include <winsock2.h>
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "engine/pc_info.h"
#include "engine/rules_file.h"
#include "engine/system_info.h"
#include "framework/async_socket.h"
#include "framework/handles.h"
#include "framework/wnd.h"
#include "net/client_control.h"
#include "net/secure_channel.h"
#include "net/server_control.h"
#include "services/services.h"
#include "wizard/wizard_codes.h"

namespace {

void Say(const std::wstring& text) {
    std::fputws((text + L"\n").c_str(), stdout);
    std::fflush(stdout);
}

// FNV-1a over the file, streamed.
std::wstring StoreFingerprint() {
    HANDLE h = ::CreateFileW(GetAppPath(L"USMT\\USMT.MIG").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return L"STORE none";
    static unsigned char buffer[1 << 20];
    uint64_t hash = 1469598103934665603ULL, size = 0;
    DWORD got = 0;
    while (::ReadFile(h, buffer, sizeof(buffer), &got, nullptr) && got) {
        for (DWORD i = 0; i < got; ++i) hash = (hash ^ buffer[i]) * 1099511628211ULL;
        size += got;
    }
    ::CloseHandle(h);
    wchar_t text[80];
    swprintf(text, 80, L"STORE %llu %016llx", static_cast<unsigned long long>(size), static_cast<unsigned long long>(hash));
    return text;
}

// Milliseconds since the host started.
long long Millis() {
    static LARGE_INTEGER frequency{}, start{};
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    if (!frequency.QuadPart) {
        ::QueryPerformanceFrequency(&frequency);
        start = now;
    }
    return (now.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart;
}

std::wstring PeakWorkingSet() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
    return L"PEAK " + std::to_wstring(counters.PeakWorkingSetSize);
}

SystemInfo DetectThisPc() {
    SystemInfo info;
    DetectOsVersion(info);
    fw::CComInit com(COINIT_APARTMENTTHREADED);
    QueryOsDetails(info);
    if (info.archCode == 0) {
        BOOL wow = FALSE;
        SYSTEM_INFO si{};
        ::GetNativeSystemInfo(&si);
        info.archCode = si.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ? kArch64 : kArch32;
        (void)wow;
    }
    info.uiLanguage = ::GetUserDefaultUILanguage();
    return info;
}

class CHostWindow : public fw::CWnd {
public:
    bool sending = false;
    bool quick = false;  // no fingerprint of the store (benchmark)
    CServerControl server;
    CClientControl client;
    int exitCode = 1;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        switch (msg) {
        case WM_PROGRESSSTEP:
            Say(L"STEP " + std::to_wstring(wp) + L" " + std::to_wstring(lp) + L" t=" + std::to_wstring(Millis()));
            if (wp == kStepLoad) {  // the whole store is in (or went out)
                Say(PeakWorkingSet());
                if (!quick) Say(StoreFingerprint());
            }
            // The rules file has arrived: the user confirms the account mapping.
            if (!sending && wp == kStepAccount) PostMessage(WM_CHANGEPAGE, kCmdSendMapping, 1);
            return 0;
        case WM_CHANGEPAGE:
            Say(L"PAGE " + std::to_wstring(wp));
            if (wp == kCmdSendMapping && lp == 1) client.SendCmdBlock(kCmdSendMapping);
            else if (wp == kCmdSendingFinished) SetTimer(1, 1500);  // let the receiving PC see the end first
            return 0;
        case WM_KEYREFUSED:
            Say(L"KEY REFUSED");
            exitCode = 9;
            ::PostQuitMessage(9);
            return 0;
        case WM_TIMER:
            KillTimer(wp);
            exitCode = 0;
            ::PostQuitMessage(0);
            return 0;
        case WM_ENDMIGRATION:
            Say(L"END " + std::to_wstring(wp) + L" " + std::to_wstring(sending ? lp : (lp > 1000 ? 1 : lp)));
            if (wp == kEndSocketClosed && lp == 15) return 0;  // before the session: ignored
            if (sending && wp == kEndSocketClosed && lp == 11) {
                Say(L"WAITING");  // back to waiting for a receiving PC
                return 0;
            }
            exitCode = static_cast<int>(wp);
            ::PostQuitMessage(static_cast<int>(wp));
            return 0;
        default: break;
        }
        return fw::CWnd::WindowProc(msg, wp, lp);
    }
};

bool WriteRules(const std::wstring& folder, int archCode) {
    const std::wstring rules = GetAppPath(archCode == kArch32 ? L"x86\\MigCustom.xml" : L"x64\\MigCustom.xml");
    ::CopyFileW(GetAppPath(L"MigCustom.xml").c_str(), rules.c_str(), FALSE);
    fw::CComInit com(COINIT_APARTMENTTHREADED);
    fw::CComPtr<IXMLDOMDocument> doc;
    if (FAILED(CreateRulesDocument(&doc))) return false;
    LoadRules(rules, doc.get());
    if (!AddPatternRule(kRuleFolder, folder, doc.get())) return false;
    return SaveRules(rules, doc.get()) == 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        Say(L"usage: session_host send FOLDER | receive ADDRESS KEY [yes|no] [quick]");
        return 2;
    }
    if (!fw::SocketsStartup()) return 3;
    std::wstring mode = argv[1];
    Millis();
    SystemInfo info = DetectThisPc();
    ::SetCurrentDirectoryW(GetAppDir().c_str());

    CHostWindow host;
    RECT none{0, 0, 0, 0};
    if (!host.CreateEx(0, L"session host", WS_OVERLAPPED, none, nullptr, 0)) return 4;
    if (mode == L"send") {
        host.sending = true;
        WriteOsSection(info);
        if (!WriteRules(argv[2], info.archCode)) {
            Say(L"rules file could not be written");
            return 5;
        }
        host.server.Create(host.m_hWnd);
        host.server.systemInfo = info;
        if (host.server.StartListen() != 0) {
            Say(L"LISTEN FAILED");
            return 6;
        }
        CServerControl* server = &host.server;
        server->onKeyChanged = [server] {
            std::wstring digits(server->TransferKey().begin(), server->TransferKey().end());
            Say(L"KEY " + sc::GroupTransferKey(digits));
        };
        server->NewTransferKey();
        Say(L"LISTENING");
    } else {
        host.client.Create(host.m_hWnd);
        host.client.systemInfo = info;
        std::string key;
        if (argc < 4 || !sc::ParseTransferKey(argv[3], key)) {
            Say(L"NO KEY");
            return 8;
        }
        bool yes = argc > 4 && std::wstring(argv[4]) == L"yes";
        host.quick = argc > 5 && std::wstring(argv[5]) == L"quick";
        host.client.askResume = [yes] {
            Say(L"RESUME?");
            return yes ? 6 : 7;
        };
        host.client.keyNotify = host.m_hWnd;
        if (host.client.Initialize(argv[2], key, false) != 0) {
            Say(L"CONNECT FAILED");
            return 7;
        }
        Say(L"CONNECTING");
    }
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    Say(L"EXIT " + std::to_wstring(host.exitCode));
    return host.exitCode == kEndFinished || host.exitCode == kEndPeerEnded ? 0 : host.exitCode;
}
