/*
 * Turns the interface language and the launcher's own path into the texts the launcher acts on: a
 * three-letter folder code, the folder part of a path, the xcopy command line and the quoted intro
 * path. The functions share no state. The folder they pass around keeps its trailing backslash, so
 * each text is built by plain concatenation.
 */
#include "launcher/launcher_texts.h"

namespace {

struct LanguageCode {
    LANGID langId;
    const wchar_t* code;
};

// The table is searched front to back, and the first match wins. Several ids share one code.
constexpr LanguageCode kLanguageCodes[] = {
    {1042, L"KOR"}, {1033, L"ENG"}, {2052, L"CHS"}, {1036, L"FRE"}, {1031, L"GER"}, {3082, L"SPA"},
    {3076, L"CHT"}, {1028, L"CHT"}, {1040, L"ITA"}, {1045, L"POL"}, {2068, L"NOR"}, {1044, L"NOR"},
    {1035, L"FIN"}, {1030, L"DAN"}, {1053, L"SVE"}, {2077, L"SVE"}, {1043, L"DUT"}, {2070, L"POR"},
    {1055, L"TUR"}, {1049, L"RUS"}, {1058, L"RUS"}, {1025, L"ARA"}, {1032, L"GRE"}, {1046, L"BRA"},
    {1038, L"HUN"}, {1029, L"CZE"}, {1048, L"RUM"}, {1026, L"BUL"}, {1050, L"SCR"}, {2074, L"SCC"},
    {1051, L"SLK"}, {1060, L"SLV"}, {1037, L"HEB"},
};

}  // namespace

const wchar_t* LauncherLanguageCode(LANGID langId) {
    for (const LanguageCode& entry : kLanguageCodes) {
        if (entry.langId == langId) return entry.code;
    }
    return L"ENG";
}

std::wstring LauncherProgramFolder(const std::wstring& modulePath) {
    size_t slash = modulePath.rfind(L'\\');
    // A path without any backslash gives an empty folder.
    return slash == std::wstring::npos ? std::wstring() : modulePath.substr(0, slash + 1);
}

std::wstring LauncherCopyCommand(const std::wstring& programFolder, const std::wstring& languageCode) {
    return L"cmd /cxcopy \"" + programFolder + L"BASIC\\*.*\" \"" + programFolder + languageCode + L"\" /Y";
}

std::wstring LauncherIntroPath(const std::wstring& programFolder, const std::wstring& languageCode) {
    return L"\"" + programFolder + languageCode + L"\\ts_intro_laucher.exe \"";
}
