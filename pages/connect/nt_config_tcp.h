// The receiving PC's page that finds the sending PC: it searches the subnet, connects to the
// first PC that answers, and otherwise lets the user type the sending PC's address.
#pragma once
#include <string>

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

class CNTConfigTCP : public CConnectionPage {
public:
    CNTConfigTCP() : CConnectionPage(113) {}

    // Finds the local interface and starts a search: 0, or 1 when there is no usable interface.
    int Initialize(CClientControl* control);
    // Connects to the typed address with the waiting box: 0 when under way, 1 otherwise.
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

    CClientControl* m_clientControl = nullptr;
    HANDLE m_searchThread = nullptr;
    WPARAM m_searchNumber = 0;  // counts the searches started; the current one is the last
    CYBitmapBtn m_cancelButton;
    CYBitmapBtn m_retryButton;
};
