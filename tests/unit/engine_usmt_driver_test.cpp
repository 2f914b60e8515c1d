/*
 * Pins down how the driver builds scanstate and loadstate command lines and how it reads what
 * those runs leave behind. BuildScanCommand and BuildLoadCommand write the command into the driver
 * and delete the previous run's side files. The Read*Percent functions pull the newest
 * totalPercentageCompleted value from a progress log and keep a read position in the driver
 * between calls. Other functions take the total size, the final result and the count of listed
 * files from their files. Each test first writes those files into a TempDir, and every reader
 * takes that folder.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/usmt_driver.h"
#include "temp_dir.h"

namespace {

TEST(UsmtCommandLine, ScanForStoreFolderProg) {
    UsmtDriver driver;
    TempDir dir;
    BuildScanCommand(driver, L"C:\\Prog", dir.path());
    // Two blanks follow scanstate and two follow the quoted store folder; the side files are given
    // as paths starting with "..".
    EXPECT_EQ(driver.commandLine,
              L"scanstate  \"C:\\Prog\"  /i:migapp.xml /i:migcustom.xml /config:config.xml /o /v:13 /c "
              L"/ue:HomeGroupUser$ /ue:UpdatusUser /localonly /listfiles:..\\list.txt /progress:..\\progress.txt");
    // The options text's length is pinned too, so an edit to kScanOptions cannot pass unnoticed by
    // editing the expected line alongside it.
    EXPECT_EQ(std::wstring(kScanOptions).size(), 157u);
}

TEST(UsmtCommandLine, LoadEndsWithBlankWhenNoMappingArguments) {
    UsmtDriver driver;
    TempDir dir;
    // With an empty mapping the command line still ends in a blank, and that blank belongs to the
    // options text itself.
    BuildLoadCommand(driver, L"C:\\Prog", L"", dir.path());
    EXPECT_EQ(driver.commandLine,
              L"loadstate  \"C:\\Prog\"  /i:migapp.xml /i:migcustom.xml /config:config.xml /lac /lae "
              L"/ue:HomeGroupUser$ /ue:UpdatusUser /c /v:13 /progress:..\\progress_load.txt ");
    EXPECT_EQ(std::wstring(kLoadOptions).size(), 136u);

    // Mapping arguments come already quoted and led by their own blank. The builder appends them
    // unchanged after kLoadOptions, and building again on the same driver replaces the earlier
    // line.
    const std::wstring mapping = L" \"/mu:OLD\\ann:NEW\\bob\" \"/ue:OLD\\carl\"";
    BuildLoadCommand(driver, L"E:\\JXQ", mapping, dir.path());
    EXPECT_EQ(driver.commandLine, L"loadstate  \"E:\\JXQ\" " + std::wstring(kLoadOptions) + mapping);
}

TEST(UsmtCommandLine, BuildingRemovesTheLastRunsSideFiles) {
    TempDir dir;
    dir.Write(L"progress.txt", "x, errorCode, 0\r\n");
    dir.Write(L"list.txt", "x");
    dir.Write(L"progress_load.txt", "x, errorCode, 0\r\n");
    UsmtDriver driver;
    BuildScanCommand(driver, L"C:\\Prog", dir.path());
    EXPECT_EQ(::GetFileAttributesW((dir / L"progress.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesW((dir / L"list.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    // A result of 0 needs a final errorCode of 0, so 0 here proves the scan left progress_load.txt
    // in place. After BuildLoadCommand the log is gone and the result falls to 1.
    EXPECT_EQ(ReadLoadResult(dir.path()), 0);  // a scan leaves the load log alone
    BuildLoadCommand(driver, L"C:\\Prog", L"", dir.path());
    EXPECT_EQ(ReadLoadResult(dir.path()), 1);
}

// The opening lines of a log carry no percentage, so the readers must pass over them.
const char kInitialLines[] =
    "2026-01-05, 09:03:07, program, scanstate.exe\r\n"
    "2026-01-05, 09:03:07, storeFolder, C:\\Prog\r\n";

TEST(UsmtProgress, InitialLinesOnlyGiveNoPercentage) {
    TempDir dir;
    dir.Write(L"progress.txt", kInitialLines);
    UsmtDriver driver;
    EXPECT_EQ(ReadScanPercent(driver, dir.path()), 0);
    EXPECT_EQ(ReadScanPercentText(driver, dir.path()), L"");
    // Finding no percentage leaves the driver's read position at 0.
    EXPECT_EQ(driver.progressPos, 0);
}

TEST(UsmtProgress, EachReadReportsOnlyTheNewestPercentageSinceTheLastOne) {
    TempDir dir;
    std::string log = std::string(kInitialLines) + "2026-01-05, 09:03:08, totalPercentageCompleted, 10\r\n" +
                      "2026-01-05, 09:03:09, totalPercentageCompleted, 20\r\n" +
                      "2026-01-05, 09:03:09, detail, copying\r\n";
    dir.Write(L"progress_load.txt", log);
    UsmtDriver driver;
    // The first read returns 20, the later of the two values. The trailing detail line adds
    // nothing, so the second read gives 0 and the text read gives an empty string.
    EXPECT_EQ(ReadLoadPercent(driver, dir.path()), 20);
    EXPECT_EQ(ReadLoadPercent(driver, dir.path()), 0);
    EXPECT_EQ(ReadLoadPercentText(driver, dir.path()), L"");

    // Appending to the log lets the next read report only the new 35. The text and number reads
    // share the driver's position.
    log += "2026-01-05, 09:03:10, totalPercentageCompleted, 35\r\n";
    dir.Write(L"progress_load.txt", log);
    EXPECT_EQ(ReadLoadPercentText(driver, dir.path()), L"35");
    EXPECT_EQ(ReadLoadPercentText(driver, dir.path()), L"");
}

TEST(UsmtProgress, LastLineWithoutLineEndGivesItsValue) {
    TempDir dir;
    // A final line without CR LF still counts. A fresh driver reads the second file so its
    // position starts at 0.
    dir.Write(L"progress.txt", std::string(kInitialLines) + "2026-01-05, 09:04:00, totalPercentageCompleted, 100");
    UsmtDriver driver;
    EXPECT_EQ(ReadScanPercent(driver, dir.path()), 100);
    dir.Write(L"progress.txt", std::string(kInitialLines) + "2026-01-05, 09:04:00, totalPercentageCompleted, 100\r\n");
    UsmtDriver other;
    EXPECT_EQ(ReadScanPercentText(other, dir.path()), L"100");
}

TEST(UsmtProgress, MissingLogIsReportedDistinctly) {
    TempDir dir;
    UsmtDriver driver;
    // -1 and "NOT FOUND" set a missing log apart from one with no new percentage, which gives 0
    // and empty text.
    EXPECT_EQ(ReadScanPercent(driver, dir.path()), -1);
    EXPECT_EQ(ReadScanPercentText(driver, dir.path()), L"NOT FOUND");
    EXPECT_EQ(ReadLoadPercent(driver, dir.path()), -1);
    EXPECT_EQ(ReadLoadPercentText(driver, dir.path()), L"NOT FOUND");
}

TEST(UsmtProgress, ANewRunsShorterLogIsReadFromItsStart) {
    TempDir dir;
    UsmtDriver driver;
    dir.Write(L"progress.txt", std::string(kInitialLines) + "a, b, totalPercentageCompleted, 90\r\n");
    EXPECT_EQ(ReadScanPercent(driver, dir.path()), 90);
    // This file is shorter than the position the first read reached, so the reader starts over
    // from the beginning and finds 5.
    dir.Write(L"progress.txt", "a, b, totalPercentageCompleted, 5\r\n");
    EXPECT_EQ(ReadScanPercent(driver, dir.path()), 5);
}

// Sizes are cut toward zero (30.67 gives 30, 0.42 gives 0). Only the first size line counts, a log
// without one gives 0, and a value without a line end is still read.
TEST(UsmtProgress, TotalMegabytes) {
    struct Case {
        const char* log;
        int64_t megabytes;
    } cases[] = {
        {"a, b, totalSizeInMBToTransfer, 30.67\r\n", 30},
        {"a, b, totalSizeInMBToTransfer, 0.42\r\n", 0},
        {"a, b, totalSizeInMBToTransfer, 7\r\na, b, totalSizeInMBToTransfer, 9\r\n", 7},  // the first line counts
        {"a, b, totalPercentageCompleted, 12\r\n", 0},
        {"a, b, totalSizeInMBToTransfer, 123456", 123456},
    };
    TempDir dir;
    for (const Case& c : cases) {
        dir.Write(L"progress.txt", std::string(kInitialLines) + c.log);
        dir.Write(L"progress_load.txt", c.log);
        // Starting at -5 shows the output is always written, even with 0.
        int64_t scanMB = -5, loadMB = -5;
        EXPECT_EQ(ReadScanTotalMB(scanMB, dir.path()), 0) << c.log;
        EXPECT_EQ(ReadLoadTotalMB(loadMB, dir.path()), 0) << c.log;
        EXPECT_EQ(scanMB, c.megabytes) << c.log;
        EXPECT_EQ(loadMB, c.megabytes) << c.log;
    }
    TempDir empty;
    int64_t mb = -5;
    // A missing log returns 1 and still sets the output to 0.
    EXPECT_EQ(ReadScanTotalMB(mb, empty.path()), 1);
    EXPECT_EQ(mb, 0);
}

// Only the last errorCode line decides, and only the exact text 0 passes, with later fields
// allowed. The value 05, a hex code, a later nonzero code or no errorCode line at all each give 1.
TEST(UsmtProgress, ResultIsSuccessOnlyForAFinalErrorCodeOfZero) {
    struct Case {
        const char* tail;
        int result;
    } cases[] = {
        {"a, b, errorCode, 0\r\n", 0},
        {"a, b, errorCode, 0", 0},
        {"a, b, errorCode, 0, numberOfIgnoredErrors, 0\r\n", 0},
        {"a, b, errorCode, 27\r\n", 1},
        {"a, b, errorCode, 05\r\n", 1},
        {"a, b, errorCode, 0x80070070\r\n", 1},
        {"a, b, errorCode, 0\r\na, b, errorCode, 4\r\n", 1},
        {"a, b, totalPercentageCompleted, 100\r\n", 1},
    };
    TempDir dir;
    for (const Case& c : cases) {
        dir.Write(L"progress.txt", std::string(kInitialLines) + c.tail);
        dir.Write(L"progress_load.txt", std::string(kInitialLines) + c.tail);
        EXPECT_EQ(ReadScanResult(dir.path()), c.result) << c.tail;
        EXPECT_EQ(ReadLoadResult(dir.path()), c.result) << c.tail;
    }
    TempDir empty;
    EXPECT_EQ(ReadScanResult(empty.path()), 1);
    EXPECT_EQ(ReadLoadResult(empty.path()), 1);
}

// Writes each wide character low byte first, giving UTF-16LE file content without any conversion
// call.
std::string Utf16(const std::wstring& text) {
    std::string bytes;
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return bytes;
}

// A last line without CR LF still counts and a bare LF also ends a line. A leading byte order mark
// adds no line, non-ASCII names count like any other, and an empty file gives 0.
TEST(UsmtFileList, CountsLines) {
    std::wstring longLines;
    for (int i = 0; i < 500; ++i) longLines += L"C:\\Users\\ann\\Documents\\report " + std::to_wstring(i) + L".docx\r\n";
    struct Case {
        std::string bytes;
        int count;
    } cases[] = {
        {Utf16(L"C:\\a.txt\r\nC:\\b.txt\r\nC:\\c.txt"), 3},
        {Utf16(L"C:\\a.txt\r\nC:\\b.txt\r\nC:\\c.txt\r\n"), 3},
        {Utf16(L"\xFEFF" L"C:\\a.txt\r\nC:\\b.txt\r\nC:\\c.txt\r\n"), 3},
        {Utf16(L"C:\\caf\x00E9\r\nC:\\\x4E2D.txt\n"), 2},
        {"", 0},
        {Utf16(longLines), 500},  // lines cross the read buffer's edges
    };
    TempDir dir;
    for (const Case& c : cases) {
        dir.Write(L"list.txt", c.bytes);
        EXPECT_EQ(CountListedFiles(dir.path()), c.count) << c.bytes.size();
    }
    // A missing list gives 0, the same as an empty one.
    TempDir empty;
    EXPECT_EQ(CountListedFiles(empty.path()), 0);
}

TEST(UsmtStore, DeleteStoreRemovesOnlyTheStoreFile) {
    TempDir dir;
    ::CreateDirectoryW((dir / L"USMT").c_str(), nullptr);
    dir.Write(L"USMT\\USMT.MIG", "store");
    dir.Write(L"list.txt", "x");
    // Only USMT\USMT.MIG under the given folder is deleted; other files in that folder stay.
    DeleteStore(dir.path());
    EXPECT_EQ(::GetFileAttributesW((dir / L"USMT\\USMT.MIG").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(::GetFileAttributesW((dir / L"list.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    DeleteStore(dir.path());  // nothing left to delete: no harm
}

}  // namespace
