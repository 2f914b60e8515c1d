/*
 * Reads the rule XML files through the DOM component, loading each from a file stream. Only
 * component elements whose context is "UserAndSystem" count. Each pattern element below their
 * include elements is parsed into an IncludePattern, and texts that fail to parse go to skipped.
 * MatchFileMask compares file names with a mask without regard to case, supporting "*", "?" and a
 * "^" escape. CheckConfigFile only checks that the config file loads as XML.
 */
#include "rule_patterns.h"

#include <windows.h>
#include <msxml2.h>
#include <shlwapi.h>

#include "win_util.h"

namespace {

// A COM pointer released on scope exit.
template <class T>
struct Ref {
    // Owns one reference, released when the wrapper goes out of scope.
    T* p = nullptr;
    ~Ref() {
        if (p) p->Release();
    }
    T* operator->() const { return p; }
};

// SysStringLen keeps the full length of the string, and a null BSTR gives an empty string.
std::wstring ToText(BSTR s) { return s ? std::wstring(s, ::SysStringLen(s)) : std::wstring(); }

// Loads a file through a stream (the component would read a path as a URL).
bool LoadDocument(const std::wstring& path, Ref<IXMLDOMDocument>& doc, std::wstring& error) {
    CLSID clsid{};
    // CoCreateInstance needs COM to be initialised on the calling thread.
    if (FAILED(::CLSIDFromProgID(L"Msxml2.DOMDocument.3.0", &clsid)) ||
        FAILED(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                  reinterpret_cast<void**>(&doc.p)))) {
        error = L"the XML component is not available";
        return false;
    }
    doc->put_async(VARIANT_FALSE);
    IStream* stream = nullptr;
    // The file is opened to deny writers, so it cannot change while it is parsed.
    HRESULT hr = ::SHCreateStreamOnFileEx(path.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, FILE_ATTRIBUTE_NORMAL,
                                          FALSE, nullptr, &stream);
    if (FAILED(hr)) {
        error = L"cannot open " + path + L": " + SystemMessage(HRESULT_CODE(hr));
        return false;
    }
    // The stream is passed as an IUnknown VARIANT. With async off, load finishes before it
    // returns, so the stream can be released straight after.
    VARIANT source;
    source.vt = VT_UNKNOWN;
    source.punkVal = stream;
    VARIANT_BOOL ok = VARIANT_FALSE;
    hr = doc->load(source, &ok);
    stream->Release();
    if (FAILED(hr) || ok != VARIANT_TRUE) {
        error = path + L" is not well-formed XML";
        return false;
    }
    return true;
}

bool ElementsByTag(IXMLDOMElement* parent, const wchar_t* tag, Ref<IXMLDOMNodeList>& list) {
    BSTR name = ::SysAllocString(tag);
    // getElementsByTagName matches all descendants, not only direct children.
    HRESULT hr = parent->getElementsByTagName(name, &list.p);
    ::SysFreeString(name);
    return SUCCEEDED(hr) && list.p;
}

std::wstring AttributeOf(IXMLDOMElement* element, const wchar_t* name) {
    BSTR attr = ::SysAllocString(name);
    VARIANT value;
    ::VariantInit(&value);
    element->getAttribute(attr, &value);
    ::SysFreeString(attr);
    // A missing attribute does not give a BSTR, so it reads as empty text.
    std::wstring text = value.vt == VT_BSTR ? ToText(value.bstrVal) : L"";
    ::VariantClear(&value);
    return text;
}

// Calls fn with each element of a list.
template <class Fn>
void ForEachElement(IXMLDOMNodeList* list, Fn fn) {
    long count = 0;
    list->get_length(&count);
    for (long i = 0; i < count; ++i) {
        Ref<IXMLDOMNode> node;
        Ref<IXMLDOMElement> element;
        // List items that are not elements are skipped.
        if (SUCCEEDED(list->get_item(i, &node.p)) && node.p &&
            SUCCEEDED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element.p))))
            fn(element.p);
    }
}

