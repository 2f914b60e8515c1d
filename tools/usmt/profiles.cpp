/*
 * ProfilesFolder asks Windows for the profiles folder and falls back to C:\Users when that fails.
 * SplitProfilePath cuts a path under that folder into an account name and the path below it, and
 * turns away the shared profiles.
 */
#include "profiles.h"

#include <windows.h>
#include <userenv.h>

#include "win_util.h"

std::wstring ProfilesFolder() {
    wchar_t folder[MAX_PATH] = {};
    DWORD chars = MAX_PATH;
    if (!::GetProfilesDirectoryW(folder, &chars)) return L"C:\\Users";
    return folder;
}

bool SplitProfilePath(const std::wstring& profilesFolder, const std::wstring& path, std::wstring& account,
                      std::wstring& relative) {
    std::wstring prefix = profilesFolder + L"\\";
    if (!StartsWithNoCase(path, prefix)) return false;
    size_t nameEnd = path.find(L'\\', prefix.size());
    // "C:\Users\ann\Docs\a.txt" gives account "ann" and relative "Docs\a.txt". "C:\Users\ann" has
    // no backslash after the name, so it fails.
    if (nameEnd == std::wstring::npos || nameEnd == prefix.size()) return false;
    std::wstring name = path.substr(prefix.size(), nameEnd - prefix.size());
    for (const wchar_t* shared : {L"Public", L"Default", L"Default User", L"All Users"})
        if (EqualNoCase(name, shared)) return false;
    account = name;
    relative = path.substr(nameEnd + 1);
    return !relative.empty();
}
