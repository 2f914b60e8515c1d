// The data selection page of the sending PC: accounts, categories and the folder tree.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "services/selection_types.h"

#include "app/wizard_page.h"

class CSelectData : public CWizardPage {
public:
    CSelectData() : CWizardPage(104) {}

    // Leaves the page as it is; 1 when the page moved the wizard on by itself.
    int PreparePage() { return 0; }
    // Keeps the choices for the information file and the rules file.
    void StoreChoices() {}

    AccountList accounts;
    DriveList drives;
    std::vector<std::wstring> selectedFolders;
    std::vector<std::wstring> selectedFiles;
    int64_t totalBytes = 314572800;  // until the first count
    int transport = 0;

protected:
    BOOL OnInitDialog() override { return ShowPlaceholder(L"SELECTDATA", L"TITLE"); }
};
