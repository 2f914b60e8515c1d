// Include patterns of the rules files: "<folder>\* [<file mask>]" takes the folder with
// everything below it, "<folder>\ [<file mask>]" only the folder's own files. In the file
// mask * and ? are wildcards and ^ makes the next character plain (^[ and ^] for brackets).
#pragma once
#include <string>
#include <vector>

struct IncludePattern {
    std::wstring text;  // as written in the rules file
    std::wstring folder;
    bool recursive = false;
    std::wstring fileMask;
};

// False when the text is not a pattern of this form.
bool ParsePattern(const std::wstring& text, IncludePattern& pattern);
// Whether a file name matches a mask (letter case ignored).
bool MatchFileMask(const std::wstring& mask, const std::wstring& name);

// Loads every rules file and collects the patterns of the include rules of its components of
// context "UserAndSystem" (a file without one contributes none). False with the reason when a
// file is missing or not well-formed XML. COM must be initialised.
bool ReadRuleFiles(const std::vector<std::wstring>& files, std::vector<IncludePattern>& patterns,
                   std::vector<std::wstring>& skipped, std::wstring& error);
// The configuration file must exist and be well-formed XML; its content is not used.
bool CheckConfigFile(const std::wstring& path, std::wstring& error);
