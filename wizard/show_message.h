// The wizard's message box on top of the shared services every layer uses.
#pragma once
#include <windows.h>
#include <string>

#include "services/services.h"

// Shows the message box with the texts of section MESSAGE under the two keys; returns
// 6 (YES / OK) or 7 (NO / Cancel).
int ShowMessage(const wchar_t* headingKey, const wchar_t* bodyKey, int style,
                const std::wstring& extraText = L"");

// Message styles of the message box.
enum MessageStyle : int {
    kMsgInfo = 200,
    kMsgQuestion = 201,
    kMsgBattery = 202,
    kMsgWaiting = 203,
    kMsgAccountName = 334,
};
constexpr int kResultYes = 6;
constexpr int kResultNo = 7;
