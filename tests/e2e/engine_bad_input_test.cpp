// Bad input to the migration tools: what the real tool refuses gives a clean nonzero error
// code in the progress log and a reason; what it skips with /c (a locked file) is logged and
// left out; nothing leaves a half-written file behind.
#include <gtest/gtest.h>

#include "engine_e2e_support.h"
#include "store_writer.h"

namespace {

using namespace e2e;

// The error code and message the tool wrote last.
std::string ErrorLines(const std::string& log) {
    // rfind takes the last message and code the tool wrote. The message is cut at the next
    // carriage return, and the code runs to the end of the log. For "errorMessage,
    // full\r\nerrorCode, 6\r\n" the result is "errorMessage, full | errorCode, 6\r\n", which the
    // tests search for "errorCode, N".
    size_t message = log.rfind("errorMessage, ");
    size_t code = log.rfind("errorCode, ");
    std::string out;
    if (message != std::string::npos) out += log.substr(message, log.find('\r', message) - message) + " | ";
    if (code != std::string::npos) out += log.substr(code);
    return out;
}

// Each test gets a fresh work folder and program folder. SetUp only names the store folder and
// does not create it.
class BadInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tools_.Ready()) << "build scanstate and loadstate first";
        source_ = work_ / L"selection";
        store_ = work_ / L"store";
        MakeFolders(source_ + L"\\inner");
        ASSERT_TRUE(WriteBytes(source_ + L"\\a.txt", "alpha"));
        ASSERT_TRUE(WriteBytes(source_ + L"\\inner\\b.txt", "beta"));
        // Over 3 MiB, so the store made from this selection must exceed 3 MiB, as the damage test
        // asserts.
        ASSERT_TRUE(WriteNoiseFile(source_ + L"\\inner\\c.bin", 3 * 1024 * 1024 + 17, 7));
    }
    TempDir work_;
    TestProgram tools_;
    std::wstring source_, store_;
};

// The scan succeeds and writes a store, yet lists no files, and applying that empty store also
// succeeds.
TEST_F(BadInput, RulesWithoutUserAndSystemComponentContributeNothing) {
    // A rules file whose rules are all of another context is no error: it adds no files.
    tools_.WriteRules(
        "<?xml version=\"1.0\"?><migration><component context=\"User\"><rules><include><objectSet>"
        "<pattern type=\"File\">" + std::string(source_.begin(), source_.end()) + "\\* [*]</pattern>"
        "</objectSet></include></rules></component></migration>");
    EXPECT_EQ(tools_.Scan(store_), 0) << tools_.ScanLog();
    EXPECT_TRUE(Exists(StoreFile(store_)));
    EXPECT_EQ(CountListedFiles(tools_.path()), 0);
    EXPECT_EQ(tools_.Load(store_, L""), 0) << tools_.LoadLog();
}

