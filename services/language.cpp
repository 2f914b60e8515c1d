/*
 * Maps an interface language id to its language and help file names through a fixed table, falling
 * back to the English pair, and reads texts from the chosen language file. LoadLanguage or
 * LoadLanguageFor must run first: until then iniPath is empty and every GetLangText call returns
 * an empty string. The lists that IsRefusedLanguage and StateValueOnOwnLine check both go through
 * LanguageIn, and Language() hands out the one shared table.
 */
#include "services/language.h"

namespace {

struct LanguageRow {
    LANGID id;
    LanguageFiles files;
};

// Interface language id -> language file and help file, names exactly as shipped.
constexpr LanguageRow kLanguageTable[] = {
    {1042, {L"LangKOR.ini", L"help_kor.chm"}}, {2052, {L"LangCHS.ini", L"help_CHS.chm"}},
    {1036, {L"LangFRE.ini", L"help_FRE.chm"}}, {1031, {L"LangGER.ini", L"help_GER.chm"}},
    {3082, {L"LangSPA.ini", L"help_SPA.chm"}}, {3076, {L"LangCHT.ini", L"help_CHT.chm"}},
    {1028, {L"LangCHT.ini", L"help_CHT.chm"}}, {1040, {L"LangITA.ini", L"help_ITA.chm"}},
    {1045, {L"LangPOL.ini", L"help_POL.chm"}}, {2068, {L"LangNOR.ini", L"help_NOR.chm"}},
    {1044, {L"LangNOR.ini", L"help_NOR.chm"}}, {1035, {L"LangFIN.ini", L"help_FIN.chm"}},
    {1030, {L"LangDAN.ini", L"help_DAN.chm"}}, {1053, {L"LangSVE.ini", L"help_SVE.chm"}},
    {2077, {L"LangSVE.ini", L"help_SVE.chm"}}, {1043, {L"LangDUT.ini", L"help_dut.chm"}},
    {2070, {L"LangPOR.ini", L"help_POR.chm"}}, {1055, {L"LangTUR.ini", L"help_TUR.chm"}},
    {1049, {L"LangRUS.ini", L"help_RUS.chm"}}, {1058, {L"LangRUS.ini", L"help_RUS.chm"}},
    {1025, {L"LangARA.ini", L"help_ARA.chm"}}, {1032, {L"LangGRE.ini", L"help_GRE.chm"}},
    {1046, {L"LangBRA.ini", L"help_BRA.chm"}}, {1038, {L"LangHUN.ini", L"help_HUN.chm"}},
    {1029, {L"LangCZE.ini", L"help_CZE.chm"}}, {1048, {L"LangRUM.ini", L"help_RUM.chm"}},
    {1026, {L"LangBUL.ini", L"help_BUL.chm"}}, {1050, {L"LangSCR.ini", L"help_SCR.chm"}},
    {2074, {L"LangSCC.ini", L"help_SCC.chm"}}, {1051, {L"LangSLO.ini", L"help_SLK.chm"}},
    {1060, {L"LangSLV.ini", L"help_SLV.chm"}}, {1037, {L"LangHEB.ini", L"help_HEB.chm"}},
};

constexpr LanguageFiles kEnglish{L"LangENG.ini", L"help_eng.chm"};

}  // namespace

// Searches the rows in order and returns the first match, so several ids can share files: 3076 and
// 1028 both give LangCHT.ini.
LanguageFiles LanguageFilesFor(LANGID langId) {
    for (const auto& row : kLanguageTable)
        if (row.id == langId) return row.files;
    return kEnglish;
}

bool IsRefusedLanguage(LANGID langId) { return LanguageIn(langId, {1049, 1058, 1050}); }

bool LanguageIn(LANGID langId, std::initializer_list<LANGID> ids) {
    for (LANGID id : ids)
        if (id == langId) return true;
    return false;
}

bool StateValueOnOwnLine(LANGID langId) { return LanguageIn(langId, {1026, 1032, 1038, 1049, 1051, 1058, 1060}); }

bool CLanguage::LoadLanguage(const std::wstring& languageFolder, const std::wstring& helpFolder) {
    return LoadLanguageFor(::GetUserDefaultUILanguage(), languageFolder, helpFolder);
}

// The file names are appended to the folders as given, so a folder without a trailing backslash
// runs into the name. The paths are set even for a refused language, and the result reports
// refusal, not success.
bool CLanguage::LoadLanguageFor(LANGID id, const std::wstring& languageFolder,
                                const std::wstring& helpFolder) {
    langId = id;
    LanguageFiles files = LanguageFilesFor(id);
    iniPath = languageFolder + files.languageFile;
    helpPath = helpFolder + files.helpFile;
    return IsRefusedLanguage(id);
}

std::wstring CLanguage::GetLangText(const wchar_t* section, const wchar_t* key) const {
    if (!key || !*key || iniPath.empty()) return {};
    wchar_t buffer[260] = {};
    // With a null default, a missing key yields n = 0 and so an empty string; a longer value is
    // cut to 259 characters by the 260-character buffer.
    DWORD n = ::GetPrivateProfileStringW(section, key, nullptr, buffer, 260, iniPath.c_str());
    return std::wstring(buffer, n);
}

std::wstring CLanguage::GetLangIdText() const { return std::to_wstring(langId); }

// Created on the first call and shared by every caller after it.
CLanguage& Language() {
    static CLanguage table;
    return table;
}
