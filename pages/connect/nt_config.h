// The sending PC's page that waits for the receiving PC on the network: it checks the free
// disk space, finds and shows this PC's address and makes the session controller listen.
#pragma once
#include <cstdint>
#include <string>

#include "controls/gdip_button.h"
#include "controls/y_bitmap_btn.h"
#include "pages/connect/connection_page.h"

class CServerControl;

class CNTConfig : public CConnectionPage {
public:
    CNTConfig() : CConnectionPage(114) {}

    // Shows every control of the page (5) or hides them (0); other modes do nothing.
    void ShowControls(int mode);
    // Checks the disk, finds the own address and starts listening: 0 when the page waits,
    // 1 on failure (the wizard stays on the data page). A second call only checks the disk.
    int Initialize(CServerControl* control);
    // The transfer key as the page shows it now (the static control's text).
    std::wstring ShownKey() const;
    // Hides the waiting bar (the run has ended).
    void HideStatusPicture() { Show(kAnimationId, false); }

    // The four numbers of an address ("192.168.10.5" -> 192, 168, 10, 5); fewer parts leave
    // the rest empty.
    static void SplitAddress(const std::wstring& address, std::wstring parts[4]);
    // Whether the free bytes suffice for the selected bytes: one and a half times as much.
    static bool EnoughDiskSpace(uint64_t selectedBytes, float freeBytes);

    uint64_t dataSize = 0;  // bytes of the data chosen on the data selection page
    int initialised = 0;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    static constexpr int kAnimationId = 1238;
    int Refuse();
    void ShowAddress(const std::wstring& address);
    std::wstring ShownAddress() const;
    void OnRevealAddress();
    void OnAddressList();
    // Shows the server control's transfer key, grouped ("482 915").
    void ShowKey();

    CServerControl* m_serverControl = nullptr;
    CYBitmapBtn m_reveal;
    CGdipButton m_addressList;
};
