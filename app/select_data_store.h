// The USB drive page of the sending PC.
#pragma once
#include <cstdint>
#include <string>

#include "app/wizard_page.h"

class CSelectDataStore : public CWizardPage {
public:
    CSelectDataStore() : CWizardPage(149) {}

    // Lists the USB drives again.
    void RefreshDrives() {}
    // The chosen drive's root, such as "E:\\"; empty when none is chosen.
    std::wstring GetSelectedDrivePath() const { return selectedDrive; }

    int64_t selectedBytes = 0;
    std::wstring selectedDrive;

protected:
    BOOL OnInitDialog() override { return ShowPlaceholder(L"SELECTDATASTORE", L"TITLE"); }
};
