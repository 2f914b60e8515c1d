/*
 * Checks the helpers behind the end pages: reading an installed-program list sent as a UTF-16
 * file, turning two network flags into a status code and its text key, picking the support address
 * by language id, finding the first tool on disk from an ordered candidate list, and the shared
 * copy folder of the program-list dialog. Files are built in a TempDir per test, so each test
 * starts from an empty folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/end/configuration_page.h"
#include "pages/end/sw_list.h"
#include "temp_dir.h"

namespace {

// Writes each UTF-16 code unit low byte first, after an optional FF FE mark; L"AB" gives FF FE 41
// 00 42 00. A non-BMP character would need a surrogate pair in text, since each wchar_t becomes
// exactly two bytes.
std::string Utf16File(const std::wstring& text, bool bom = true) {
    std::string bytes = bom ? std::string("\xFF\xFE", 2) : std::string();
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

// Every case must parse and keep file order; CR LF and a bare LF both end a line, blank lines are
// dropped, and a marked file with no text parses to an empty list.
TEST(AppListReading, LinesInFileOrder) {
    struct Case {
        const char* what;
        std::wstring text;
        std::vector<std::wstring> names;
    } cases[] = {
        {"three names", L"Office\r\nPhoto Editor\r\nZip Tool\r\n", {L"Office", L"Photo Editor", L"Zip Tool"}},
        {"no line end after the last", L"B\r\nA", {L"B", L"A"}},
        {"line feeds only", L"One\nTwo\n", {L"One", L"Two"}},
        {"empty lines left out", L"One\r\n\r\nTwo\r\n", {L"One", L"Two"}},
        {"empty file", L"", {}},
        {"non-Latin names", L"\u0424\u043E\u0442\u043E\r\n\uD55C\uAE00\r\n", {L"\u0424\u043E\u0442\u043E", L"\uD55C\uAE00"}},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> names;
        EXPECT_TRUE(ParseAppList(Utf16File(c.text), names)) << c.what;
        EXPECT_EQ(names, c.names) << c.what;
    }
}

// The list starts non-empty, so the checks show that a refused file clears it rather than leaving
// stale names. Each refusal has one cause: no mark, a trailing odd byte, or a zero code unit after
// "A"; even an empty input is refused.
TEST(AppListReading, NotUtf16IsRefused) {
    std::vector<std::wstring> names{L"stale"};
    EXPECT_FALSE(ParseAppList("Office\r\nZip Tool\r\n", names)) << "8-bit text";
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(ParseAppList(Utf16File(L"Office", false), names)) << "no byte-order mark";
    EXPECT_FALSE(ParseAppList(Utf16File(L"Office") + "x", names)) << "an odd number of bytes";
    EXPECT_FALSE(ParseAppList(std::string("\xFF\xFE" "A\0\0\0B\0", 8), names)) << "a NUL character";
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(ParseAppList("", names));
}

// When the first flag is false, the result is 103 whatever the second flag is; only the first flag
// being true lets the second choose between 101 and 102.
TEST(Configuration, NetworkStatus) {
    EXPECT_EQ(NetworkStatusFrom(true, true), 101);
    EXPECT_EQ(NetworkStatusFrom(true, false), 102);
    EXPECT_EQ(NetworkStatusFrom(false, true), 103);
    EXPECT_EQ(NetworkStatusFrom(false, false), 103);
    EXPECT_STREQ(NetworkStatusKey(101), L"DESC8");
    EXPECT_STREQ(NetworkStatusKey(102), L"DESC81");
    EXPECT_STREQ(NetworkStatusKey(103), L"DESC82");
}

// Only the exact id "1042" selects the Korean address; every other id, including an empty one,
// falls back to the default.
TEST(Configuration, SupportAddressByLanguage) {
    EXPECT_STREQ(SupportUrlFor(L"1042"), config_settings::kSupportUrlKorean);
    for (const wchar_t* other : {L"1033", L"1049", L"3082", L""}) EXPECT_STREQ(SupportUrlFor(other), config_settings::kSupportUrl);
}

// Candidates are tried in list order. A folder named "tool.exe" under V6 must not count, so V6 is
// skipped. Writing V5 after V4 makes V5 the answer because it comes earlier in the list.
TEST(Configuration, RecoveryToolIsTheFirstExistingCandidate) {
    TempDir dir;
    const std::vector<std::wstring> candidates = {L"V6\\tool.exe", L"V5\\tool.exe", L"V4\\tool.exe"};
    EXPECT_EQ(FindFirstExisting(dir.path(), candidates), L"") << "none installed";
    ::CreateDirectoryW((dir / L"V6").c_str(), nullptr);
    ::CreateDirectoryW((dir / L"V6\\tool.exe").c_str(), nullptr);  // a folder of that name is no tool
    ::CreateDirectoryW((dir / L"V5").c_str(), nullptr);
    ::CreateDirectoryW((dir / L"V4").c_str(), nullptr);
    dir.Write(L"V4\\tool.exe", "MZ");
    EXPECT_EQ(FindFirstExisting(dir.path(), candidates), dir / L"V4\\tool.exe");
    dir.Write(L"V5\\tool.exe", "MZ");
    EXPECT_EQ(FindFirstExisting(dir.path(), candidates), dir / L"V5\\tool.exe") << "the newer version wins";
}

// The expected path ends in a backslash, so callers can append a file name directly.
TEST(AppListDialog, CommonCopyFolder) {
    wchar_t all[MAX_PATH] = {};
    ASSERT_GT(::GetEnvironmentVariableW(L"ALLUSERSPROFILE", all, MAX_PATH), 0u);
    EXPECT_EQ(CSWList::CommonCopyFolder(), std::wstring(all) + L"\\VelkorTessaro\\");
}

}  // namespace
