#include <gtest/gtest.h>

#include "engine/usb_drives.h"
#include "pages/choose/select_data_store.h"
#include "pages/run/run_migration.h"
#include "services/services.h"
#include "temp_dir.h"

namespace {

TEST(UsbRun, ElapsedText) {
    struct Case {
        int64_t seconds;
        const wchar_t* text;
    } cases[] = {
        {0, L"00:00:00"},
        {59, L"00:00:59"},
        {3600 + 2 * 60 + 3, L"01:02:03"},
        {23 * 3600 + 59 * 60 + 59, L"23:59:59"},
        {25 * 3600 + 60 + 1, L"01:01:01"},  // the hours within a day
        {-5, L"00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatElapsedText(c.seconds), c.text) << c.seconds;
}

TEST(UsbDrivePage, DrivePathFromDisplayName) {
    struct Case {
        const wchar_t* name;
        const wchar_t* path;
    } cases[] = {
        {L"STICK (E:)", L"E:"},
        {L"My (old) stick (F:)", L"F:"},  // the last parenthesis counts
        {L"G:", L"G:"},                    // no parenthesis: the whole name
        {L"(H:)", L"H:"},
        {L"Backup)", L"Backup"},
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(DrivePathFromDisplayName(c.name), c.path) << c.name;
}

TEST(UsbDrivePage, SizeLineShowsFreeSpaceOrShortfall) {
    const uint64_t gib = 1ULL << 30;
    EXPECT_EQ(DriveSizeLine(8 * gib, 2 * gib, L"free", L"missing"), FormatSize(8 * gib) + L" free");
    EXPECT_EQ(DriveSizeLine(2 * gib, 2 * gib, L"free", L"missing"), FormatSize(2 * gib) + L" free") << "exactly fits";
    EXPECT_EQ(DriveSizeLine(1 * gib, 3 * gib, L"free", L"missing"), FormatSize(2 * gib) + L" missing")
        << "the missing amount, not the free space";
    EXPECT_EQ(DriveSizeLine(0, 5 * gib, L"free", L"missing"), FormatSize(5 * gib) + L" missing");
}

// The run writes to the drive's letter; the shown name (a label only, where the shell hides
// drive letters) never becomes the path.
TEST(UsbDrivePage, PathComesFromTheDriveLetter) {
    const struct {
        const wchar_t* root;
        const wchar_t* path;
    } cases[] = {{L"E:\\", L"E:"}, {L"f:\\", L"f:"}, {L"G:", L"G:"}, {L"", L""}};
    for (const auto& c : cases) EXPECT_EQ(DriveLetterPath(c.root), c.path) << c.root;
    // Not a drive the run may write to: a label, an empty choice, a fixed disk (B: and C: here).
    for (const wchar_t* notUsb : {L"USB DISK", L"", L"C:", L"B:", L"STICK (E:)"})
        EXPECT_FALSE(IsListedUsbDrive(notUsb)) << notUsb;
}

// After the list is rebuilt (a volume came or went) the choice survives only on a listed
// drive that may be chosen; otherwise nothing is chosen and Next is off.
TEST(UsbDrivePage, ChoiceAfterTheListIsRebuilt) {
    const std::vector<std::wstring> roots = {L"E:\\", L"F:\\", L"G:\\"};
    const std::vector<bool> usable = {true, false, true};
    const struct {
        const wchar_t* chosen;
        int kept;
        const char* why;
    } cases[] = {
        {L"E:\\", 0, "still listed"},
        {L"G:\\", 2, "still listed, now at another place"},
        {L"g:\\", 2, "drive letters in either case"},
        {L"F:\\", -1, "now too small"},
        {L"H:\\", -1, "the chosen drive has gone"},
        {L"", -1, "nothing was chosen"},
    };
    for (const auto& c : cases) EXPECT_EQ(DriveChoiceAfterRefresh(c.chosen, roots, usable), c.kept) << c.why;
    EXPECT_EQ(DriveChoiceAfterRefresh(L"E:\\", {}, {}), -1) << "no drive left";
    const std::vector<std::wstring> seven = {L"D:\\", L"E:\\", L"F:\\", L"G:\\", L"H:\\", L"I:\\", L"J:\\"};
    EXPECT_EQ(DriveChoiceAfterRefresh(L"J:\\", seven, std::vector<bool>(7, true)), -1) << "a seventh drive has no button";
}

// Before a capture the store folder loses what an earlier run put beside its store, so a
// capture that fails leaves nothing for the new PC to apply with another PC's accounts.
TEST(UsbRun, CaptureStartRemovesTheEarlierRunsInformationFiles) {
    TempDir store;
    ::CreateDirectoryW((store / L"USMT").c_str(), nullptr);
    for (const std::wstring& name : {std::wstring(L"PCInfo.txt"), std::wstring(L"Applist.ini"),
                                     std::wstring(L"migCustom.xml"), std::wstring(L"USMT\\USMT.MIG"),
                                     std::wstring(L"notes.txt")}) {
        HANDLE file = ::CreateFileW((store / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name.size();
        ::CloseHandle(file);
    }
    RemoveStoreInfoFiles(store.path());
    for (const wchar_t* name : kStoreInfoFiles)
        EXPECT_EQ(::GetFileAttributesW((store / name).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(::GetFileAttributesW((store / L"notes.txt").c_str()), INVALID_FILE_ATTRIBUTES) << "nothing else goes";
    EXPECT_NE(::GetFileAttributesW((store / L"USMT\\USMT.MIG").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the store itself is the tool's to overwrite";
    RemoveStoreInfoFiles(store.path());  // again: nothing there, nothing fails
}

}  // namespace
