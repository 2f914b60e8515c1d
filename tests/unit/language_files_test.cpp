#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "wizard/show_message.h"
#include "app/tessaro_dlg.h"
#include "wizard/wizard_codes.h"
#include "services/services.h"

// Checks the language files as shipped in the program folder (UTF-16LE), read with the same
// private-profile functions the wizard uses.
namespace {

using Section = std::map<std::wstring, std::wstring>;
using LanguageFile = std::map<std::wstring, Section>;

std::wstring ShippedLanguageFile(const wchar_t* name) {
    return GetAppDir() + L"\\..\\dist\\Lang\\" + name;
}

// Splits a double-zero-terminated list as the private-profile functions return it.
std::vector<std::wstring> SplitList(const std::vector<wchar_t>& buffer, DWORD length) {
    std::vector<std::wstring> items;
    for (DWORD i = 0; i < length && buffer[i];) {
        std::wstring item(&buffer[i]);
        i += static_cast<DWORD>(item.size()) + 1;
        items.push_back(item);
    }
    return items;
}

LanguageFile ReadLanguageFile(const std::wstring& path) {
    LanguageFile file;
    std::vector<wchar_t> names(16384);
    DWORD n = ::GetPrivateProfileSectionNamesW(names.data(), static_cast<DWORD>(names.size()), path.c_str());
    for (const auto& sectionName : SplitList(names, n)) {
        std::vector<wchar_t> lines(32768);
        DWORD m = ::GetPrivateProfileSectionW(sectionName.c_str(), lines.data(), static_cast<DWORD>(lines.size()),
                                              path.c_str());
        Section& section = file[sectionName];
        for (const auto& line : SplitList(lines, m)) {
            size_t eq = line.find(L'=');
            if (eq != std::wstring::npos) section[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return file;
}

bool HasHangul(const std::wstring& text) {
    for (wchar_t c : text)
        if (c >= 0xAC00 && c <= 0xD7A3) return true;
    return false;
}

// Every section and key the wizard reads.
const std::map<std::wstring, std::vector<std::wstring>> kKeysRead = {
    {L"COMMON", {L"BACK", L"CANCEL", L"CLOSE", L"COMPLETE", L"CONNECT", L"CREATE", L"FAILED", L"FILE", L"FINISH", L"FOLDER",
                 L"NEXT", L"NO", L"OK", L"PROGRESS", L"READY", L"RECEIVEPC", L"RETRY", L"SAVE", L"SENDPC",
                 L"TNETWORK", L"TUSB", L"UNIT1", L"UNIT2", L"UNIT3", L"UNIT4", L"UNIT5", L"YES"}},
    {L"MAIN", {L"BATTERY", L"BATTERYDESC", L"HELPTOOLTIP"}},
    {L"MESSAGE", {L"ACCOUNT", L"ACCOUNTDESC", L"ARCI", L"BATTERY", L"CONNECTIONCLOSED", L"CREATE", L"DISK",
                  L"DISKDESC", L"DISKFAIL", L"DISKFAILDESC", L"EXIT", L"EXITDESC", L"EXITDESC1", L"FILEFAILED",
                  L"INVALIDFILE", L"IPINVALID", L"IPINVALIDDesc", L"KEY", L"LANG", L"LOADFAIL", L"NETCONNECT",
                  L"NEWSCAN", L"NOSYSTEM", L"NTCONFIGTCPWAIT", L"PRIVILEGE", L"REBOOT", L"REBOOTDESC", L"RESUME",
                  L"SCANFAIL", L"STARTER", L"USBCOPY", L"USBLOAD", L"VER", L"WMILANG", L"XP"}},
    {L"INTRO", {L"INSTALLDESC", L"INSTALLLINK"}},
    {L"SELECTMIGRATIONTYPE", {L"NETWORK", L"PAGEDESC", L"TITLE1", L"TITLE2", L"USB"}},
    {L"SELECTDATA", {L"ADVANCED", L"BOX", L"DESKTOP", L"DOCUMENT", L"FAVORITES", L"MAIL", L"MUSIC", L"PAGEDESC",
                     L"PICTURE", L"SYSTEM", L"TITLE", L"VIDEO"}},
    {L"SELECTDATASTORE", {L"NOUSB1", L"NOUSB2", L"PAGEDESC", L"SIZE1", L"SIZE2", L"TITLE"}},
    {L"ACCOUNT", {L"CREATE", L"EXCLUDE", L"NEWACCOUNTTITLE", L"PAGEDESC", L"SELECT", L"TITLE1", L"TITLE2"}},
    {L"NTCONFIG", {L"BUBBLE1", L"BUBBLE2", L"BUBBLE3", L"BUBBLE4", L"CONNFAIL", L"CONNMANUAL", L"FINDFAIL",
                   L"PAGEDESC", L"SENDPC", L"TITLE", L"WAITDESC"}},
    {L"NTCONFIGTCP", {L"BUBBLE1", L"BUBBLE2", L"BUBBLE3", L"BUBBLE4", L"IPSEARCH", L"PAGEDESC", L"RECEIVEPC",
                      L"TITLE"}},
    {L"IPLIST", {L"KEY", L"PAGEDESC", L"TYPE"}},
    {L"RUN", {L"ACCOUNT", L"BUBBLE1", L"BUBBLE2", L"COPY", L"FINISHSCAN", L"INIT", L"INITIALIZE", L"LOAD",
              L"PAGEDESC", L"PERCENT", L"SCAN", L"SERVERLOAD", L"TIME", L"TITLE1", L"TITLE3"}},
    {L"FINISH", {L"DESC1", L"DESC21", L"DESC22", L"DESC3", L"DESC4", L"PAGEDESC", L"TITLE1", L"TITLE2", L"TITLE3"}},
    {L"COMPLETE", {L"DESC1", L"PAGEDESC", L"PAGEDESCFAIL", L"PEERGONE", L"TITLE1", L"TITLE2", L"TITLE3", L"TITLE_CONNECTION_RESULT",
                   L"TITLE_STATE", L"TITLE_TRANS_METHOD"}},
    {L"CONFIGURATION", {L"DESC1", L"DESC10", L"DESC11", L"DESC13", L"DESC2", L"DESC3", L"DESC4", L"DESC5",
                        L"DESC6", L"DESC7", L"DESC8", L"DESC81", L"DESC82", L"PAGEDESC", L"TITLE"}},
};

TEST(LanguageFiles, EnglishHasATextForEveryKeyTheWizardReads) {
    LanguageFile english = ReadLanguageFile(ShippedLanguageFile(L"LangENG.ini"));
    for (const auto& [section, keys] : kKeysRead)
        for (const auto& key : keys) {
            auto found = english[section].find(key);
            ASSERT_NE(found, english[section].end()) << section << L"/" << key;
            EXPECT_FALSE(found->second.empty()) << section << L"/" << key;
            EXPECT_LT(found->second.size(), 260u) << section << L"/" << key;
        }
}

// Korean is a main audience: every English text has a Korean one, written in Hangul except the
// few that are the same in both (units, product names).
TEST(LanguageFiles, KoreanTranslatesEveryEnglishKey) {
    LanguageFile english = ReadLanguageFile(ShippedLanguageFile(L"LangENG.ini"));
    LanguageFile korean = ReadLanguageFile(ShippedLanguageFile(L"LangKOR.ini"));
    ASSERT_FALSE(english.empty());
    const std::set<std::wstring> sameInBoth = {L"COMMON/UNIT2", L"COMMON/UNIT3", L"COMMON/UNIT4"};
    for (const auto& [sectionName, section] : english)
        for (const auto& [key, text] : section) {
            std::wstring name = sectionName + L"/" + key;
            auto found = korean[sectionName].find(key);
            ASSERT_NE(found, korean[sectionName].end()) << name;
            const std::wstring& translated = found->second;
            EXPECT_FALSE(translated.empty()) << name;
            EXPECT_LT(translated.size(), 260u) << name;
            if (sameInBoth.count(name)) continue;
            EXPECT_TRUE(HasHangul(translated)) << name;
        }
    // Nothing in Korean that English lacks: a key spelled differently would never be read.
    for (const auto& [sectionName, section] : korean)
        for (const auto& [key, text] : section)
            EXPECT_TRUE(english[sectionName].count(key)) << sectionName << L"/" << key;
}

// The headings of the yes/no questions ask: the answer decides what happens, so a text that
// states what will happen anyway (a resumed transfer, say) would mislead whoever says No.
TEST(LanguageFiles, YesNoQuestionsAsk) {
    for (const wchar_t* name : {L"LangENG.ini", L"LangKOR.ini"}) {
        LanguageFile file = ReadLanguageFile(ShippedLanguageFile(name));
        for (const wchar_t* key : {L"NEWSCAN", L"REBOOT", L"RESUME"}) {
            const std::wstring& text = file[L"MESSAGE"][key];
            EXPECT_TRUE(!text.empty() && text.back() == L'?') << name << L" MESSAGE/" << key << L": " << text;
        }
        // The quit question shares its heading with the end-of-run notices: there the body asks.
        const std::wstring& quit = file[L"MESSAGE"][L"EXITDESC"];
        EXPECT_TRUE(!quit.empty() && quit.back() == L'?') << name << L" MESSAGE/EXITDESC: " << quit;
    }
}

// A notice shown with a single OK button never reads as a question: the heading of every
// end-of-run notice (the quit question's heading among them) states, it does not ask.
TEST(LanguageFiles, EndOfRunNoticesDoNotAsk) {
    const int reasons[] = {0, 10, 11, 12, 222, 223, 224, 226, 229, 57};
    for (const wchar_t* name : {L"LangENG.ini", L"LangKOR.ini"}) {
        LanguageFile file = ReadLanguageFile(ShippedLanguageFile(name));
        for (int reason : reasons) {
            EndMessage message = EndMessageFor(reason);
            ASSERT_EQ(message.style, kMsgInfo) << reason;
            for (const wchar_t* key : {message.heading, message.body}) {
                const std::wstring& text = file[L"MESSAGE"][key];
                EXPECT_FALSE(text.empty()) << name << L" MESSAGE/" << key;
                EXPECT_NE(text.back(), L'?') << name << L" reason " << reason << L" MESSAGE/" << key << L": " << text;
            }
        }
    }
}

}  // namespace
