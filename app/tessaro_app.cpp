#include "app/tessaro_app.h"

#include <commctrl.h>
#include <gdiplus.h>
#include <ole2.h>

#include <cstdio>

#include "app/tessaro_dlg.h"
#include "engine/pc_info.h"
#include "framework/async_socket.h"
#include "wizard/show_message.h"

namespace {

// Shows a refusal from section MESSAGE (heading only) and returns false for InitInstance.
BOOL Refuse(const wchar_t* headingKey) {
    WriteLog(std::wstring(L"start-up refused: ") + headingKey);
    ShowMessage(headingKey, L"", kMsgInfo);
    return FALSE;
}

}  // namespace

BOOL CTessaroApp::InitInstance() {
    INITCOMMONCONTROLSEX icc{8, 0xFF};
    ::InitCommonControlsEx(&icc);

    if (!fw::SocketsStartup())
        ::MessageBoxW(nullptr, L"Sockets Could Not Be Initialized", ProgramFileTitle().c_str(), MB_OK);

    // Hosting of ActiveX controls needs OLE on the user-interface thread.
    ::OleInitialize(nullptr);

    // One wizard per PC: a second start ends silently.
    m_instanceMutex = ::CreateMutexW(nullptr, TRUE, L"Tessaro");
    if (!m_instanceMutex) {
        std::printf("CreateMutex error: %lu\n", ::GetLastError());
        return FALSE;
    }
    DWORD created = ::GetLastError();
    ::ReleaseMutex(m_instanceMutex);
    if (created == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(m_instanceMutex);
        m_instanceMutex = nullptr;
        return FALSE;
    }

    Gdiplus::GdiplusStartupInput gdiplusInput;
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &gdiplusInput, nullptr);

    if (m_language.LoadLanguage(GetAppPath(L"Lang\\"), GetAppPath(L"Help\\"))) {
        ShowMessage(L"WMILANG", L"", kMsgInfo);
        return FALSE;
    }

    DetectOsVersion(m_systemInfo);
    if (QueryOsDetails(m_systemInfo) == 0) m_systemInfo.uiLanguage = ::GetUserDefaultUILanguage();
    // A failed or empty management query must not pass for a fact: a language of 0 would make
    // every receiving PC refuse, an architecture of 0 would pass its architecture test.
    FillMissingSystemFacts(m_systemInfo, ::GetUserDefaultUILanguage(), NativeArchCode());
    const wchar_t* refusal = StartupRefusalKey(m_systemInfo, false);
    if (!refusal && IsNotAdministrator()) refusal = L"PRIVILEGE";
    if (refusal) return Refuse(refusal);

    WriteOsSection(m_systemInfo);
    WriteLog(L"Tessaro started: OSVER=" + std::to_wstring(m_systemInfo.osCode) +
             L" OSSKU=" + std::to_wstring(m_systemInfo.editionCode) +
             L" OSARCI=" + std::to_wstring(m_systemInfo.archCode) +
             L" LANG=" + std::to_wstring(m_systemInfo.uiLanguage));

    {
        CTessaroDlg dlg;
        dlg.DoModal();
    }
    return FALSE;
}

int CTessaroApp::ExitInstance() {
    if (m_gdiplusToken) Gdiplus::GdiplusShutdown(m_gdiplusToken);
    m_gdiplusToken = 0;
    ::OleUninitialize();
    return fw::CWinApp::ExitInstance();
}

const SystemInfo& ThisPcInfo() {
    static const SystemInfo none;
    auto* app = dynamic_cast<CTessaroApp*>(fw::CWinApp::Current());
    return app ? app->m_systemInfo : none;
}
