// The configuration page shown after the restart that ends a migration: the state of the
// network connection, links to system settings, the application list of the old PC, the
// support website and, when installed, the maker's recovery tool. Showing it deletes the
// task that started the wizard after the restart.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "controls/y_bitmap_btn.h"
#include "wizard/wizard_page.h"

// Settings of the page.
namespace config_settings {
// The public host whose name lookup tells the internet from a local network.
constexpr wchar_t kInternetCheckHost[] = L"www.example.com";
// The support website: Korean and every other interface language.
constexpr wchar_t kSupportUrlKorean[] = L"https://www.velkor.co.kr/support";
constexpr wchar_t kSupportUrl[] = L"https://www.velkor.com/support";
// The recovery tool's program file below the program files folder, one per product version,
// newest first.
constexpr const wchar_t* kRecoveryToolCandidates[] = {
    L"Velkor\\Velkor Recovery 6\\VRecovery.exe", L"Velkor\\Velkor Recovery 5\\VRecovery.exe",
    L"Velkor\\Velkor Recovery 4\\VRecovery.exe", L"Velkor\\Velkor Recovery 3\\VRecovery.exe",
    L"Velkor\\Velkor Recovery 2\\VRecovery.exe", L"Velkor\\Velkor Recovery\\VRecovery.exe",
};
}  // namespace config_settings

// Network status codes: 101 internet reachable, 102 network without internet, 103 no network.
int NetworkStatusFrom(bool networkAlive, bool hostResolves);
// The language key of section CONFIGURATION for a status: DESC8, DESC81 or DESC82.
const wchar_t* NetworkStatusKey(int status);
// The support address for the language id text ("1042" is Korean).
const wchar_t* SupportUrlFor(const std::wstring& langIdText);
// The first candidate below the folder that exists as a file, or empty.
std::wstring FindFirstExisting(const std::wstring& folder, const std::vector<std::wstring>& candidates);

class CConfiguration : public CWizardPage {
public:
    CConfiguration() : CWizardPage(108) {}
    ~CConfiguration() override;

    void RefreshNetworkStatus();
    void DeleteResumeTask();
    // Looks for the recovery tool; its path is kept in recoveryToolPath.
    bool FindRecoveryTool();

    std::wstring recoveryToolPath;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void OnLink(int id);

    std::array<CYBitmapBtn, 5> m_links;
    HFONT m_statusFont = nullptr;
};
