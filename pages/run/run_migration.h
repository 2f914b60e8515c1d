// The progress page of a USB run, on either PC: the sending PC runs scanstate into the folder
// JXQ of the chosen drive, the receiving PC finds the drive that holds a store and runs
// loadstate from it. The tool runs on a worker thread; the percentage is read every 5 s.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "controls/picture_ex.h"
#include "engine/usmt_driver.h"
#include "wizard/wizard_page.h"

// A run's elapsed seconds as two-digit hours, minutes and seconds; the hours are those within
// a day (0-23), as a time span's "%H:%M:%S" shows them.
std::wstring FormatElapsedText(int64_t seconds);

// The files a capture's end page puts beside the store in a store folder ("E:\JXQ"):
// PCInfo.txt, Applist.ini and migCustom.xml; removed before a capture starts.
extern const wchar_t* const kStoreInfoFiles[3];
void RemoveStoreInfoFiles(const std::wstring& storeFolder);
// True when root ("E:" or "E:\") is one of the USB drives with free space attached now.
bool IsListedUsbDrive(const std::wstring& root);

class CRunMigration : public CWizardPage {
public:
    CRunMigration() : CWizardPage(106) {}
    ~CRunMigration() override;

    // Starts the capture (sending PC, root = the chosen drive such as "E:") or the apply
    // (receiving PC, with the mapping arguments); 0 when the run has started, 1 when the
    // sending PC's drive is not (or no longer) an attached USB drive with free space, or the
    // receiving PC found no store on any USB drive.
    int StartRun(const std::wstring& root, const std::wstring& mappingArgs = L"");
    // Stops the animation and the timer; the elapsed time as text (kept in elapsedText).
    std::wstring FinishRun();
    void HideAnimation();

    // Refills usbDriveList; the path of JXQ\PCInfo.txt on the first drive that has it.
    void FindUsbDrives();
    std::wstring FindStoreDrive();

    int role = 0;
    std::wstring storeRoot;
    std::wstring elapsedText;
    std::vector<std::wstring> usbDriveList;

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void StartWorker(int timerId);
    void OnUsmtDone();
    void OnTimer(UINT_PTR id);
    void OnDestroy();

    UsmtDriver m_driver;
    HANDLE m_worker = nullptr;
    int64_t m_startTime = 0;
    std::wstring m_percentText;
    CPictureEx m_animation;
};
