/*
 * Finds USB drives and the one holding the transfer store. FindUsbDrives walks the logical drives
 * and keeps each fixed or removable USB drive with free space. FindStoreDrive picks the first
 * drive whose JXQ\PCInfo.txt opens, and PathOnDrive joins a root with a relative path.
 */
#include "engine/usb_drives.h"

#include <winioctl.h>

#include <cstdio>

#include "framework/handles.h"

bool IsUsbFromQuery(bool queryOk, BYTE busType, DWORD queryError, UINT driveType) {
    // A successful query decides by bus type alone. On failure, only ERROR_NOT_SUPPORTED on a
    // removable drive counts as USB, and any other error does not.
    if (queryOk) return busType == kBusTypeUsb;
    return queryError == ERROR_NOT_SUPPORTED && driveType == DRIVE_REMOVABLE;
}

bool IsUsbDrive(wchar_t letter) {
    wchar_t root[8], volume[16];
    std::swprintf(root, 8, L"%c:\\", letter);
    std::swprintf(volume, 16, L"\\\\.\\%c:", letter);
    const UINT type = ::GetDriveTypeW(root);
    if (type != DRIVE_FIXED && type != DRIVE_REMOVABLE) return false;
    fw::CHandle handle(::CreateFileW(volume, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!handle) {
        ::OutputDebugStringW(L"can not open");
        return false;
    }
    // The adapter property: a 12-byte query, the bus type byte at offset 24 of the answer.
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageAdapterProperty;
    query.QueryType = PropertyStandardQuery;
    BYTE answer[32] = {};
    DWORD returned = 0;
    const bool ok = ::DeviceIoControl(handle.get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, 12, answer, sizeof(answer),
                                      &returned, nullptr) != FALSE;
    const DWORD error = ok ? 0 : ::GetLastError();
    // The bus type counts only when the answer reached past offset 24. A shorter answer is passed
    // as a failed query with error 0, so it is not USB.
    return IsUsbFromQuery(ok && returned > 24, answer[24], error, type);
}

std::vector<std::wstring> FindUsbDrives() {
    std::vector<std::wstring> drives;
    wchar_t strings[256] = {};
    ::GetLogicalDriveStringsW(255, strings);
    for (const wchar_t* p = strings; *p; p += wcslen(p) + 1) {
        if (!IsUsbDrive(p[0])) continue;
        wchar_t root[8];
        std::swprintf(root, 8, L"%c:\\", p[0]);
        ULARGE_INTEGER available{};
        // Drives with no space available to the user are left out, as are those whose free-space
        // query fails.
        if (::GetDiskFreeSpaceExW(root, &available, nullptr, nullptr) && available.QuadPart > 0) drives.push_back(root);
    }
    return drives;
}

std::wstring FindStoreDrive(const std::vector<std::wstring>& drives, std::wstring& storeRoot) {
    for (const std::wstring& root : drives) {
        std::wstring path = PathOnDrive(root, L"JXQ\\PCInfo.txt");
        fw::CHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
        if (file) {
            // storeRoot is set only on a match; with no match it keeps its value and the result is
            // empty.
            storeRoot = root;
            return path;
        }
    }
    ::OutputDebugStringW(L"Couldn't find USB storage! - PCInfo.txt");
    return L"";
}

std::wstring PathOnDrive(const std::wstring& root, const std::wstring& relative) {
    std::wstring path = root;
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    size_t start = 0;
    while (start < relative.size() && relative[start] == L'\\') ++start;
    // Leading backslashes of the relative part are dropped, so "E:" with "\JXQ" and "E:\" with
    // "JXQ" both give "E:\JXQ".
    return path + relative.substr(start);
}
