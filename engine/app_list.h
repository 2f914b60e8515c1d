// The list of installed applications the sending PC hands to the receiving PC: display names
// from the system's uninstall key, without updates, language packs and input-method parts,
// written to Applist.ini as UTF-16LE text with a byte-order mark.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "services/services.h"

// Entries whose "about" address begins with the system vendor's support site are updates.
constexpr wchar_t kVendorSupportUrlPrefix[] = L"http://support.microsoft.com";
constexpr wchar_t kUninstallKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\UnInstall";

// A text value of an open key (at most 259 characters); empty when it is missing, not text or
// longer. An empty read is repeated, ten reads in all.
std::wstring ReadRegText(HKEY key, const wchar_t* valueName);

// True when an entry is left out of the list: the upper-cased name contains HOTFIX, MUI or
// IME, or the about address begins with the support-site prefix.
bool IsExcludedApp(const std::wstring& displayName, const std::wstring& urlInfoAbout,
                   const wchar_t* supportUrlPrefix = kVendorSupportUrlPrefix);

// The list text ("name\r\n" per application) of the local machine's uninstall key; on a
// 64-bit system both registry views of it (64-bit first), each application listed once.
std::wstring CollectAppList();
// The same for open uninstall keys, read in turn; an application with the same display name
// and version in more than one is listed once.
std::wstring CollectAppListFrom(const std::vector<HKEY>& uninstallKeys);
std::wstring CollectAppListFrom(HKEY uninstallKey);

// Writes Applist.ini in the folder: FF FE, then the text as UTF-16LE without terminator. When
// the text cannot be written (a full disk), the file is cut back to FF FE alone, an empty list:
// the file is never left missing or cut off mid-list.
void WriteAppList(const std::wstring& text, const std::wstring& folder = GetAppDir());
// WriteAppList(CollectAppList()).
void CreateAppList(const std::wstring& folder = GetAppDir());
