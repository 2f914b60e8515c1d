#include "pages/end/complete_page.h"

#include "engine/pc_info.h"
#include "engine/usmt_driver.h"
#include "services/language.h"
#include "services/services.h"
#include "wizard/system_commands.h"
#include "wizard/wizard_codes.h"

namespace {
constexpr int kLine1 = 1160, kLine2 = 1149;
}  // namespace

const wchar_t* ResumeTaskFile(int archCode) { return archCode == kArch64 ? L"Tessaro_64.xml" : L"Tessaro.xml"; }

std::wstring ResumeTaskParameters(const std::wstring& taskFilePath) {
    return L" /create /XML \"" + taskFilePath + L"\" /tn \"Tessaro\"";
}

BOOL CComplete::OnInitDialog() {
    SetUpLayout({L"COMPLETE", 1063, 1154, 1157, 1158, 1159, L"RECEIVEPC", 40, 113, 50,
                 {1143, 1144, 1145}, {1150, 1151, 1152}, {1146, 1147, 1148}, {30, 30, 30}, 211});
    Place(kLine1, 236, 269, 535, 30);
    SetText(kLine1, LangText(L"FINISH", L"DESC4"), m_normalFont);
    SetStaticColor(kLine1, 0x1E1E1E);
    Place(kLine2, 236, 299, 535, 30);
    SetText(kLine2, LangText(L"COMPLETE", L"DESC1"), m_normalFont);
    SetStaticColor(kLine2, 0x4E08A5);
    return TRUE;
}

void CComplete::ShowResult(const std::wstring& elapsed) {
    CreateResumeTask();
    if (ReadLoadResult() == 1) {
        ShowFailure(kLine2, L"LOADFAIL");
        ::ShowWindow(GetDlgItem(kLine1), SW_HIDE);
    }
    int64_t totalMB = 0;
    ReadLoadTotalMB(totalMB);
    ShowFigures(ReadFileCount(), totalMB, elapsed);
}

void CComplete::CreateResumeTask() {
    const std::wstring parameters = ResumeTaskParameters(GetAppPath(ResumeTaskFile(ThisPc().archCode)));
    WriteLog(L"resume task: schtasks.exe" + parameters);
    RunHidden(L"schtasks.exe", parameters);
}
