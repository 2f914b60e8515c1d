/*
 * Builds the migration tool's custom rules file through an MSXML 3.0 DOM document.
 * CreateRulesDocument makes the document, LoadRules reads the existing file into it,
 * AddPatternRule appends one include pattern per selected folder or file, and SaveRules writes it
 * back. Loading and saving both go through a file stream wrapped in a VARIANT rather than a path.
 * The document is the only shared state: every function receives it and none keeps it.
 */
#include "engine/rules_file.h"

#include <oleauto.h>
#include <shlwapi.h>

#include "framework/handles.h"

namespace {

// The text that indents each added rule in the saved file.
constexpr wchar_t kRuleIndent[] = L"\r\n\t\t\t\t\t\t";

// A BSTR owned for one scope.
class Bstr {
public:
    explicit Bstr(const std::wstring& text)
        : m_s(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    Bstr() = default;
    ~Bstr() { ::SysFreeString(m_s); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return m_s; }
    // Frees the held string first, so passing out() to a second getter on the same Bstr does not
    // leak the earlier value.
    BSTR* out() {
        ::SysFreeString(m_s);
        m_s = nullptr;
        return &m_s;
    }
    // A null BSTR reads as empty, and the length comes from SysStringLen rather than from a
    // terminating null.
    std::wstring str() const { return m_s ? std::wstring(m_s, ::SysStringLen(m_s)) : std::wstring(); }

private:
    BSTR m_s = nullptr;
};

// The document is loaded from and saved to a file stream, not a path: the component reads a
// path as a URL, so a folder name with "#" or "%" would name another file.
class FileStreamVariant {
public:
    FileStreamVariant(const std::wstring& path, bool forWriting) {
        ::VariantInit(&m_v);
        // Writing creates or truncates the file, while reading needs it to exist; both deny other
        // writers while the stream is open.
        DWORD mode = forWriting ? STGM_CREATE | STGM_WRITE | STGM_SHARE_DENY_WRITE : STGM_READ | STGM_SHARE_DENY_WRITE;
        IStream* stream = nullptr;
        if (SUCCEEDED(::SHCreateStreamOnFileEx(path.c_str(), mode, FILE_ATTRIBUTE_NORMAL, forWriting, nullptr,
                                               &stream))) {
            m_v.vt = VT_UNKNOWN;
            // The variant now owns the stream reference, which VariantClear in the destructor
            // releases. When opening fails, vt stays VT_EMPTY and valid() reports false.
            m_v.punkVal = stream;
        }
    }
    ~FileStreamVariant() { ::VariantClear(&m_v); }
    FileStreamVariant(const FileStreamVariant&) = delete;
    FileStreamVariant& operator=(const FileStreamVariant&) = delete;
    bool valid() const { return m_v.vt == VT_UNKNOWN; }
    const VARIANT& get() const { return m_v; }

private:
    VARIANT m_v;
};

// "^" is the escape mark itself, so a "^" of the name is doubled too; otherwise a^b.txt
// would read as ab.txt and the wrong file, or none, would be captured.
std::wstring EscapeFileName(const std::wstring& name) {
    std::wstring out;
    for (wchar_t c : name) {
        // Example: "a[1]^b.txt" becomes "a^[1^]^^b.txt".
        if (c == L'[' || c == L']' || c == L'^') out.push_back(L'^');
        out.push_back(c);
    }
    return out;
}

// The first objectSet below the first child of the root with context "UserAndSystem".
HRESULT FindRuleContainer(IXMLDOMElement* root, IXMLDOMNode** objectSet) {
    *objectSet = nullptr;
    fw::CComPtr<IXMLDOMElement> component;
    *&component = GetElementByAttrValue(root, L"context", L"UserAndSystem");
    if (!component) return E_FAIL;
    fw::CComPtr<IXMLDOMNodeList> sets;
    Bstr tag(L"objectSet");
    if (FAILED(component->getElementsByTagName(tag.get(), &sets)) || !sets) return E_FAIL;
    if (FAILED(sets->get_item(0, objectSet)) || !*objectSet) return E_FAIL;
    return S_OK;
}

bool AppendChild(IXMLDOMNode* parent, IXMLDOMNode* child) {
    fw::CComPtr<IXMLDOMNode> added;
    return SUCCEEDED(parent->appendChild(child, &added));
}

}  // namespace

HRESULT CreateRulesDocument(IXMLDOMDocument** document) {
    *document = nullptr;
    CLSID clsid{};
    HRESULT hr = ::CLSIDFromProgID(L"Msxml2.DOMDocument.3.0", &clsid);
    if (FAILED(hr)) return hr;
    hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                            reinterpret_cast<void**>(document));
    // Synchronous loading makes load return only once the whole file is parsed, so LoadRules can
    // use the document at once.
    if (SUCCEEDED(hr)) (*document)->put_async(VARIANT_FALSE);
    return hr;
}

