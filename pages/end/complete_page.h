// The end page of the receiving PC: the figures of the apply run, and the task that starts
// the wizard on its configuration page after the restart.
#pragma once
#include <string>

#include "pages/end/end_page.h"

class CComplete : public CEndPage {
public:
    CComplete() : CEndPage(109) {}

    // Shows the number of files, the size and the time of the run. A good apply creates the
    // resume task; a failed one says so in the headings and creates none. peerGone: the
    // sending PC closed the connection while the apply ran (it ran to its end).
    void ShowResult(const std::wstring& elapsed, bool peerGone = false);
    // True after an apply that failed: no restart question, no resume task.
    bool LoadFailed() const { return m_failed != 0; }
    // Writes this PC's task definition (the task file of its architecture with this
    // program's own path) and registers the task "Tessaro" from it.
    void CreateResumeTask();

protected:
    BOOL OnInitDialog() override;
};

// The task file for an architecture code: Tessaro_64.xml for 8, else Tessaro.xml.
const wchar_t* ResumeTaskFile(int archCode);
// The task scheduler's parameters that create the task "Tessaro" from the file.
std::wstring ResumeTaskParameters(const std::wstring& taskFilePath);
// The shipped task definition with the program to start replaced by programPath (quoted, as
// XML text): the task starts this copy of the program wherever it was installed or unpacked.
// Empty when the definition has no Command element.
std::wstring ResumeTaskDocument(const std::wstring& definition, const std::wstring& programPath);
// The name of the written definition in the program folder.
constexpr wchar_t kResumeTaskWritten[] = L"ResumeTask.xml";
