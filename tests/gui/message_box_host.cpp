// A small test program that shows one message box of the wizard on its own, so that GUI
// scenarios can reach the styles the wizard only shows deep inside a run.
//   message_box_host.exe <style> <result file> [heading] [body] [extra] [language id]
// It reads its texts from Lang\ beside itself and writes the box's answer to the result file
// as [BOX] RESULT, CHECK and NAME; its exit code is the result too.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "services/language.h"
#include "wizard/message_dlg.h"
#include "wizard/show_message.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv || argc < 3) return 2;
    auto arg = [&](int i) { return i < argc ? std::wstring(argv[i]) : std::wstring(); };
    const int style = _wtoi(argv[1]);
    const std::wstring resultFile = argv[2];
    const LANGID langId = static_cast<LANGID>(_wtoi(arg(6).c_str()));
    if (langId) Language().LoadLanguageFor(langId, GetAppPath(L"Lang\\"), GetAppPath(L"Help\\"));
    else Language().LoadLanguage(GetAppPath(L"Lang\\"), GetAppPath(L"Help\\"));

    CMessageDlg dlg(arg(3), arg(4), style, arg(5));
    const int result = static_cast<int>(dlg.DoModal(nullptr));
    ::WritePrivateProfileStringW(L"BOX", L"RESULT", std::to_wstring(result).c_str(), resultFile.c_str());
    ::WritePrivateProfileStringW(L"BOX", L"CHECK", std::to_wstring(dlg.checkState).c_str(), resultFile.c_str());
    // Quoted, so that spaces at either end survive the profile functions.
    ::WritePrivateProfileStringW(L"BOX", L"NAME", (L"\"" + dlg.accountName + L"\"").c_str(), resultFile.c_str());
    ::LocalFree(argv);
    return result;
}
