/*
 * Checks the helpers that set up the task which brings the wizard back: the task definition file
 * chosen by architecture, the parameters of the task-creating command line, and a megabyte-to-byte
 * conversion. Two tests read the shipped definitions from the dist folder beside the program
 * folder. Through an XML DOM document they check that these definitions, and the document
 * ResumeTaskDocument builds from them, start the program with /config at logon.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/rules_file.h"
#include "engine/system_info.h"
#include "framework/handles.h"
#include "pages/end/complete_page.h"
#include "pages/end/end_page.h"
#include "services/services.h"

namespace {

TEST(ResumeTask, FileByArchitectureAndParameters) {
    EXPECT_STREQ(ResumeTaskFile(kArch64), L"Tessaro_64.xml");
    EXPECT_STREQ(ResumeTaskFile(kArch32), L"Tessaro.xml");
    // Any code other than the 64-bit one, here 0, falls back to the 32-bit definition.
    EXPECT_STREQ(ResumeTaskFile(0), L"Tessaro.xml");
    // The definition path is put in double quotes so its spaces survive, and the task is named
    // Tessaro.
    EXPECT_EQ(ResumeTaskParameters(L"C:\\Program Files\\T\\Tessaro.xml"),
              L" /create /XML \"C:\\Program Files\\T\\Tessaro.xml\" /tn \"Tessaro\"");
}

TEST(EndPages, MegabytesAsBytes) {
    EXPECT_EQ(MegabytesToBytes(0), 0u);
    // A negative count gives 0 rather than a huge unsigned value.
    EXPECT_EQ(MegabytesToBytes(-1), 0u);
    EXPECT_EQ(MegabytesToBytes(3), 3u * 1048576u);
    // 5000 MB is 5,242,880,000 bytes, more than the 4,294,967,296 a 32-bit value can hold, so the
    // product has to be formed in 64 bits.
    EXPECT_EQ(MegabytesToBytes(5000), 5000ULL * 1048576ULL) << "past 4 GiB in 64-bit arithmetic";
}

// The shipped task definitions are well-formed task documents that start the wizard with
// "/config" at the next logon.
TEST(ResumeTask, ShippedDefinitionsStartTheConfigurationPageAtLogon) {
    // The MSXML document needs COM initialised on this thread for as long as the test runs.
    fw::CComInit com(COINIT_APARTMENTTHREADED);
    for (const wchar_t* name : {L"Tessaro.xml", L"Tessaro_64.xml"}) {
        fw::CComPtr<IXMLDOMDocument> doc;
        ASSERT_HRESULT_SUCCEEDED(CreateRulesDocument(&doc));
        VARIANT path;
        ::VariantInit(&path);
        path.vt = VT_BSTR;
        // The BSTR belongs to the VARIANT and is freed by VariantClear after the load.
        path.bstrVal = ::SysAllocString((GetAppDir() + L"\\..\\dist\\" + name).c_str());
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(doc->load(path, &ok), S_OK) << name;
        ::VariantClear(&path);
        ASSERT_EQ(ok, VARIANT_TRUE) << name << " does not parse";

        // Returns the text of the first node that matches the XPath, or an empty string when none
        // matches, so a missing element fails the comparison instead of dereferencing null.
        auto text = [&](const wchar_t* xpath) {
            fw::CComPtr<IXMLDOMNode> node;
            BSTR query = ::SysAllocString(xpath);
            doc->selectSingleNode(query, &node);
            ::SysFreeString(query);
            std::wstring value;
            if (node) {
                BSTR t = nullptr;
                node->get_text(&t);
                if (t) value = t;
                ::SysFreeString(t);
            }
            return value;
        };
        EXPECT_EQ(text(L"/Task/Actions/Exec/Arguments"), L"/config") << name;
        std::wstring command = text(L"/Task/Actions/Exec/Command");
        EXPECT_NE(command.find(L"\\Tessaro.exe"), std::wstring::npos) << name;
        EXPECT_EQ(text(L"/Task/Triggers/LogonTrigger/Enabled"), L"true") << name;
        EXPECT_EQ(text(L"/Task/Principals/Principal/RunLevel"), L"HighestAvailable") << name;
        // A 32-bit program sits in the 32-bit program folder of a 64-bit PC.
        EXPECT_NE(command.find(std::wstring(name) == L"Tessaro_64.xml" ? L"%ProgramFiles(x86)%" : L"%ProgramFiles%\\"),
                  std::wstring::npos)
            << name;
    }
}

// The task starts the copy of the program that ran the migration, wherever it lies: the
// shipped definition with the program's own path put in (as XML text), nothing else changed.
TEST(ResumeTask, DefinitionStartsThisProgramsOwnPath) {
    fw::CComInit com(COINIT_APARTMENTTHREADED);
    for (const wchar_t* name : {L"Tessaro.xml", L"Tessaro_64.xml"}) {
        const std::wstring shipped = GetAppDir() + L"\\..\\dist\\" + name;
        HANDLE file = ::CreateFileW(shipped.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
        // The file is read as UTF-16 text, two bytes per character; a leading byte order mark is
        // removed so the XML text starts at its first tag.
        std::wstring definition(::GetFileSize(file, nullptr) / 2, L'\0');
        DWORD read = 0;
        ::ReadFile(file, &definition[0], static_cast<DWORD>(definition.size() * 2), &read, nullptr);
        ::CloseHandle(file);
        if (!definition.empty() && definition[0] == 0xFEFF) definition.erase(0, 1);

        // The second path holds &, < and >, which ResumeTaskDocument must escape for the document
        // to parse and give the path back unchanged.
        for (const wchar_t* program : {L"D:\\Unpacked copy\\Tessaro.exe", L"C:\\Tools & <more>\\Tessaro.exe"}) {
            const std::wstring document = ResumeTaskDocument(definition, program);
            ASSERT_FALSE(document.empty()) << name;
            fw::CComPtr<IXMLDOMDocument> doc;
            ASSERT_HRESULT_SUCCEEDED(CreateRulesDocument(&doc));
            BSTR text = ::SysAllocString(document.c_str());
            VARIANT_BOOL ok = VARIANT_FALSE;
            doc->loadXML(text, &ok);
            ::SysFreeString(text);
            ASSERT_EQ(ok, VARIANT_TRUE) << name << " with " << program;
            auto value = [&](const wchar_t* xpath) {
                fw::CComPtr<IXMLDOMNode> node;
                BSTR query = ::SysAllocString(xpath);
                doc->selectSingleNode(query, &node);
                ::SysFreeString(query);
                std::wstring result;
                if (node) {
                    BSTR t = nullptr;
                    node->get_text(&t);
                    if (t) result = t;
                    ::SysFreeString(t);
                }
                return result;
            };
            // The command is the program path wrapped in double quotes.
            EXPECT_EQ(value(L"/Task/Actions/Exec/Command"), L"\"" + std::wstring(program) + L"\"");
            EXPECT_EQ(value(L"/Task/Actions/Exec/Arguments"), L"/config");
            EXPECT_EQ(value(L"/Task/Triggers/LogonTrigger/Enabled"), L"true");
        }
    }
    // A definition without an Exec Command element gives an empty document.
    EXPECT_EQ(ResumeTaskDocument(L"<Task><Actions/></Task>", L"C:\\T.exe"), L"") << "no program to replace";
}

}  // namespace
