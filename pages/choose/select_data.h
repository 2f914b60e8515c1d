// The data selection page of the sending PC (page 2): the local accounts, seven data
// categories per account with their sizes, and an advanced mode with a check-box tree of the
// local drives. It keeps the lists of selected folders and files (the rules file is written
// from them) and the accounts and drives of the PC information file, and a background worker
// keeps the number of folders and files and the total size of the selection up to date.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/y_bitmap_btn.h"
#include "pages/choose/accounts.h"
#include "pages/choose/local_tree.h"
#include "pages/choose/selection_count.h"
#include "pages/choose/selection_lists.h"
#include "services/selection_types.h"
#include "wizard/wizard_page.h"

class CSelectData : public CWizardPage, public CSelectionCount {
public:
    CSelectData() : CWizardPage(104) {}
    ~CSelectData() override;

    // Called each time the page is entered: 1 when the page has moved the wizard on by itself
    // (an earlier store is kept), else 0.
    int PreparePage();
    // Writes the accounts and drives into the PC information file.
    void StoreChoices();

    // Where the accounts come from (the system unless a test says otherwise); read once,
    // about a second after the page is created.
    AccountSource accountSource = QueryLocalAccounts;

    std::wstring profileName;
    int advancedMode = 0;
    int pageInitialized = 0;
    int osMajor = 0;
    int transport = 0;
    // Set when the user kept the store of an earlier run instead of choosing data again: the
    // rules file and the PC information written with that store belong to it and stay.
    bool keptEarlierStore = false;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    void OnCountStarting() override;
    void OnPassesStarting() override;
    void OnCountFinished(uint32_t generation) override;
    void OnFolderMeasured(const std::wstring& folder, int64_t bytes) override;

private:
    void OnTimer(UINT_PTR id);
    void EnumerateAccounts();
    void EnterPage();
    void ShowCounters();
    void DiscoverAllCategories();
    void CheckCategoriesInTree();
    void OnAccountButton(int index);
    void OnAdvanced();
    void OnCategoryCheck(int position);
    void OnTreeCheckChanged(HTREEITEM item, int state);
    void ShowCategoryControls(bool show);
    void ShowAccountCategories(int index);
    int CategoryOfPosition(int position) const;
    int PressedAccount() const;
    bool StopCount();  // BeginListChange, handling sent messages while it waits
    void RestartCount(bool recount);  // EndListChange; Back and Next off when a count follows
    void CollectTreeFacts(HTREEITEM item, TreeFacts& facts);
    void OnCountDone(uint32_t generation);
    void OnSizesKnown();
    bool SizeKnown(size_t account, int category) const;
    void PaintExtras(HDC dc);
    void OnDestroy();

    CLocalTree m_tree;
    std::array<CYBitmapBtn, 4> m_accountButtons;
    CYBitmapBtn m_advanced;
    HANDLE m_worker = nullptr;
    std::vector<std::array<bool, kCategoryCount>> m_sizeKnown;  // per account: size measured
    int m_osCode = 0;
    bool m_advancedWide = false;
    HFONT m_fontHeading = nullptr;     // 16/700
    HFONT m_fontText = nullptr;        // 12/400
    HFONT m_fontTitle = nullptr;       // 16/400
    HFONT m_fontLabel = nullptr;       // 15/700
    HFONT m_fontSize = nullptr;        // 24/700
    HFONT m_fontSmall = nullptr;       // 8/400
};