bool ReadRuleFile(const std::wstring& path, std::vector<IncludePattern>& patterns, std::vector<std::wstring>& skipped,
                  std::wstring& error) {
    Ref<IXMLDOMDocument> doc;
    if (!LoadDocument(path, doc, error)) return false;
    Ref<IXMLDOMElement> root;
    Ref<IXMLDOMNodeList> components;
    // A document without components, or without one of context "UserAndSystem", simply
    // contributes no file rules: the rules of other contexts are not the files this tool carries.
    if (FAILED(doc->get_documentElement(&root.p)) || !root.p || !ElementsByTag(root.p, L"component", components))
        return true;
    ForEachElement(components.p, [&](IXMLDOMElement* component) {
        // The comparison is exact and case-sensitive.
        if (AttributeOf(component, L"context") != L"UserAndSystem") return;
        Ref<IXMLDOMNodeList> includes;
        if (!ElementsByTag(component, L"include", includes)) return;
        ForEachElement(includes.p, [&](IXMLDOMElement* include) {
            Ref<IXMLDOMNodeList> found;
            if (!ElementsByTag(include, L"pattern", found)) return;
            ForEachElement(found.p, [&](IXMLDOMElement* element) {
                BSTR text = nullptr;
                element->get_text(&text);
                IncludePattern pattern;
                if (ParsePattern(ToText(text), pattern)) patterns.push_back(pattern);
                else skipped.push_back(ToText(text));
                ::SysFreeString(text);
            });
        });
    });
    return true;
}

}  // namespace

// "%USERPROFILE%\Docs\* [*.txt]" gives mask "*.txt" and recursive set true. The location then
// becomes "%USERPROFILE%\Docs\", which is expanded, after which its trailing backslash is dropped.
bool ParsePattern(const std::wstring& text, IncludePattern& pattern) {
    // The file part is the last " [" ... "]": brackets inside it are always escaped.
    if (text.size() < 4 || text.back() != L']') return false;
    size_t open = text.rfind(L" [");
    if (open == std::wstring::npos || open == 0) return false;
    std::wstring location = text.substr(0, open);
    pattern.text = text;
    // The mask is the text between " [" and the final "]".
    pattern.fileMask = text.substr(open + 2, text.size() - open - 3);
    pattern.recursive = location.size() >= 2 && location.compare(location.size() - 2, 2, L"\\*") == 0;
    if (pattern.recursive) location.resize(location.size() - 1);  // keep the backslash
    wchar_t expanded[32768];
    // The result counts the terminating null. When it exceeds the buffer, or the call fails, the
    // location stays unexpanded.
    DWORD n = ::ExpandEnvironmentStringsW(location.c_str(), expanded, 32768);
    if (n > 0 && n <= 32768) location = expanded;
    if (location.size() > 3 && location.back() == L'\\') location.pop_back();  // C:\ keeps its backslash
    // A UNC path or a variable that did not expand fails here.
    if (location.size() < 2 || location[1] != L':') return false;  // only full drive paths
    if (location.size() == 2) location += L'\\';
    pattern.folder = location;
    // An empty mask, as in "C:\Data []", is rejected.
    return !pattern.fileMask.empty();
}

bool MatchFileMask(const std::wstring& mask, const std::wstring& name) {
    std::wstring m = Upper(mask), s = Upper(name);
    // Iterative matching with one remembered star position.
    size_t mi = 0, si = 0, starMask = std::wstring::npos, starName = 0;
    while (si < s.size()) {
        if (mi < m.size() && m[mi] == L'*') {
            starMask = ++mi;
            starName = si;
            continue;
        }
        if (mi < m.size()) {
            // A "^" escapes the next character, so "^?" matches only "?". A "^" at the very end is
            // taken literally. An escaped "*" never reaches the star test, because that test sees
            // the "^".
            bool escaped = m[mi] == L'^' && mi + 1 < m.size();
            wchar_t want = escaped ? m[mi + 1] : m[mi];
            if ((!escaped && want == L'?') || want == s[si]) {
                mi += escaped ? 2 : 1;
                ++si;
                continue;
            }
        }
        if (starMask == std::wstring::npos) return false;
        mi = starMask;
        si = ++starName;
    }
    while (mi < m.size() && m[mi] == L'*') ++mi;
    return mi == m.size();
}

bool ReadRuleFiles(const std::vector<std::wstring>& files, std::vector<IncludePattern>& patterns,
                   std::vector<std::wstring>& skipped, std::wstring& error) {
    for (const std::wstring& file : files)
        if (!ReadRuleFile(file, patterns, skipped, error)) return false;
    return true;
}

bool CheckConfigFile(const std::wstring& path, std::wstring& error) {
    if (path.empty()) return true;
    Ref<IXMLDOMDocument> doc;
    return LoadDocument(path, doc, error);
}
