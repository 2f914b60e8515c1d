/*
 * Tests CFolderCopier::Copy, which copies a file or a whole folder tree into a target, on small
 * trees laid out in a TempDir. After each call the tests read the copier's public errorText,
 * errorCode and depthLimit. Refused or impossible copies leave a single message with errorCode 0,
 * while a system failure leaves the system's code and its text. Most cases use a fresh copier for
 * each call so nothing carries over between calls. The static helpers CheckPath and AddBackslash
 * are checked on their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fileops/folder_copier.h"
#include "tests/unit/temp_dir.h"

namespace {

// A temp folder with helpers to lay out and inspect small trees (relative paths).
class FolderCopierTest : public ::testing::Test {
protected:
    // All helpers take paths relative to tmp. Dir ignores failure, so creating a folder that
    // already exists does no harm.
    void Dir(const std::wstring& rel) const { ::CreateDirectoryW((tmp / rel).c_str(), nullptr); }
    void File(const std::wstring& rel, const std::string& text) const { tmp.Write(rel, text); }
    std::string Text(const std::wstring& rel) const { return tmp.Read(rel); }
    bool Exists(const std::wstring& rel) const {
        return ::GetFileAttributesW((tmp / rel).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    // Names in a folder, sorted, without "." and "..".
    std::vector<std::wstring> Names(const std::wstring& rel) const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        // A missing folder gives an empty list, not a failure.
        HANDLE h = ::FindFirstFileW((tmp / rel + L"\\*").c_str(), &found);
        if (h == INVALID_HANDLE_VALUE) return names;
        do {
            std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") names.push_back(name);
        } while (::FindNextFileW(h, &found));
        ::FindClose(h);
        // Sorting makes results independent of enumeration order, by code unit, so "S" comes
        // before "a.txt".
        std::sort(names.begin(), names.end());
        return names;
    }
    // Source tree A: a.txt, S\s.txt, S\D\d.txt.
    void MakeTreeA() const {
        Dir(L"A");
        File(L"A\\a.txt", "a");
        Dir(L"A\\S");
        File(L"A\\S\\s.txt", "s");
        Dir(L"A\\S\\D");
        File(L"A\\S\\D\\d.txt", "d");
    }

    // Each test gets its own temp folder; copier serves tests that make only one Copy call.
    TempDir tmp;
    CFolderCopier copier;
};

// Copying A into the folder that already holds it succeeds and changes nothing. The parent matches
// whatever its case and with or without a trailing backslash.
TEST_F(FolderCopierTest, FolderIntoItsOwnParentHasNothingToDo) {
    MakeTreeA();
    std::wstring upper = tmp.path();
    ::CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    for (const std::wstring& parent : {tmp.path(), upper, tmp.path() + L"\\"}) {
        SCOPED_TRACE(testing::Message() << "parent " << std::string(parent.begin(), parent.end()));
        CFolderCopier fresh;
        EXPECT_TRUE(fresh.Copy(tmp / L"A", parent));
        EXPECT_EQ(fresh.errorText, L"No error");
        EXPECT_EQ(Names(L""), std::vector<std::wstring>{L"A"});
        EXPECT_EQ(Names(L"A"), (std::vector<std::wstring>{L"S", L"a.txt"}));
        EXPECT_EQ(fresh.depthLimit, -1);
    }
}

TEST_F(FolderCopierTest, FolderIntoAnotherFolderCopiesTheTreeAndReplacesFiles) {
    MakeTreeA();
    Dir(L"A\\Empty");
    Dir(L"T");
    Dir(L"T\\A");
    Dir(L"T\\A\\S");
    // The old text is longer than the new, so reading exactly "a" afterwards shows the old tail is
    // gone.
    File(L"T\\A\\a.txt", "old a, longer than the new one");
    File(L"T\\A\\S\\keep.txt", "k");
    File(L"T\\A\\S\\s.txt", "old s");
    ::SetFileAttributesW((tmp / L"T\\A\\S\\s.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    // s.txt was made read-only just before, so its new content shows the copier replaces read-only
    // files too.
    ASSERT_TRUE(copier.Copy(tmp / L"A", tmp / L"T")) << std::string(copier.errorText.begin(), copier.errorText.end());
    EXPECT_EQ(Text(L"T\\A\\a.txt"), "a");
    EXPECT_EQ(Text(L"T\\A\\S\\s.txt"), "s");
    EXPECT_EQ(Text(L"T\\A\\S\\D\\d.txt"), "d");
    EXPECT_EQ(Text(L"T\\A\\S\\keep.txt"), "k");  // nothing is deleted
    EXPECT_TRUE(Exists(L"T\\A\\Empty"));
    EXPECT_EQ(copier.depthLimit, -1);
    EXPECT_EQ(Text(L"A\\a.txt"), "a");  // nothing is moved

    // Running the same copy again over the result is fine.
    CFolderCopier again;
    EXPECT_TRUE(again.Copy(tmp / L"A", tmp / L"T"));
}

TEST_F(FolderCopierTest, FolderIntoItselfOrItsOwnSubfolderIsRefusedBeforeCopying) {
    // Such a copy could only be partial (the new copy would be listed again while it is
    // filled), so nothing is copied and the error says why.
    MakeTreeA();
    Dir(L"A\\X");
    Dir(L"A\\X\\X1");
    Dir(L"A\\Y");
    File(L"A\\Y\\y.txt", "y");
    const std::vector<std::wstring> before = Names(L"A");
    // The targets are A itself, subfolders at several depths, a different case and a trailing
    // backslash, and each must fail the same way.
    for (const wchar_t* target : {L"A", L"A\\S", L"A\\X", L"A\\S\\D", L"a\\s", L"A\\S\\"}) {
        SCOPED_TRACE(testing::Message() << std::string(target, target + wcslen(target)));
        CFolderCopier fresh;
        EXPECT_FALSE(fresh.Copy(tmp / L"A", tmp / target));
        // The message quotes the target exactly as passed. errorCode 0 marks a refusal by the
        // copier, not a system error.
        EXPECT_EQ(fresh.errorText, (tmp / target) + L" lies inside " + (tmp / L"A") + L"; choose a folder outside it");
        EXPECT_EQ(fresh.errorCode, 0u);
        EXPECT_EQ(fresh.depthLimit, -1);
        EXPECT_EQ(Names(L"A"), before);
        EXPECT_EQ(Names(L"A\\S"), (std::vector<std::wstring>{L"D", L"s.txt"}));
        EXPECT_EQ(Names(L"A\\X"), std::vector<std::wstring>{L"X1"});
    }
}

// AB begins with the text of A but lies outside it, so the inside check must compare whole path
// parts. The full tree, D included, is copied.
TEST_F(FolderCopierTest, TargetThatOnlySharesTheBeginningGetsNoDepthLimit) {
    MakeTreeA();
    Dir(L"AB");

    ASSERT_TRUE(copier.Copy(tmp / L"A", tmp / L"AB"));
    EXPECT_EQ(Text(L"AB\\A\\S\\D\\d.txt"), "d");
    EXPECT_EQ(Text(L"AB\\A\\a.txt"), "a");
}

// Each case gives its own text: a missing source, a missing target, or a folder copied onto a
// file. In every case nothing lands in T and f.txt is unchanged.
TEST_F(FolderCopierTest, FailuresLeaveOneErrorText) {
    MakeTreeA();
    Dir(L"T");
    File(L"f.txt", "f");
    struct Case {
        const wchar_t* source;
        const wchar_t* target;
        std::wstring expectedText;
    } cases[] = {
        {L"Missing", L"T", tmp / L"Missing not found"},
        {L"Missing\\deeper", L"T", tmp / L"Missing\\deeper not found"},
        {L"A", L"Nowhere", tmp / L"Nowhere not found"},
        {L"f.txt", L"Nowhere\\f.txt", tmp / L"Nowhere\\f.txt not found"},
        {L"A", L"f.txt", L"Wrong operation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.source, c.source + wcslen(c.source)) << " -> "
                                        << std::string(c.target, c.target + wcslen(c.target)));
        CFolderCopier fresh;
        EXPECT_FALSE(fresh.Copy(tmp / c.source, tmp / c.target));
        EXPECT_EQ(fresh.errorText, c.expectedText);
        EXPECT_EQ(fresh.errorCode, 0u);
        EXPECT_EQ(fresh.depthLimit, -1);
    }
    EXPECT_EQ(Names(L"T"), std::vector<std::wstring>{});
    EXPECT_EQ(Text(L"f.txt"), "f");
}

TEST_F(FolderCopierTest, SystemFailureGivesTheSystemText) {
    // T\A is a file, so the folder A cannot be filled there.
    MakeTreeA();
    Dir(L"T");
    File(L"T\\A", "in the way");

    EXPECT_FALSE(copier.Copy(tmp / L"A", tmp / L"T"));
    EXPECT_NE(copier.errorCode, 0u);
    // SystemErrorText turns the code into the system's message, which must hold more than blanks
    // and line ends.
    EXPECT_EQ(copier.errorText, SystemErrorText(copier.errorCode));
    EXPECT_NE(copier.errorText.find_first_not_of(L" \r\n"), std::wstring::npos);
    EXPECT_EQ(Text(L"T\\A"), "in the way");
}

TEST(FolderCopierErrorText, SystemMessageWithoutLineEnd) {
    // Built from a system code, CFExeption keeps the code and a message without its final line
    // end. Built from text, it keeps the text and sets the code to 0.
    CFExeption fromCode(static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(fromCode.code, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    ASSERT_FALSE(fromCode.text.empty());
    EXPECT_NE(fromCode.text.back(), L'\n');
    CFExeption fromText(std::wstring(L"Wrong operation"));
    EXPECT_EQ(fromText.code, 0u);
    EXPECT_EQ(fromText.text, L"Wrong operation");
}

TEST_F(FolderCopierTest, FilesOntoAFileAndIntoAFolder) {
    File(L"f.txt", "new");
    File(L"g.txt", "old");
    Dir(L"T");
    File(L"T\\f.txt", "old");
    ::SetFileAttributesW((tmp / L"T\\f.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    // A file copied onto a file replaces it. A target ending in a backslash means into that
    // folder, where the read-only f.txt is replaced as well.
    EXPECT_TRUE(copier.Copy(tmp / L"f.txt", tmp / L"g.txt"));
    EXPECT_EQ(Text(L"g.txt"), "new");
    CFolderCopier intoFolder;
    EXPECT_TRUE(intoFolder.Copy(tmp / L"f.txt", tmp / L"T\\"));
    EXPECT_EQ(Text(L"T\\f.txt"), "new");
}

TEST(FolderCopierPaths, CheckPathAndAddBackslash) {
    TempDir tmp;
    tmp.Write(L"f.txt", "f");
    // CheckPath tells a folder, a file and a missing path apart, and a path whose parent is
    // missing also counts as missing.
    EXPECT_EQ(CFolderCopier::CheckPath(tmp.path()), CFolderCopier::kPathFolder);
    EXPECT_EQ(CFolderCopier::CheckPath(tmp / L"f.txt"), CFolderCopier::kPathFile);
    EXPECT_EQ(CFolderCopier::CheckPath(tmp / L"none"), CFolderCopier::kPathMissing);
    EXPECT_EQ(CFolderCopier::CheckPath(tmp / L"none\\deeper"), CFolderCopier::kPathMissing);

    std::wstring path = L"C:\\x";
    // AddBackslash appends only when the path does not already end in one, so calling it twice is
    // harmless.
    CFolderCopier::AddBackslash(path);
    EXPECT_EQ(path, L"C:\\x\\");
    CFolderCopier::AddBackslash(path);
    EXPECT_EQ(path, L"C:\\x\\");
}

}  // namespace