TEST_F(BadInput, UnreadableSourceFileIsSkippedWithContinueAndStopsTheCaptureWithout) {
    // The selection is one folder rule covering all three files.
    tools_.BuildRules({}, {source_});
    // Another program holds the file open without sharing it.
    HANDLE locked = ::CreateFileW((source_ + L"\\inner\\b.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    // Share mode 0 makes every other open of b.txt fail while this handle is held.
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);

    // The product's command line has /c: the file is logged and left out, the store completes.
    int result = tools_.Scan(store_);
    std::string log = tools_.ScanLog();
    EXPECT_EQ(result, 0) << log;
    EXPECT_NE(ErrorLines(log).find("errorCode, 0"), std::string::npos) << log;
    EXPECT_NE(log.find("b.txt"), std::string::npos) << "the skipped file is not named in the log\n" << log;
    EXPECT_TRUE(Exists(StoreFile(store_)));
    // a.txt and c.bin are listed. b.txt is the one left out.
    EXPECT_EQ(CountListedFiles(tools_.path()), 2);
    const std::string listed = ReadBytes(tools_.path() + L"\\list.txt");
    // list.txt holds UTF-16LE text, so "b.txt" is searched as 5 characters each followed by a zero
    // byte, 10 bytes in all.
    EXPECT_EQ(listed.find(std::string("b\0.\0t\0x\0t\0", 10)), std::string::npos) << "the skipped file is listed";
    ::DeleteFileW(StoreFile(store_).c_str());

    // Without /c the capture stops and leaves no store.
    RunCommand(L"scanstate \"" + store_ + L"\" /i:migapp.xml /i:migcustom.xml /config:config.xml /o"
               L" /listfiles:..\\list.txt /progress:..\\progress.txt", tools_.tools());
    ::CloseHandle(locked);
    log = tools_.ScanLog();
    // The command was run directly rather than through Scan, so the result file is read here. 1 is
    // the failed capture.
    EXPECT_EQ(ReadScanResult(tools_.path()), 1) << log;
    EXPECT_NE(ErrorLines(log).find("errorCode, 3"), std::string::npos) << log;
    EXPECT_FALSE(Exists(StoreFile(store_)));

    // Readable again: the same rules capture everything.
    EXPECT_EQ(tools_.Scan(store_), 0) << tools_.ScanLog();
    // Three files are listed once the lock is gone, so the earlier two came from the lock alone.
    EXPECT_EQ(CountListedFiles(tools_.path()), 3);
}

TEST_F(BadInput, UnwritableTargetFileIsSkippedWithContinue) {
    // The first scan captures the unlocked selection. Moving it aside makes the load recreate
    // every file.
    tools_.BuildRules({}, {source_});
    ASSERT_EQ(tools_.Scan(store_), 0) << tools_.ScanLog();
    const std::wstring aside = work_ / L"aside";
    ASSERT_TRUE(::MoveFileW(source_.c_str(), aside.c_str()));
    // inner must exist before b.txt can be created and held inside it.
    MakeFolders(source_ + L"\\inner");
    // Another program holds the place of b.txt open without sharing it.
    HANDLE locked = ::CreateFileW((source_ + L"\\inner\\b.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    int result = tools_.Load(store_, L"");
    ::CloseHandle(locked);
    const std::string log = tools_.LoadLog();
    EXPECT_EQ(result, 0) << log;
    EXPECT_NE(log.find("b.txt"), std::string::npos) << log;
    EXPECT_TRUE(SameContent(aside + L"\\a.txt", source_ + L"\\a.txt"));
    EXPECT_TRUE(SameContent(aside + L"\\inner\\c.bin", source_ + L"\\inner\\c.bin"));
    // CREATE_ALWAYS left b.txt empty, so any content here would mean the load overwrote the locked
    // file.
    EXPECT_EQ(ReadBytes(source_ + L"\\inner\\b.txt"), "") << "the locked file was changed";
}

TEST_F(BadInput, StoreFolderWithADoubledBackslashIsAccepted) {
    // The receiving USB run names its store folder as a drive root and "\JXQ" joined.
    tools_.BuildRules({}, {source_});
    // This gives two backslashes before "store". The check below uses store_, the single-backslash
    // spelling, so the store must land in the same folder.
    const std::wstring doubled = work_.path() + L"\\\\store";
    ASSERT_EQ(tools_.Scan(doubled), 0) << tools_.ScanLog();
    EXPECT_TRUE(Exists(StoreFile(store_)));
    const std::wstring aside = work_ / L"aside";
    ASSERT_TRUE(::MoveFileW(source_.c_str(), aside.c_str()));
    ASSERT_EQ(tools_.Load(doubled, L""), 0) << tools_.LoadLog();
    EXPECT_TRUE(SameContent(aside + L"\\inner\\c.bin", source_ + L"\\inner\\c.bin"));
}

TEST_F(BadInput, DamagedStoreIsRefusedAndNothingIsApplied) {
    tools_.BuildRules({}, {source_});
    ASSERT_EQ(tools_.Scan(store_), 0) << tools_.ScanLog();
    const std::string good = ReadBytes(StoreFile(store_));
    // c.bin alone is over 3 MiB, so a smaller store would mean the big file was not captured.
    ASSERT_GT(good.size(), 3u * 1024 * 1024);

    // A cut truncates the store to offset bytes. Otherwise the byte at offset is XORed with 0x5A,
    // which always changes it. For example, "empty" cuts to 0 bytes.
    struct Damage {
        const char* what;
        size_t offset;  // byte to flip, or the length to cut to
        bool cut;
    } damages[] = {
        {"cut in the middle", good.size() / 2, true},
        {"cut before the end record", good.size() - 40, true},
        {"cut by one byte", good.size() - 1, true},
        {"empty", 0, true},
        {"start mark", 2, false},
        {"first record's description", 16 + 20, false},
        {"middle of the data", good.size() / 2, false},
        {"last data checksum", good.size() - 41, false},
        {"end record", good.size() - 20, false},
    };
    // The files would go back where they came from: move the originals aside.
    const std::wstring aside = work_ / L"aside";
    // With the originals gone, any file the load applied would recreate source_, which the loop
    // checks after each case.
    ASSERT_TRUE(::MoveFileW(source_.c_str(), aside.c_str()));
    for (const Damage& damage : damages) {
        std::string bytes = good;
        // Each case starts from the intact bytes, so every load sees exactly one kind of damage.
        if (damage.cut) bytes.resize(damage.offset);
        else bytes[damage.offset] = static_cast<char>(bytes[damage.offset] ^ 0x5A);
        ASSERT_TRUE(WriteBytes(StoreFile(store_), bytes));
        EXPECT_EQ(tools_.Load(store_, L""), 1) << damage.what;
        const std::string log = tools_.LoadLog();
        EXPECT_NE(ErrorLines(log).find("errorCode, 5"), std::string::npos) << damage.what << "\n" << log;
        EXPECT_NE(log.find("damaged"), std::string::npos) << damage.what << "\n" << log;
        EXPECT_FALSE(Exists(source_)) << damage.what << ": something was applied";
    }
    // The intact store applies.
    ASSERT_TRUE(WriteBytes(StoreFile(store_), good));
    // The intact store loading again shows the refusals came from the damage, not from the
    // environment.
    EXPECT_EQ(tools_.Load(store_, L""), 0) << tools_.LoadLog();
    EXPECT_TRUE(SameContent(aside + L"\\inner\\c.bin", source_ + L"\\inner\\c.bin"));
}

TEST_F(BadInput, StoreNamingFilesOutsideTheirPlaceIsRefused) {
    tools_.BuildRules({}, {source_});
    const std::wstring legit = work_ / L"legit.txt";
    const std::wstring profiles = ProfilesFolder();
    // Each case pairs an account and a stored path that leave their place: a ".." climb, a
    // relative path, ".." as the account, or an account with a backslash. wouldLand is empty when
    // no target can be checked.
    struct Case {
        const wchar_t* account;
        std::wstring path;
        std::wstring wouldLand;  // where the file would end up if it were applied
    } cases[] = {
        {L"", L"C:\\users\\..\\escaped-" + std::to_wstring(::GetCurrentProcessId()) + L".txt",
         L"C:\\escaped-" + std::to_wstring(::GetCurrentProcessId()) + L".txt"},
        {L"", L"relative.txt", L""},
        {UserName().c_str(), L"..\\escaped.txt", profiles + L"\\escaped.txt"},
        {L"..", L"escaped.txt", profiles + L"\\escaped.txt"},
        {L"a\\b", L"escaped.txt", profiles + L"\\a\\b\\escaped.txt"},
    };
    // The same payload file feeds both stored entries of every store.
    ASSERT_TRUE(WriteBytes(source_ + L"\\payload.txt", "payload"));
    for (const Case& c : cases) {
        // Each case rebuilds the store from scratch, so only its own bad entry is present.
        MakeFolders(store_ + L"\\USMT");
        StoreWriter writer;
        std::wstring error;
        ASSERT_TRUE(writer.Create(StoreFile(store_), error)) << error.c_str();
        // The legitimate file comes first. If it exists after the load, the tool applied files
        // before it reached the bad name.
        for (const StoredFile& file : {StoredFile{L"", legit, 0, 0, 7}, StoredFile{c.account, c.path, 0, 0, 7}}) {
            HANDLE input = ::CreateFileW((source_ + L"\\payload.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, 0, nullptr);
            ASSERT_EQ(writer.AddFile(file, input, [](uint64_t) {}, error), kToolOk) << error.c_str();
            ::CloseHandle(input);
        }
        ASSERT_TRUE(writer.Finish(error)) << error.c_str();

        // Every case must be refused as a whole with exit code 1 and error code 5.
        EXPECT_EQ(tools_.Load(store_, L""), 1) << c.path.c_str();
        const std::string log = tools_.LoadLog();
        EXPECT_NE(ErrorLines(log).find("errorCode, 5"), std::string::npos) << log;
        EXPECT_FALSE(Exists(legit)) << "applied before the bad name was found";
        // relative.txt has no landing place to check.
        if (!c.wouldLand.empty()) {
            EXPECT_FALSE(Exists(c.wouldLand)) << c.wouldLand.c_str();
        }
    }
}

TEST_F(BadInput, MissingStoreIsRefused) {
    tools_.BuildRules({}, {source_});
    // No scan was run, so the store folder does not exist.
    EXPECT_EQ(tools_.Load(store_, L""), 1);
    EXPECT_NE(ErrorLines(tools_.LoadLog()).find("errorCode, 5"), std::string::npos) << tools_.LoadLog();
}

TEST_F(BadInput, FullTargetDiskEndsTheApplyWithoutAHalfFile) {
    const std::wstring disk = SmallDisk();
    if (disk.empty() && SmallDiskImpossibleHere()) GTEST_SKIP() << "this machine cannot mount a disk";
    ASSERT_FALSE(disk.empty()) << "the small disk is not mounted (tests/e2e/small_disk.sh)";
    const std::wstring folder = disk + L"\\files-" + std::to_wstring(::GetCurrentProcessId());
    MakeFolders(folder + L"\\inner");
    ASSERT_TRUE(WriteBytes(folder + L"\\note.txt", "note"));
    // 3 MiB of noise, more than the 1 MiB of room given below, so this file cannot fit.
    ASSERT_TRUE(WriteNoiseFile(folder + L"\\inner\\data.bin", 3 * 1024 * 1024, 11));
    tools_.BuildRules({}, {folder});
    ASSERT_EQ(tools_.Scan(store_), 0) << tools_.ScanLog();
    const std::wstring aside = work_ / L"aside";
    MakeFolders(aside);
    // A copy is kept outside the small disk to compare after the final load.
    ASSERT_TRUE(::CopyFileW((folder + L"\\inner\\data.bin").c_str(), (aside + L"\\data.bin").c_str(), FALSE));
    // Deleting the folder forces the load to recreate note.txt, inner and data.bin on the small
    // disk.
    DeleteTree(folder);
    ASSERT_FALSE(Exists(folder));

    {
        // A megabyte of room: less than the files need. A full disk ends the apply even with /c.
        DiskFiller filler(disk, 1024 * 1024);
        ASSERT_TRUE(filler.ok());
        int result = tools_.Load(store_, L"");
        const std::string log = tools_.LoadLog();
        // The load fails with code 6 and "full" in the log even though /c skips other failures.
        EXPECT_EQ(result, 1);
        EXPECT_NE(ErrorLines(log).find("errorCode, 6"), std::string::npos) << log;
        EXPECT_NE(log.find("full"), std::string::npos) << log;
        // note.txt fits and stays. data.bin and the inner folder made for it must both be gone.
        EXPECT_EQ(ReadBytes(folder + L"\\note.txt"), "note") << "a file before the full disk is in place";
        EXPECT_FALSE(Exists(folder + L"\\inner\\data.bin")) << "a half-written file stayed behind";
        EXPECT_FALSE(Exists(folder + L"\\inner")) << "the folder made for it stayed behind";
    }

    // With room again the same store applies.
    EXPECT_EQ(tools_.Load(store_, L""), 0) << tools_.LoadLog();
    // Once the filler is deleted, the same store applies in full and data.bin matches the kept
    // copy byte for byte.
    EXPECT_TRUE(SameContent(aside + L"\\data.bin", folder + L"\\inner\\data.bin"));
    DeleteTree(folder);
}

}  // namespace
