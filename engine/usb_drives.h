// The one answer to "is this drive a USB drive", and the search for the USB drive that holds
// a migration store, shared by the USB drive page, the USB run page, the account mapping page
// and the folder tree.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

constexpr BYTE kBusTypeUsb = 7;

// The decision from what the storage adapter query said. queryOk: the query answered, with
// busType. When the system does not support the query at all (error 50, as Wine answers for
// every volume), a removable drive counts as USB: a stick is the only removable drive that
// such a system mounts.
bool IsUsbFromQuery(bool queryOk, BYTE busType, DWORD queryError, UINT driveType);

// Asks the volume of the drive letter for its storage adapter's bus. False when the volume
// cannot be opened ("can not open" on the debugger output) or is on another bus.
bool IsUsbDrive(wchar_t letter);

// Roots ("E:\") of the fixed and removable USB drives with free space, in drive-letter order.
std::vector<std::wstring> FindUsbDrives();

// The path of "JXQ\PCInfo.txt" on the first of the drives that has it, or empty; storeRoot
// becomes that drive's root.
std::wstring FindStoreDrive(const std::vector<std::wstring>& drives, std::wstring& storeRoot);

// A drive root ("E:", "E:\") followed by a path below it, with one backslash between.
std::wstring PathOnDrive(const std::wstring& root, const std::wstring& relative);
