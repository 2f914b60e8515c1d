// The end page of the sending PC: the figures of the capture, the application list and the
// file count for the receiving PC, and after a USB run the information files on the drive.
#pragma once
#include <string>

#include "controls/gdip_button.h"
#include "pages/end/end_page.h"

class CFinish : public CEndPage {
public:
    CFinish() : CEndPage(105) {}

    // Shows the number of files, the size and the time of the run; the drive ("E:") is the
    // chosen USB drive after a USB run and empty after a network run.
    void ShowResult(const std::wstring& elapsed, const std::wstring& drive);
    // Copies PCInfo.txt, Applist.ini and the rules file into the drive's store folder.
    void CopyInfoToUsb(const std::wstring& drive);

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    CGdipButton m_installButton;
};
