/*
 * Tests how the install package is found and copied. InstallPackageSource names the Tessaro folder
 * beside the program file, and CopyInstallPackageTo copies that folder into a chosen folder,
 * returning false and filling the error text on failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/unit/temp_dir.h"
#include "wizard/install_package.h"

namespace {

TEST(InstallPackage, SourceIsTheTessaroSubfolderOfTheProgramFolder) {
    // The source is the program file's folder plus Tessaro, and this holds for a drive root too.
    EXPECT_EQ(InstallPackageSource(L"C:\\Program Files\\Velkor Tessaro\\Tessaro.exe"),
              L"C:\\Program Files\\Velkor Tessaro\\Tessaro");
    EXPECT_EQ(InstallPackageSource(L"E:\\Tessaro.exe"), L"E:\\Tessaro");
}

class InstallPackageCopy : public ::testing::Test {
protected:
    void SetUp() override {
        ::CreateDirectoryW((program / L"Tessaro").c_str(), nullptr);
        ::CreateDirectoryW((program / L"Tessaro\\Lang").c_str(), nullptr);
        program.Write(L"Tessaro\\Tessaro.exe", "MZ");
        program.Write(L"Tessaro\\Lang\\LangENG.ini", "[COMMON]");
    }
    TempDir program;
    TempDir stick;
};

TEST_F(InstallPackageCopy, CopiesThePackageFolderIntoTheChosenFolder) {
    stick.Write(L"other.txt", "x");
    ::CreateDirectoryW((stick / L"Tessaro").c_str(), nullptr);
    stick.Write(L"Tessaro\\Tessaro.exe", "an older program");

    std::wstring error;
    // An older package in the chosen folder is replaced and unrelated files stay.
    ASSERT_TRUE(CopyInstallPackageTo(program / L"Tessaro", stick.path(), error))
        << std::string(error.begin(), error.end());
    EXPECT_EQ(stick.Read(L"Tessaro\\Tessaro.exe"), "MZ");
    EXPECT_EQ(stick.Read(L"Tessaro\\Lang\\LangENG.ini"), "[COMMON]");
    EXPECT_EQ(stick.Read(L"other.txt"), "x");
}

TEST_F(InstallPackageCopy, ChoosingTheProgramFolderItselfCopiesNothing) {
    std::wstring error;
    // Choosing the folder that already holds the package succeeds without nesting a second Tessaro
    // inside the first.
    EXPECT_TRUE(CopyInstallPackageTo(program / L"Tessaro", program.path(), error));
    EXPECT_EQ(::GetFileAttributesW((program / L"Tessaro\\Tessaro").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(InstallPackageCopy, MissingPackageGivesTheCopierText) {
    std::wstring error;
    EXPECT_FALSE(CopyInstallPackageTo(program / L"Missing\\Tessaro", stick.path(), error));
    // The error is the copier's own not-found text for the source.
    EXPECT_EQ(error, program / L"Missing\\Tessaro not found");
}

}  // namespace
