// The receiving PC's page that finds the sending PC: it searches the subnet, connects to the
// first PC that answers, and otherwise lets the user type the sending PC's address.
#pragma once
#include <string>
#include <vector>

#include "controls/y_bitmap_btn.h"
#include "net/local_ip_scan.h"
#include "pages/connect/connection_page.h"

class CClientControl;

// What the four address boxes hold: 0 with the joined address, else the message key to show
// ("KEY" for an empty box, "IPINVALID" for a box that is not a number from 0 to 255).
struct TypedAddress {
    const wchar_t* refusal = nullptr;
    std::wstring address;
};
TypedAddress CheckTypedAddress(const std::wstring boxes[4]);

// The PCs to try with one key, in order: the PCs the search found when the address is the
// first of them (a key another PC refuses goes on to the next one found), else the address alone.
std::vector<std::wstring> AddressesToTry(const std::wstring& address, const std::vector<std::wstring>& found);

class CNTConfigTCP : public CConnectionPage {
public:
    CNTConfigTCP() : CConnectionPage(113) {}

    // Finds the local interface and starts a search: 0, or 1 when there is no usable interface.
    int Initialize(CClientControl* control);
    // Connects to the typed address with the waiting box and the typed key: 0 when under way,
    // 1 otherwise (an empty or malformed key, or a key no PC accepted, keeps the page with a
    // message and the key box focused).
    int ConnectTyped();

    LocalIPScan scanner;
    int cancelled = 0;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    static constexpr int kAnimationId = 1243;
    void StartSearch();
    // Ends the running search, if any: sets the stop flag and waits for its thread (one probe
    // wait at most), so a later search never shares the scanner with it.
    void StopSearch();
    void OnSearchDone();
    void ShowManualEntry();
    void OnCancel();
    void OnRetry();
    // The typed key's six digits; false (with the message shown and the key box focused) when
    // the box does not hold a key.
    bool TypedKey(std::string& digits);
    void RefuseKey(const wchar_t* heading, const wchar_t* body);
    // Connects without the waiting box to the found PC at index m_tryIndex and the ones after
    // it until one connection starts; false when none did.
    bool ConnectFound();
    void OnKeyRefused();

    CClientControl* m_clientControl = nullptr;
    HANDLE m_searchThread = nullptr;
    WPARAM m_searchNumber = 0;  // counts the searches started; the current one is the last
    CYBitmapBtn m_cancelButton;
    CYBitmapBtn m_retryButton;
    std::vector<std::wstring> m_found;  // the PCs the last search found, in order
    size_t m_tryIndex = 0;              // the found PC being tried without the waiting box
    std::string m_foundKey;             // the key those tries use
    bool m_tryingFound = false;
};
