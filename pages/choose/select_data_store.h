// The USB drive page of the sending PC: the USB drives attached to this PC as up to six large
// buttons with their names and free space (or how much is missing); drives that are too small
// cannot be chosen. Next hands the chosen drive's letter to the USB run.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/y_bitmap_btn.h"
#include "wizard/wizard_page.h"

constexpr int kDriveButtonCount = 6;

// The drive letter at the end of a display name: the text after its last "(" (the whole
// text when there is none), without ")" at either end. "Stick (E:)" gives "E:".
std::wstring DrivePathFromDisplayName(const std::wstring& displayName);
// The size line of a drive: its free space and sizeText1 when the data fits, else the
// missing amount and sizeText2.
std::wstring DriveSizeLine(uint64_t freeBytes, uint64_t requiredBytes, const std::wstring& sizeText1,
                           const std::wstring& sizeText2);
// The path the run writes to for a drive root: its letter and colon ("E:\" gives "E:"),
// whatever name the shell shows for the drive.
std::wstring DriveLetterPath(const std::wstring& root);
// The button that stays chosen after the drive list was rebuilt: the position of the chosen
// root when it is still listed and may be chosen (usable), else -1 (no choice, Next off).
int DriveChoiceAfterRefresh(const std::wstring& chosenRoot, const std::vector<std::wstring>& roots,
                            const std::vector<bool>& usable);
// The name the shell shows for a drive root ("E:\"), passed through the ANSI code page (code
// page 1256 back for an Arabic interface) so that characters it cannot hold disappear.
std::wstring DriveDisplayName(const std::wstring& root, LANGID langId);

class CSelectDataStore : public CWizardPage {
public:
    CSelectDataStore() : CWizardPage(149) {}

    // Lists the USB drives again. keepChoice: a chosen drive that is still listed and may be
    // chosen stays chosen (a volume came or went); otherwise nothing is chosen and Next is off.
    void RefreshDrives(bool keepChoice = false);
    // The chosen drive's letter, such as "E:"; empty while no drive is chosen.
    std::wstring GetSelectedDrivePath();

    uint64_t requiredSize = 0;  // bytes of the data to carry
    std::vector<std::wstring> driveNames;
    std::vector<std::wstring> driveSizeTexts;
    std::vector<std::wstring> driveRoots;  // "E:\" of each listed drive
    std::vector<bool> driveUsable;         // room enough for the data
    int driveCount = 0;
    int selectedDrive = -1;  // -1: none chosen
    std::wstring selectedPath;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    int EnumerateDrives();
    void OnDriveClicked(int index);
    void ShowDriveButtons();

    std::array<CYBitmapBtn, kDriveButtonCount> m_buttons;
    HFONT m_textFont = nullptr;
    HFONT m_headingFont = nullptr;
    int m_noDriveImage = -1;
};
