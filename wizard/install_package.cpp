/*
 * Finds the install package beside the running executable and copies it to a folder the user
 * picks. CopyInstallPackage chains the three steps: source from the module path, target from the
 * folder browser, then the folder copier, whose error text is shown in a message box.
 */
#include "wizard/install_package.h"

#include <shlobj.h>

#include "fileops/folder_copier.h"
#include "framework/handles.h"

std::wstring InstallPackageSource(const std::wstring& modulePath) {
    // Any of backslash, slash or colon ends the folder part: "C:\App\x.exe" gives
    // "C:\App\Tessaro", "C:x.exe" gives "C:Tessaro", and a bare name gives "Tessaro".
    size_t slash = modulePath.find_last_of(L"\\/:");
    std::wstring folder = slash == std::wstring::npos ? std::wstring() : modulePath.substr(0, slash + 1);
    return folder + L"Tessaro";
}

bool CopyInstallPackageTo(const std::wstring& packageFolder, const std::wstring& targetFolder,
                          std::wstring& errorText) {
    CFolderCopier copier;
    if (copier.Copy(packageFolder, targetFolder)) return true;
    // The error text is only written on failure; on success the caller's string is left as it was.
    errorText = copier.errorText;
    return false;
}

namespace {

// The folder the user picks in the system folder browser; empty when cancelled.
std::wstring BrowseForTargetFolder(HWND owner) {
    // The browser needs COM on this thread; a thread that already has it keeps its model.
    fw::CComInit com(COINIT_APARTMENTTHREADED);
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.lpszTitle = L"Select Folder";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    // The result is an item list the shell allocates; it is freed with CoTaskMemFree once the path
    // has been read from it.
    PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&info);
    if (!chosen) return {};
    wchar_t path[MAX_PATH] = {};
    BOOL ok = ::SHGetPathFromIDListW(chosen, path);
    ::CoTaskMemFree(chosen);
    // An item with no file-system path gives an empty text, which the caller treats like a cancel.
    return ok ? std::wstring(path) : std::wstring();
}

}  // namespace

void CopyInstallPackage(HWND owner) {
    wchar_t modulePath[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, modulePath, MAX_PATH);
    std::wstring source = InstallPackageSource(modulePath);

    std::wstring target = BrowseForTargetFolder(owner);
    // Cancel or a non-file-system choice ends here without copying or any message.
    if (target.empty()) return;

    std::wstring errorText;
    if (!CopyInstallPackageTo(source, target, errorText))
        ::MessageBoxW(owner, errorText.c_str(), L"Error", MB_OK | MB_ICONERROR);
}
