// The language text table: which language and help file this PC's interface language uses,
// and every visible text of the wizard, read from that language file.
#pragma once
#include <windows.h>
#include <initializer_list>
#include <string>

struct LanguageFiles {
    const wchar_t* languageFile;  // such as "LangENG.ini"
    const wchar_t* helpFile;      // such as "help_eng.chm"
};

// The language and help file names for a language id; English for ids not in the table.
LanguageFiles LanguageFilesFor(LANGID langId);
// The interface languages the program refuses to run in.
bool IsRefusedLanguage(LANGID langId);
// Whether the language is one of those listed: pages place some texts, or pick wider pictures,
// for the languages whose texts run longer.
bool LanguageIn(LANGID langId, std::initializer_list<LANGID> ids);
// The languages whose state text in a run's left column takes a line of its own below its label.
bool StateValueOnOwnLine(LANGID langId);

class CLanguage {
public:
    std::wstring iniPath;   // language folder + language file name
    std::wstring helpPath;  // help folder + help file name
    LANGID langId = 0;

    // Chooses the files for this PC's interface language. The folders end with a backslash.
    // Returns true when the language is one the program refuses.
    bool LoadLanguage(const std::wstring& languageFolder, const std::wstring& helpFolder);
    // The same choice for a given language id.
    bool LoadLanguageFor(LANGID id, const std::wstring& languageFolder, const std::wstring& helpFolder);

    // The text of a key (at most 259 characters), or empty when file, section or key is missing.
    std::wstring GetLangText(const wchar_t* section, const wchar_t* key) const;
    // The language id in decimal, such as "1042".
    std::wstring GetLangIdText() const;
};

// The program's one language table.
CLanguage& Language();

// Shorthand for Language().GetLangText.
inline std::wstring LangText(const wchar_t* section, const wchar_t* key) {
    return Language().GetLangText(section, key);
}
