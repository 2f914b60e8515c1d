// The sending PC's network adapters with their IPv4 addresses and connection types: the
// address its waiting page shows, and the small dialog in which the user picks another.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "controls/y_bitmap_btn.h"
#include "framework/dialog.h"
#include "framework/handles.h"

struct st_IPInfo {
    std::wstring address;      // dotted IPv4 address
    std::wstring type;         // "Wired" or "Wireless"
    std::wstring name;         // the system's adapter identifier
    std::wstring description;  // the adapter's description
};

// The connection type of an adapter: Ethernet is "Wired", except on Windows XP when the
// adapter's network connection key has a media subtype and its description names a wireless
// adapter; every other adapter type is "Wireless".
std::wstring ConnectionTypeFor(UINT adapterType, bool windowsXp, bool hasMediaSubType,
                               const std::wstring& description);
// Whether the adapter's network connection key (under the local machine's network class key)
// has a "MediaSubType" value that can be read into 32 bytes; its content is not looked at.
bool HasMediaSubType(const std::wstring& adapterName);
// Whether a description names a wireless adapter: "wireless" or "wifi" anywhere, or "802"
// from the fourth character on (letter case ignored).
bool DescribesWirelessAdapter(const std::wstring& description);
// The address of the first wired adapter, else of the first adapter; empty when the list is empty.
std::wstring ChooseOwnAddress(const std::vector<st_IPInfo>& adapters);

class CIPList : public fw::CDialog {
public:
    // osCode of this PC (1 is Windows XP, where the wireless test applies).
    explicit CIPList(int osCode = 0);

    std::vector<st_IPInfo> adapters;
    std::wstring chosenAddress;  // set by the caller; replaced by the selected row's address

    // Reads the adapter list afresh: adapters with an IPv4 address other than 0.0.0.0.
    void ReadAdapters();
    // 0 with the first wired adapter's address (or the first adapter's) in chosenAddress,
    // 1 when no adapter has an address.
    int FindOwnAddress();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void TakeSelection();
    void Paint();

    int m_osCode;
    fw::CGdiObject<HFONT> m_titleFont;
    fw::CGdiObject<HFONT> m_textFont;
    CYBitmapBtn m_ok;
    CYBitmapBtn m_cancel;
};
