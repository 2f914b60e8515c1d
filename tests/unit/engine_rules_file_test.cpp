/*
 * Tests the migration rules document. PatternText turns a folder or file path into pattern text,
 * AddPatternRule places pattern elements into a rules template, LoadRules and SaveRules read and
 * write the template, and GetElementByAttrValue finds a child by attribute. The fixture creates a
 * DOM document that uses XPath as its selection language and loads templates from text or from the
 * shipped MigCustom.xml. It lists an element's children so the exact placement of rules, including
 * their indentation text, can be compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/rules_file.h"
#include "framework/handles.h"
#include "temp_dir.h"
#include "wizard/show_message.h"

namespace {

// The toolchain's import libraries lack this interface id.
const IID kIidDomDocument2 = {0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

// A folder becomes its path plus "\* [*]", with nothing escaped. A file becomes its folder with
// the trailing backslash, a space, and the name in brackets, with a ^ put before each [, ] and ^
// in the name. The root "C:\" gets a second backslash, a name without a folder starts with the
// space, and an unknown kind gives empty text.
TEST(RulesPatternText, FoldersAndFiles) {
    struct Case {
        int kind;
        const wchar_t* path;
        const wchar_t* text;
    } cases[] = {
        {kRuleFolder, L"C:\\Data\\Photos", L"C:\\Data\\Photos\\* [*]"},
        {kRuleFolder, L"C:\\", L"C:\\\\* [*]"},
        {kRuleFolder, L"C:\\Old [2019]", L"C:\\Old [2019]\\* [*]"},  // folders are not escaped
        {kRuleFile, L"C:\\Data\\a[1].txt", L"C:\\Data\\ [a^[1^].txt]"},
        {kRuleFile, L"C:\\Data\\x[2]y].txt", L"C:\\Data\\ [x^[2^]y^].txt]"},
        {kRuleFile, L"C:\\Old [2019]\\plain.txt", L"C:\\Old [2019]\\ [plain.txt]"},
        {kRuleFile, L"a[b].txt", L" [a^[b^].txt]"},
        {kRuleFile, L"C:\\Data\\a^b.txt", L"C:\\Data\\ [a^^b.txt]"},
        {kRuleFile, L"C:\\Data\\^[x]^", L"C:\\Data\\ [^^^[x^]^^]"},
        {kRuleFolder, L"C:\\Da^ta", L"C:\\Da^ta\\* [*]"},
        {7, L"C:\\Data", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(PatternText(c.kind, c.path), c.text) << c.path;
}

class RulesFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(CreateRulesDocument(&doc_));
        // The queries below are XPath (1-based positions), not the older default pattern language.
        fw::CComPtr<IXMLDOMDocument2> doc2;
        // The property is set through the IXMLDOMDocument2 interface of the same document, so it
        // applies to every query made through doc_.
        ASSERT_HRESULT_SUCCEEDED(doc_->QueryInterface(kIidDomDocument2, reinterpret_cast<void**>(&doc2)));
        VARIANT xpath;
        xpath.vt = VT_BSTR;
        xpath.bstrVal = ::SysAllocString(L"XPath");
        BSTR name = ::SysAllocString(L"SelectionLanguage");
        doc2->setProperty(name, xpath);
        ::SysFreeString(name);
        ::VariantClear(&xpath);
    }
    // Fails the test when the XML text does not parse.
    void LoadText(const wchar_t* xml) {
        VARIANT_BOOL ok = VARIANT_FALSE;
        BSTR text = ::SysAllocString(xml);
        ASSERT_HRESULT_SUCCEEDED(doc_->loadXML(text, &ok));
        ::SysFreeString(text);
        ASSERT_EQ(ok, VARIANT_TRUE);
    }
    // Node names of an element's children, "#text:<value>" for text nodes.
    std::vector<std::wstring> ChildrenOf(const wchar_t* xpath) {
        std::vector<std::wstring> out;
        fw::CComPtr<IXMLDOMNode> node;
        BSTR query = ::SysAllocString(xpath);
        HRESULT hr = doc_->selectSingleNode(query, &node);
        ::SysFreeString(query);
        // A query that matches nothing gives an empty list, which the tests use to check that an
        // objectSet received no rule.
        if (hr != S_OK || !node) return out;
        fw::CComPtr<IXMLDOMNodeList> children;
        node->get_childNodes(&children);
        long n = 0;
        children->get_length(&n);
        for (long i = 0; i < n; ++i) {
            fw::CComPtr<IXMLDOMNode> child;
            children->get_item(i, &child);
            DOMNodeType type{};
            child->get_nodeType(&type);
            BSTR value = nullptr;
            if (type == NODE_TEXT) {
                VARIANT text;
                ::VariantInit(&text);
                child->get_nodeValue(&text);  // the raw text: get_text would trim the blanks
                std::wstring value = text.vt == VT_BSTR ? text.bstrVal : L"";
                // Some DOM versions keep the line end of a text node as LF alone.
                if (value.compare(0, 1, L"\n") == 0) value.insert(0, L"\r");
                out.push_back(L"#text:" + value);
                ::VariantClear(&text);
            } else {
                // Other nodes, such as the pattern elements, are listed as their serialised XML.
                child->get_xml(&value);
                out.push_back(value ? value : L"");
            }
            ::SysFreeString(value);
        }
        return out;
    }
    fw::CComInit com_{COINIT_APARTMENTTHREADED};
    fw::CComPtr<IXMLDOMDocument> doc_;
};

// The text node that AddPatternRule puts before each new pattern: a line end and six tabs.
const wchar_t kIndent[] = L"#text:\r\n\t\t\t\t\t\t";

// With the shipped template each call returns 1 and appends one pattern, preceded by the
// indentation text, to the include objectSet of the UserAndSystem component in call order. Folder
// rules are stored with type File as well.
TEST_F(RulesFileTest, ShippedTemplateTakesFileRulesThenFolderRules) {
    LoadRules(GetAppDir() + L"\\..\\dist\\MigCustom.xml", doc_.get());
    ASSERT_EQ(AddPatternRule(kRuleFile, L"C:\\Data\\a[1].txt", doc_.get()), 1);
    ASSERT_EQ(AddPatternRule(kRuleFolder, L"C:\\Data\\Photos", doc_.get()), 1);
    ASSERT_EQ(AddPatternRule(kRuleFolder, L"D:\\Work", doc_.get()), 1);
    std::vector<std::wstring> expected = {
        kIndent, L"<pattern type=\"File\">C:\\Data\\ [a^[1^].txt]</pattern>",
        kIndent, L"<pattern type=\"File\">C:\\Data\\Photos\\* [*]</pattern>",
        kIndent, L"<pattern type=\"File\">D:\\Work\\* [*]</pattern>"};
    EXPECT_EQ(ChildrenOf(L"//component[@context='UserAndSystem']//include/objectSet"), expected);
}

// The rule goes after the existing pattern, in the first include of the first component whose
// context is UserAndSystem. The comment node and the User component before it are passed over, and
// no indentation is added before the existing pattern. The second include and the second component
// stay empty.
TEST_F(RulesFileTest, RulesGoIntoTheFirstUserAndSystemComponentsFirstObjectSet) {
    LoadText(
        L"<migration>"
        L"<component context=\"User\"><rules><include><objectSet/></include></rules></component>"
        L"<!-- a comment among the children -->"
        L"<component context=\"UserAndSystem\" id=\"first\"><rules>"
        L"<include><objectSet><pattern type=\"File\">C:\\Keep\\* [*]</pattern></objectSet></include>"
        L"<include><objectSet/></include></rules></component>"
        L"<component context=\"UserAndSystem\" id=\"second\"><rules><include><objectSet/></include></rules></component>"
        L"</migration>");
    ASSERT_EQ(AddPatternRule(kRuleFolder, L"C:\\Data", doc_.get()), 1);
    std::vector<std::wstring> first = {L"<pattern type=\"File\">C:\\Keep\\* [*]</pattern>", kIndent,
                                       L"<pattern type=\"File\">C:\\Data\\* [*]</pattern>"};
    EXPECT_EQ(ChildrenOf(L"//component[@id='first']/rules/include[1]/objectSet"), first);
    EXPECT_TRUE(ChildrenOf(L"//component[@id='first']/rules/include[2]/objectSet").empty());
    EXPECT_TRUE(ChildrenOf(L"//component[@id='second']//objectSet").empty());
    EXPECT_TRUE(ChildrenOf(L"//component[@context='User']//objectSet").empty());
}

// AddPatternRule returns 0 and adds no pattern in three cases: the context differs only in case,
// the rules hold no include objectSet, or the objectSet lies outside rules in a component nested
// in a group.
TEST_F(RulesFileTest, NoRuleWithoutAnExactUserAndSystemContainer) {
    const wchar_t* templates[] = {
        L"<migration><component context=\"userandsystem\"><rules><include><objectSet/></include></rules>"
        L"</component></migration>",
        L"<migration><component context=\"UserAndSystem\"><rules/></component></migration>",
        L"<migration><group><component context=\"UserAndSystem\"><objectSet/></component></group></migration>",
    };
    for (const wchar_t* xml : templates) {
        LoadText(xml);
        EXPECT_EQ(AddPatternRule(kRuleFolder, L"C:\\Data", doc_.get()), 0) << xml;
        BSTR saved = nullptr;
        doc_->get_xml(&saved);
        EXPECT_EQ(std::wstring(saved).find(L"pattern"), std::wstring::npos) << saved;
        ::SysFreeString(saved);
    }
}

// A template that cannot be read leaves the document without a root, so there is no container and
// nothing is added.
TEST_F(RulesFileTest, MissingTemplateLeavesAnEmptyDocumentThatTakesNoRules) {
    TempDir dir;
    LoadRules(dir / L"absent.xml", doc_.get());
    EXPECT_EQ(AddPatternRule(kRuleFile, L"C:\\a.txt", doc_.get()), 0);
}

TEST_F(RulesFileTest, SavedFileIsWellFormedForAnyPath) {
    TempDir base;
    // A folder name that would mean something else in a URL.
    const std::wstring folder = base / L"Tools #1 %41";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(::CopyFileW((GetAppDir() + L"\\..\\dist\\MigCustom.xml").c_str(), (folder + L"\\MigCustom.xml").c_str(), FALSE));
    LoadRules(folder + L"\\MigCustom.xml", doc_.get());
    // The &, < and > in both paths have to be escaped in the saved file for it to parse again.
    const std::wstring paths[] = {L"C:\\R&D <new>", L"C:\\Tom & Jerry\\a<b>&c.txt"};
    ASSERT_EQ(AddPatternRule(kRuleFolder, paths[0], doc_.get()), 1);
    ASSERT_EQ(AddPatternRule(kRuleFile, paths[1], doc_.get()), 1);
    // SaveRules returns 0 on success.
    ASSERT_EQ(SaveRules(folder + L"\\MigCustom.xml", doc_.get()), 0);

    fw::CComPtr<IXMLDOMDocument> reread;
    ASSERT_HRESULT_SUCCEEDED(CreateRulesDocument(&reread));
    LoadRules(folder + L"\\MigCustom.xml", reread.get());
    fw::CComPtr<IXMLDOMElement> root;
    // When the reread file has no root element, the file's raw content is printed to show what was
    // written.
    ASSERT_EQ(reread->get_documentElement(&root), S_OK) << base.Read(L"Tools #1 %41\\MigCustom.xml");
    fw::CComPtr<IXMLDOMNodeList> patterns;
    BSTR tag = ::SysAllocString(L"pattern");
    reread->getElementsByTagName(tag, &patterns);
    ::SysFreeString(tag);
    long n = 0;
    patterns->get_length(&n);
    ASSERT_EQ(n, 2);
    // The file name has no brackets or carets, so only the added space and brackets surround it.
    const std::wstring expected[] = {L"C:\\R&D <new>\\* [*]", L"C:\\Tom & Jerry\\ [a<b>&c.txt]"};
    for (long i = 0; i < n; ++i) {
        fw::CComPtr<IXMLDOMNode> node;
        patterns->get_item(i, &node);
        BSTR text = nullptr;
        node->get_text(&text);
        EXPECT_EQ(std::wstring(text), expected[i]);
        ::SysFreeString(text);
    }
}

// Only element children are compared, so the comment and the text before them are skipped. The
// first exact, case-sensitive match wins, so "value" finds n=2 and not n=3. An element without k
// never matches, and a prefix such as "Valu" is not enough.
TEST_F(RulesFileTest, AttributeMatchIsExactAndSkipsNonElements) {
    LoadText(L"<r><!--x-->text<a k=\"Value\" n=\"1\"/><a k=\"value\" n=\"2\"/><a k=\"value\" n=\"3\"/><a n=\"4\"/></r>");
    fw::CComPtr<IXMLDOMElement> root;
    doc_->get_documentElement(&root);
    struct Case {
        const wchar_t* value;
        const wchar_t* n;
    } cases[] = {{L"Value", L"1"}, {L"value", L"2"}, {L"VALUE", nullptr}, {L"Valu", nullptr}};
    for (const Case& c : cases) {
        fw::CComPtr<IXMLDOMElement> found;
        *&found = GetElementByAttrValue(root.get(), L"k", c.value);
        if (!c.n) {
            EXPECT_FALSE(found) << c.value;
            continue;
        }
        ASSERT_TRUE(found) << c.value;
        VARIANT n;
        ::VariantInit(&n);
        BSTR name = ::SysAllocString(L"n");
        found->getAttribute(name, &n);
        ::SysFreeString(name);
        // The n attribute tells which of the four elements was found.
        EXPECT_EQ(std::wstring(n.bstrVal), c.n);
        ::VariantClear(&n);
    }
}

}  // namespace
