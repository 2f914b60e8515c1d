// The copy of the program's install package (its "Tessaro" subfolder) to a folder the user
// chooses, so that the program can be carried to the other PC.
#pragma once
#include <windows.h>
#include <string>

// The package folder for the executable at modulePath: its drive and folder, then "Tessaro".
std::wstring InstallPackageSource(const std::wstring& modulePath);

// Copies the package folder into the target folder (target\Tessaro), replacing existing
// files. False with the copier's error text on failure.
bool CopyInstallPackageTo(const std::wstring& packageFolder, const std::wstring& targetFolder,
                          std::wstring& errorText);

// Asks for a folder with the system folder browser and copies the package there; a failure
// is shown in an "Error" message box. Nothing happens when the user cancels.
void CopyInstallPackage(HWND owner = nullptr);
