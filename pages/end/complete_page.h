// The end page of the receiving PC: the figures of the apply run, and the task that starts
// the wizard on its configuration page after the restart.
#pragma once
#include <string>

#include "pages/end/end_page.h"

class CComplete : public CEndPage {
public:
    CComplete() : CEndPage(109) {}

    // Shows the number of files, the size and the time of the run; creates the resume task.
    void ShowResult(const std::wstring& elapsed);
    // Registers the task "Tessaro" from the task file of this PC's architecture.
    void CreateResumeTask();

protected:
    BOOL OnInitDialog() override;
};

// The task file for an architecture code: Tessaro_64.xml for 8, else Tessaro.xml.
const wchar_t* ResumeTaskFile(int archCode);
// The task scheduler's parameters that create the task "Tessaro" from the file.
std::wstring ResumeTaskParameters(const std::wstring& taskFilePath);
