#include <gtest/gtest.h>

#include "pages/choose/select_data_store.h"
#include "pages/run/run_migration.h"
#include "services/services.h"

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

}  // namespace