void LoadRules(const std::wstring& path, IXMLDOMDocument* document) {
    VARIANT_BOOL loaded = VARIANT_FALSE;
    FileStreamVariant source(path, false);
    // No result reaches the caller; when the document stays empty, AddPatternRule later returns 0
    // at its root check.
    if (!document || !source.valid() || FAILED(document->load(source.get(), &loaded)) || loaded != VARIANT_TRUE)
        ::OutputDebugStringW(L"Load Custom.xml Files create Exception occurred");
}

std::wstring PatternText(int kind, const std::wstring& path) {
    // Example: "C:\Data" gives "C:\Data\* [*]".
    if (kind == kRuleFolder) return path + L"\\* [*]";
    if (kind != kRuleFile) return {};
    size_t slash = path.rfind(L'\\');
    std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    return folder + L" [" + EscapeFileName(name) + L"]";
}

int AddPatternRule(int kind, const std::wstring& path, IXMLDOMDocument* document) {
    fw::CComPtr<IXMLDOMElement> root;
    if (!document || FAILED(document->get_documentElement(&root)) || !root) {
        ::OutputDebugStringW(L"Can not get docoument root!!");
        return 0;
    }
    // The kind is checked before the container lookup, so an unknown kind shows a message box and
    // leaves the document unchanged.
    if (kind != kRuleFolder && kind != kRuleFile) {
        ::MessageBoxW(nullptr, L"Wrong Type", nullptr, MB_OK);
        return 0;
    }
    fw::CComPtr<IXMLDOMNode> objectSet;
    if (FAILED(FindRuleContainer(root.get(), &objectSet))) {
        ::OutputDebugStringW(L"No objectSet below a UserAndSystem component: rule not added");
        return 0;
    }

    fw::CComPtr<IXMLDOMElement> pattern;
    fw::CComPtr<IXMLDOMText> patternText;
    fw::CComPtr<IXMLDOMText> indent;
    Bstr patternTag(L"pattern"), typeName(L"type"), text(PatternText(kind, path)), indentText(kRuleIndent);
    VARIANT fileType;
    ::VariantInit(&fileType);
    fileType.vt = VT_BSTR;
    // VariantClear below frees this string whether or not the chain succeeded.
    fileType.bstrVal = ::SysAllocString(L"File");
    // The DOM escapes &, < and > of the text on saving, so any path gives well-formed XML.
    bool built = SUCCEEDED(document->createElement(patternTag.get(), &pattern)) &&
                 SUCCEEDED(pattern->setAttribute(typeName.get(), fileType)) &&
                 SUCCEEDED(document->createTextNode(text.get(), &patternText)) &&
                 AppendChild(pattern.get(), patternText.get()) &&
                 SUCCEEDED(document->createTextNode(indentText.get(), &indent));
    ::VariantClear(&fileType);
    // The indentation node goes in before the pattern, so each added rule starts on its own
    // indented line in the saved file.
    if (!built || !AppendChild(objectSet.get(), indent.get())) return 0;
    if (!AppendChild(objectSet.get(), pattern.get())) return 0;
    return 1;
}

IXMLDOMElement* GetElementByAttrValue(IXMLDOMNode* parent, const std::wstring& attrName,
                                      const std::wstring& value) {
    fw::CComPtr<IXMLDOMNodeList> children;
    if (!parent || FAILED(parent->get_childNodes(&children)) || !children) {
        ::OutputDebugStringW(L"GetElementByAttrValue Exception occurred");
        return nullptr;
    }
    long count = 0;
    children->get_length(&count);
    Bstr name(attrName);
    for (long i = 0; i < count; ++i) {
        fw::CComPtr<IXMLDOMNode> child;
        if (FAILED(children->get_item(i, &child)) || !child) continue;
        IXMLDOMElement* element = nullptr;
        if (FAILED(child->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element))) || !element)
            continue;  // comments, text and other non-elements
        fw::CComPtr<IXMLDOMAttribute> attribute;
        Bstr text;
        // MSXML reports a missing attribute with S_FALSE, so only S_OK counts as found.
        if (element->getAttributeNode(name.get(), &attribute) == S_OK && attribute &&
            SUCCEEDED(attribute->get_text(text.out())) && text.str() == value)
            return element;
        // The reference from QueryInterface is handed to the caller on a match and released here
        // otherwise.
        element->Release();
    }
    return nullptr;
}

int SaveRules(const std::wstring& path, IXMLDOMDocument* document) {
    // The result is the reverse of AddPatternRule's: 0 means saved, 1 means not.
    if (!document) return 1;
    FileStreamVariant target(path, true);
    if (!target.valid() || FAILED(document->save(target.get()))) {
        ::OutputDebugStringW(L"Save Custom.xml failed");
        return 1;
    }
    return 0;
}
