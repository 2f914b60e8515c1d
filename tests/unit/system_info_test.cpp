/*
 * Checks how system facts are read and judged: version classification, architecture and edition
 * from the management service, start-up refusals, the administrator test, and the tool folder and
 * ending chosen by architecture. Most tests feed fixed facts into pure functions; those that read
 * this PC skip unless the simulated-PC environment variable names "unit" (64-bit) or "unit32"
 * (32-bit). SystemInfo is built as {osCode, editionCode, archCode, uiLanguage} throughout.
 */
#include <gtest/gtest.h>

#include "engine/system_info.h"
#include "engine/usmt_driver.h"
#include "framework/handles.h"

namespace {

TEST(SystemInfo, ClassifiesVersions) {
    const struct {
        const char* what;
        OsVersionFacts facts;
        int code;
    } cases[] = {
        {"XP Professional SP3", {5, 1, 0, L"Service Pack 3"}, 1},
        {"XP Professional SP2", {5, 1, 0, L"service pack 2"}, 1},
        {"XP Professional SP1", {5, 1, 0, L"Service Pack 1"}, 5},
        {"XP without service pack", {5, 1, 0, L""}, 5},
        {"XP Home SP3", {5, 1, VER_SUITE_PERSONAL, L"Service Pack 3"}, 5},
        {"2000 SP4", {5, 0, 0, L"Service Pack 4"}, 5},
        {"Server 2003 SP2", {5, 2, 0, L"Service Pack 2"}, 0},
        {"Server 2003 SP1", {5, 2, 0, L"Service Pack 1"}, 5},
        {"Vista", {6, 0, 0, L""}, 2},
        {"7 SP1", {6, 1, 0, L"Service Pack 1"}, 3},
        {"8", {6, 2, 0, L""}, 0},
        {"10", {10, 0, 0, L""}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ClassifyOsVersion(c.facts), c.code) << c.what;
}

TEST(SystemInfo, OsDetailsFromTheManagementService) {
    // The values 11 and 1 are checked against edition codes 5 and 1; business is passed only to
    // show that an architecture text other than "64-bit" gives 7.
    long starter = 11, ultimate = 1, business = 6;
    SystemInfo info;
    ApplyOsDetails(info, L"64-bit", &ultimate);
    EXPECT_EQ(info.archCode, 8);
    EXPECT_EQ(info.editionCode, 1);
    ApplyOsDetails(info, L"32-bit", &starter);
    EXPECT_EQ(info.archCode, 7);
    EXPECT_EQ(info.editionCode, 5);
    // XP reports neither property: 32-bit, edition as it was.
    info.editionCode = 6;
    ApplyOsDetails(info, nullptr, nullptr);
    EXPECT_EQ(info.archCode, 7);
    EXPECT_EQ(info.editionCode, 6);
    ApplyOsDetails(info, L"6", &business);
    EXPECT_EQ(info.archCode, 7);
}

TEST(SystemInfo, StartupRefusals) {
    const struct {
        const char* what;
        SystemInfo info;
        bool notAdmin;
        const wchar_t* key;
    } cases[] = {
        {"7, administrator", {3, 1, 8, 1033}, false, nullptr},
        {"7 Starter", {3, 5, 7, 1033}, false, L"STARTER"},
        {"edition 88", {3, 88, 8, 1033}, false, L"STARTER"},
        {"Starter of an old system", {5, 5, 7, 1033}, true, L"STARTER"},
        {"XP SP1", {5, 0, 7, 1033}, false, L"XP"},
        {"XP SP1, standard user", {5, 0, 7, 1033}, true, L"XP"},
        {"XP SP3, standard user", {1, 0, 7, 1033}, true, L"PRIVILEGE"},
        {"unlisted version", {0, 48, 8, 1033}, false, nullptr},
    };
    for (const auto& c : cases) {
        // The cases show the order of checks: STARTER wins over both an old system and a standard
        // user, on osCode 5 the XP key wins over PRIVILEGE, and osCode 0 with edition 48 is not
        // refused.
        const wchar_t* key = StartupRefusalKey(c.info, c.notAdmin);
        if (!c.key) EXPECT_EQ(key, nullptr) << c.what;
        else EXPECT_STREQ(key, c.key) << c.what;
    }
}

TEST(SystemInfo, AdministratorTestNeedsBothWitnesses) {
    // Only this combination reports a standard user; a true token witness, an administrator
    // privilege or a failed query each let the wizard run.
    EXPECT_TRUE(NotAdministratorFrom(true, USER_PRIV_USER, false));
    EXPECT_FALSE(NotAdministratorFrom(true, USER_PRIV_USER, true));  // the token says administrator
    EXPECT_FALSE(NotAdministratorFrom(true, USER_PRIV_ADMIN, false));
    EXPECT_FALSE(NotAdministratorFrom(false, USER_PRIV_USER, false));  // the query failed: run
}

TEST(SystemInfo, SystemDriveAndProfileFolder) {
    std::wstring drive = GetSystemDrive();
    ASSERT_EQ(drive.size(), 2u);
    EXPECT_EQ(drive[1], L':');
    std::wstring profile = GetProfileFolderName();
    EXPECT_FALSE(profile.empty());
    EXPECT_EQ(profile.find(L'\\'), std::wstring::npos);
    EXPECT_GT(GetSystemDriveFreeSpace(), 0.0f);
}

}  // namespace

namespace {

// Which simulated PC the tests run on: "unit" is a 64-bit PC, "unit32" a 32-bit one.
std::wstring TestPc() {
    wchar_t value[64] = {};
    ::GetEnvironmentVariableW(L"TESSARO_PC", value, 64);
    return value;
}

}  // namespace

TEST(SystemInfo, ThisPcArchitectureChoosesToolsAndEnding) {
    const struct {
        WORD native;
        bool remoteExit;
    } endings[] = {
        {PROCESSOR_ARCHITECTURE_INTEL, true},
        {PROCESSOR_ARCHITECTURE_AMD64, false},
    };
    for (const auto& e : endings) EXPECT_EQ(EndsThroughRemoteExit(e.native), e.remoteExit) << e.native;
    EXPECT_STREQ(ToolFolder(kArch32), L"x86");
    EXPECT_STREQ(ToolFolder(kArch64), L"x64");

    // The facts of the PC the tests run on, as the wizard reads them at start-up.
    const std::wstring pc = TestPc();
    if (pc != L"unit" && pc != L"unit32") GTEST_SKIP() << "not on a known simulated PC";
    // QueryOsDetails runs with COM initialized apartment-threaded on this thread and must return
    // 0.
    fw::CComInit com(COINIT_APARTMENTTHREADED);
    SystemInfo info;
    ASSERT_EQ(QueryOsDetails(info), 0);
    SYSTEM_INFO native{};
    ::GetNativeSystemInfo(&native);
    if (pc == L"unit32") {
        EXPECT_EQ(info.archCode, kArch32);
        EXPECT_STREQ(ToolFolder(info.archCode), L"x86");
        EXPECT_TRUE(EndsThroughRemoteExit(native.wProcessorArchitecture));
    } else {
        EXPECT_EQ(info.archCode, kArch64);
        EXPECT_STREQ(ToolFolder(info.archCode), L"x64");
        EXPECT_FALSE(EndsThroughRemoteExit(native.wProcessorArchitecture));
    }
}

namespace {

TEST(SystemInfo, ToolFolderIsX86OnlyForA32BitSystem) {
    // A code that could not be read (0) names the folder the tools run from, not x86.
    const struct {
        int archCode;
        const wchar_t* folder;
    } cases[] = {{7, L"x86"}, {8, L"x64"}, {0, L"x64"}, {9, L"x64"}};
    for (const auto& c : cases) EXPECT_STREQ(ToolFolder(c.archCode), c.folder) << c.archCode;
}

TEST(SystemInfo, FactsTheManagementServiceLeftEmptyComeFromTheSystem) {
    const struct {
        const char* what;
        SystemInfo before;
        LANGID userLanguage;
        int nativeArch;
        LANGID language;
        int arch;
    } cases[] = {
        {"query failed: nothing read", {3, 0, 0, 0}, 1033, 8, 1033, 8},
        {"query failed on a 32-bit PC", {3, 0, 0, 0}, 1042, 7, 1042, 7},
        {"query gave both", {3, 1, 7, 1031}, 1033, 8, 1031, 7},
        {"query ran but listed no system", {3, 0, 0, 1033}, 1033, 8, 1033, 8},
    };
    for (const auto& c : cases) {
        SystemInfo info = c.before;
        // Only zero fields are filled, uiLanguage from the user's language and archCode from the
        // native code, so a read 1031 or 7 survives even where the native code is 8, and osCode is
        // never touched.
        FillMissingSystemFacts(info, c.userLanguage, c.nativeArch);
        EXPECT_EQ(info.uiLanguage, c.language) << c.what;
        EXPECT_EQ(info.archCode, c.arch) << c.what;
        EXPECT_EQ(info.osCode, c.before.osCode) << c.what;
    }
}

TEST(SystemInfo, NativeArchitectureOfThisPc) {
    // The unit-test PCs: "unit32" is a 32-bit system, the others are 64-bit.
    wchar_t pc[32] = {};
    ::GetEnvironmentVariableW(L"TESSARO_PC", pc, 32);
    if (!pc[0]) GTEST_SKIP() << "not on a simulated PC";
    EXPECT_EQ(NativeArchCode(), std::wstring(pc) == L"unit32" ? 7 : 8);
}

}  // namespace
