/*
 * Checks how CLanguage picks a language file and a help file from an interface language id, how
 * GetLangText reads section and key texts from the chosen file, and how the number formatters
 * build texts from unit names kept in that same file. The first test drives LoadLanguageFor alone,
 * while the text tests set iniPath and langId by hand. The NumberTexts fixture points the shared
 * object returned by Language() at a temporary units file and puts the saved copy back afterwards,
 * so later tests see the original state.
 */
#include <gtest/gtest.h>

#include "services/language.h"
#include "temp_dir.h"
#include "wizard/show_message.h"

namespace {

// One expected outcome per language id: the file names expected after the two given folders, and
// the value LoadLanguageFor must return, which the test calls refused.
struct LanguageCase {
    LANGID id;
    const wchar_t* languageFile;
    const wchar_t* helpFile;
    bool refused;
};

TEST(Language, ChoosesFilesByInterfaceLanguage) {
    const LanguageCase cases[] = {
        {1033, L"LangENG.ini", L"help_eng.chm", false},  {1042, L"LangKOR.ini", L"help_kor.chm", false},
        {1051, L"LangSLO.ini", L"help_SLK.chm", false},  {1043, L"LangDUT.ini", L"help_dut.chm", false},
        {3076, L"LangCHT.ini", L"help_CHT.chm", false},  {1028, L"LangCHT.ini", L"help_CHT.chm", false},
        {2077, L"LangSVE.ini", L"help_SVE.chm", false},  {1049, L"LangRUS.ini", L"help_RUS.chm", true},
        {1058, L"LangRUS.ini", L"help_RUS.chm", true},   {1050, L"LangSCR.ini", L"help_SCR.chm", true},
        {2074, L"LangSCC.ini", L"help_SCC.chm", false},  {1041, L"LangENG.ini", L"help_eng.chm", false},
        {0, L"LangENG.ini", L"help_eng.chm", false},
    };
    // A fresh CLanguage for each case keeps an earlier id from carrying over; ids with no file of
    // their own, such as 1041 or 0, end on the English files.
    for (const auto& c : cases) {
        CLanguage table;
        bool refused = table.LoadLanguageFor(c.id, L"C:\\P\\Lang\\", L"C:\\P\\Help\\");
        EXPECT_EQ(refused, c.refused) << c.id;
        // The id is kept as given even when the files fall back to English.
        EXPECT_EQ(table.langId, c.id);
        EXPECT_EQ(table.iniPath, std::wstring(L"C:\\P\\Lang\\") + c.languageFile) << c.id;
        EXPECT_EQ(table.helpPath, std::wstring(L"C:\\P\\Help\\") + c.helpFile) << c.id;
    }
}

TEST(Language, TextsComeFromTheFileAndAreEmptyWhenMissing) {
    TempDir dir;
    // 300 characters, more than the 259 the reader gives back, to show that a long text is cut
    // rather than refused.
    std::string longValue(300, 'x');
    // The second section is cut off in the middle of a line, as a damaged file would be.
    dir.Write(L"LangTST.ini", "[COMMON]\r\nNEXT=Next\r\nLONG=" + longValue + "\r\n[MAIN]\r\nBATTERYDE");
    CLanguage table;
    table.iniPath = dir / L"LangTST.ini";
    // Set by hand instead of through LoadLanguageFor so the test reads its own file; GetLangIdText
    // then gives this id as decimal text.
    table.langId = 1042;

    EXPECT_EQ(table.GetLangText(L"COMMON", L"NEXT"), L"Next");
    EXPECT_EQ(table.GetLangText(L"COMMON", L"LONG"), std::wstring(259, L'x'));
    EXPECT_EQ(table.GetLangText(L"COMMON", L"BACK"), L"");
    EXPECT_EQ(table.GetLangText(L"NOSECTION", L"NEXT"), L"");
    // The file ends before this key's '=', so the key counts as missing.
    EXPECT_EQ(table.GetLangText(L"MAIN", L"BATTERYDESC"), L"");
    EXPECT_EQ(table.GetLangText(L"COMMON", L""), L"");
    EXPECT_EQ(table.GetLangIdText(), L"1042");

    // A file that does not exist gives empty texts, not a failure.
    table.iniPath = dir / L"Missing.ini";
    EXPECT_EQ(table.GetLangText(L"COMMON", L"NEXT"), L"");
}

// The shipped files are UTF-16LE: a non-Latin text must come back whole.
TEST(Language, ReadsUnicodeLanguageFiles) {
    TempDir dir;
    std::string utf16 = "\xFF\xFE";
    // Each UTF-16 unit is written low byte first after the FF FE byte order mark, which is the
    // little-endian layout the reader has to recognise.
    for (wchar_t c : std::wstring(L"[MESSAGE]\r\nWMILANG=\u042F\u0437\u044B\u043A\r\n")) {
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    dir.Write(L"LangRUS.ini", utf16);
    CLanguage table;
    table.iniPath = dir / L"LangRUS.ini";
    EXPECT_EQ(table.GetLangText(L"MESSAGE", L"WMILANG"), L"\u042F\u0437\u044B\u043A");
}

class NumberTexts : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps a copy of the shared language object so TearDown can restore it after the test
        // points it at units.ini.
        saved_ = Language();
        // As the expectations read them, UNIT1 to UNIT4 are the size units in rising order and
        // UNIT5 is the word for a file count.
        dir_.Write(L"units.ini", "[COMMON]\r\nUNIT1=B\r\nUNIT2=KB\r\nUNIT3=MB\r\nUNIT4=GB\r\nUNIT5=files\r\n");
        Language().iniPath = dir_ / L"units.ini";
    }
    void TearDown() override { Language() = saved_; }

private:
    TempDir dir_;
    CLanguage saved_;
};

TEST_F(NumberTexts, FormatSizePicksTheLargestFittingUnit) {
    const struct {
        uint64_t bytes;
        const wchar_t* text;
    } cases[] = {
        {0, L"0 B"},
        {1023, L"1023 B"},
        {1024, L"1.00 KB"},
        {1536, L"1.50 KB"},
        {1048575, L"1024.00 KB"},  // 1023.999 KB shown with two decimals
        {1048576, L"1.00 MB"},
        {1073741824ull, L"1.00 GB"},
        {1ull << 40, L"1024.00 GB"},  // there is no larger unit
    };
    // For 1536 bytes: 1536 / 1024 = 1.5, still under 1024 KB, so it shows as 1.50 KB; 1048575
    // stays in KB as 1023.999, which rounds to 1024.00 at two decimals.
    for (const auto& c : cases) EXPECT_EQ(FormatSize(c.bytes), c.text) << c.bytes;
}

TEST_F(NumberTexts, FormatFileCount) {
    EXPECT_EQ(FormatFileCount(0), L"0 files");
    EXPECT_EQ(FormatFileCount(1234), L"1234 files");
}

}  // namespace
