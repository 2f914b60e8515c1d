// The account mapping page of the receiving PC: for each account of the sending PC (at most
// five rows), a list of this PC's accounts, EXCLUDE and CREATE; the choices become the
// apply tool's user-mapping arguments. With a USB drive, entering the page first finds the
// drive that holds the store and takes the sending PC's files from it.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <string>
#include <vector>

#include "engine/local_accounts.h"
#include "wizard/wizard_page.h"

class CAccountMapping : public CWizardPage {
public:
    CAccountMapping() : CWizardPage(146) {}
    ~CAccountMapping() override;

    // Prepares the page; 1 when it refuses to be shown (the page says why).
    int CheckAndLoad();
    // Fills the rows from PCInfo.txt and the lists from this PC's accounts.
    void LoadAccounts();
    // The apply tool's account arguments for the choices made.
    std::wstring BuildMappingArgs();
    // False (after a message) when a chosen row carries a name that cannot be handed to the
    // apply tool; the wizard then stays on the page.
    bool CheckMappingNames();
    // Copies PCInfo.txt, Applist.ini and the rules file from the store folder of the drive.
    void CopyStoreInfo();

    int transport = 0;
    std::vector<st_account> sourceAccounts;
    std::vector<st_account> localAccounts;
    std::vector<std::wstring> usbDriveList;
    std::wstring storeRoot;  // root of the USB drive that holds the store, such as "E:\"

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    void OnSelectionChange(int row);
    void CreateAccount(int row);
    int ItemCount(int row) const;
    int Selected(int row) const;
    void Select(int row, int index) const;
    void InsertItem(int row, int index, const std::wstring& text) const;
    std::vector<int> SelectedIndexes() const;

    std::array<HWND, 5> m_lists{};
    std::array<int, 5> m_boxImages{};
    std::array<int, 5> m_lineImages{};
    HIMAGELIST m_imageList = nullptr;
    bool m_filling = false;
};
