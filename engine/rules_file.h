// The custom rules file MigCustom.xml: the folders and files chosen on the data selection
// page become include patterns of the migration tool. Worked on through the system's XML
// DOM component; COM must be initialised on the calling thread.
#pragma once
#include <windows.h>
#include <msxml2.h>

#include <string>

// Rule kinds of AddPatternRule.
constexpr int kRuleFolder = 0;  // a whole folder with everything below it
constexpr int kRuleFile = 1;    // one file

// A new empty "Msxml2.DOMDocument.3.0" document (synchronous loading); the caller releases it.
HRESULT CreateRulesDocument(IXMLDOMDocument** document);

// Loads the file into the document; a failure is reported on the debugger output only and
// leaves the document empty.
void LoadRules(const std::wstring& path, IXMLDOMDocument* document);

// The pattern text of a rule: "<folder>\* [*]" for a folder, "<folder>\ [<escaped name>]"
// for a file (brackets and carets of the name escaped with ^). Empty for an unknown kind.
std::wstring PatternText(int kind, const std::wstring& path);

// Appends an indentation text node and a pattern element to the first objectSet below the
// first child with context "UserAndSystem". 1 when the rule was added, 0 when not.
int AddPatternRule(int kind, const std::wstring& path, IXMLDOMDocument* document);

// The first direct child element of parent whose attribute has exactly that value (letter
// case counts), or null. The caller releases the result.
IXMLDOMElement* GetElementByAttrValue(IXMLDOMNode* parent, const std::wstring& attrName,
                                      const std::wstring& value);

// Saves the document to the file; 0 on success, 1 on failure (also reported on the debugger output).
int SaveRules(const std::wstring& path, IXMLDOMDocument* document);
