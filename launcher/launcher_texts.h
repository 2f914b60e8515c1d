// What the launcher Ondalo works out before it acts: the language folder for the interface
// language, and the texts of the copy command and of the intro program's path.
#pragma once
#include <windows.h>
#include <string>

// The three-letter language folder name for a user-interface language; "ENG" for any
// language without a folder of its own.
const wchar_t* LauncherLanguageCode(LANGID langId);

// The folder of a module path up to and including its last backslash.
std::wstring LauncherProgramFolder(const std::wstring& modulePath);

// cmd /cxcopy "<folder>BASIC\*.*" "<folder><code>" /Y
std::wstring LauncherCopyCommand(const std::wstring& programFolder, const std::wstring& languageCode);

// "<folder><code>\ts_intro_laucher.exe " (quoted, with the blank before the closing quote).
std::wstring LauncherIntroPath(const std::wstring& programFolder, const std::wstring& languageCode);
