// Bad input to the migration tools: each gives a clean nonzero error code in the progress
// log, a reason, and leaves no store or no half-applied file behind.
#include <gtest/gtest.h>

#include "engine_e2e_support.h"
#include "store_writer.h"

namespace {

using namespace e2e;

// The error code and message the tool wrote last.
std::string ErrorLines(const std::string& log) {
    size_t message = log.rfind("errorMessage, ");
    size_t code = log.rfind("errorCode, ");
    std::string out;
    if (message != std::string::npos) out += log.substr(message, log.find('\r', message) - message) + " | ";
    if (code != std::string::npos) out += log.substr(code);
    return out;
}

class BadInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tools_.Ready()) << "build scanstate and loadstate first";
        source_ = work_ / L"selection";
        store_ = work_ / L"store";
        MakeFolders(source_ + L"\\inner");
        ASSERT_TRUE(WriteBytes(source_ + L"\\a.txt", "alpha"));
        ASSERT_TRUE(WriteBytes(source_ + L"\\inner\\b.txt", "beta"));
        ASSERT_TRUE(WriteNoiseFile(source_ + L"\\inner\\c.bin", 3 * 1024 * 1024 + 17, 7));
    }
    TempDir work_;
    TestProgram tools_;
    std::wstring source_, store_;
};

TEST_F(BadInput, RulesWithoutUserAndSystemComponentAreRefused) {
    tools_.WriteRules(
        "<?xml version=\"1.0\"?><migration><component context=\"User\"><rules><include><objectSet>"
        "<pattern type=\"File\">" + std::string(source_.begin(), source_.end()) + "\\* [*]</pattern>"
        "</objectSet></include></rules></component></migration>");
    EXPECT_EQ(tools_.Scan(store_), 1);
    EXPECT_NE(ErrorLines(tools_.ScanLog()).find("errorCode, 2"), std::string::npos) << tools_.ScanLog();
    EXPECT_NE(tools_.ScanLog().find("UserAndSystem"), std::string::npos);
    EXPECT_FALSE(Exists(StoreFile(store_)));
    EXPECT_EQ(CountListedFiles(tools_.path()), 0);
}

TEST_F(BadInput, UnreadableSourceFileFailsTheCaptureWithoutAStore) {
    tools_.BuildRules({}, {source_});
    // Another program holds the file open without sharing it.
    HANDLE locked = ::CreateFileW((source_ + L"\\inner\\b.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    int result = tools_.Scan(store_);
    ::CloseHandle(locked);
    EXPECT_EQ(result, 1);
    const std::string log = tools_.ScanLog();
    EXPECT_NE(ErrorLines(log).find("errorCode, 3"), std::string::npos) << log;
    EXPECT_NE(log.find("b.txt"), std::string::npos) << log;
    EXPECT_FALSE(Exists(StoreFile(store_)));
    EXPECT_FALSE(Exists(StoreFile(store_) + L".part"));

    // Readable again: the same rules capture everything.
    EXPECT_EQ(tools_.Scan(store_), 0) << tools_.ScanLog();
    EXPECT_EQ(CountListedFiles(tools_.path()), 3);
}

TEST_F(BadInput, DamagedStoreIsRefusedAndNothingIsApplied) {
    tools_.BuildRules({}, {source_});
    ASSERT_EQ(tools_.Scan(store_), 0) << tools_.ScanLog();
    const std::string good = ReadBytes(StoreFile(store_));
    ASSERT_GT(good.size(), 3u * 1024 * 1024);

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
    ASSERT_TRUE(::MoveFileW(source_.c_str(), aside.c_str()));
    for (const Damage& damage : damages) {
        std::string bytes = good;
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
    EXPECT_EQ(tools_.Load(store_, L""), 0) << tools_.LoadLog();
    EXPECT_TRUE(SameContent(aside + L"\\inner\\c.bin", source_ + L"\\inner\\c.bin"));
}

TEST_F(BadInput, StoreNamingFilesOutsideTheirPlaceIsRefused) {
    tools_.BuildRules({}, {source_});
    const std::wstring legit = work_ / L"legit.txt";
    const std::wstring profiles = ProfilesFolder();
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
    ASSERT_TRUE(WriteBytes(source_ + L"\\payload.txt", "payload"));
    for (const Case& c : cases) {
        MakeFolders(store_ + L"\\USMT");
        StoreWriter writer;
        std::wstring error;
        ASSERT_TRUE(writer.Create(StoreFile(store_), error)) << error.c_str();
        for (const StoredFile& file : {StoredFile{L"", legit, 0, 0, 7}, StoredFile{c.account, c.path, 0, 0, 7}}) {
            HANDLE input = ::CreateFileW((source_ + L"\\payload.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, 0, nullptr);
            ASSERT_EQ(writer.AddFile(file, input, [](uint64_t) {}, error), kToolOk) << error.c_str();
            ::CloseHandle(input);
        }
        ASSERT_TRUE(writer.Finish(error)) << error.c_str();

        EXPECT_EQ(tools_.Load(store_, L""), 1) << c.path.c_str();
        const std::string log = tools_.LoadLog();
        EXPECT_NE(ErrorLines(log).find("errorCode, 5"), std::string::npos) << log;
        EXPECT_FALSE(Exists(legit)) << "applied before the bad name was found";
        if (!c.wouldLand.empty()) {
            EXPECT_FALSE(Exists(c.wouldLand)) << c.wouldLand.c_str();
        }
    }
}

TEST_F(BadInput, MissingStoreIsRefused) {
    tools_.BuildRules({}, {source_});
    EXPECT_EQ(tools_.Load(store_, L""), 1);
    EXPECT_NE(ErrorLines(tools_.LoadLog()).find("errorCode, 5"), std::string::npos) << tools_.LoadLog();
}

TEST_F(BadInput, FullTargetDiskFailsCleanly) {
    wchar_t disk[MAX_PATH] = {};
    // The marker is read through the file API, which sees the disk as the Wine server does.
    if (!::GetEnvironmentVariableW(L"TESSARO_SMALL_DISK", disk, MAX_PATH) ||
        ReadBytes(std::wstring(disk) + L"\\small-disk.marker") != "small\n")
        GTEST_SKIP() << "no small disk mounted (run through ctest as root)";
    const std::wstring folder = std::wstring(disk) + L"\\files-" + std::to_wstring(::GetCurrentProcessId());
    const std::wstring filler = std::wstring(disk) + L"\\filler-" + std::to_wstring(::GetCurrentProcessId());
    MakeFolders(folder + L"\\inner");
    ASSERT_TRUE(WriteBytes(folder + L"\\note.txt", "note"));
    ASSERT_TRUE(WriteNoiseFile(folder + L"\\inner\\data.bin", 3 * 1024 * 1024, 11));
    tools_.BuildRules({}, {folder});
    ASSERT_EQ(tools_.Scan(store_), 0) << tools_.ScanLog();
    const std::wstring aside = work_ / L"aside";
    MakeFolders(aside);
    ASSERT_TRUE(::CopyFileW((folder + L"\\inner\\data.bin").c_str(), (aside + L"\\data.bin").c_str(), FALSE));
    DeleteTree(folder);
    ASSERT_FALSE(Exists(folder));

    // Fill the disk, then give back a megabyte: less than the files need.
    HANDLE fill = ::CreateFileW(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(fill, INVALID_HANDLE_VALUE);
    std::string block(256 * 1024, 'f');
    DWORD written = 0;
    LONGLONG filled = 0;
    while (::WriteFile(fill, block.data(), static_cast<DWORD>(block.size()), &written, nullptr) && written)
        filled += written;
    LARGE_INTEGER keep{};
    keep.QuadPart = filled > 1024 * 1024 ? filled - 1024 * 1024 : 0;
    ::SetFilePointerEx(fill, keep, nullptr, FILE_BEGIN);
    ::SetEndOfFile(fill);
    ::CloseHandle(fill);

    int result = tools_.Load(store_, L"");
    const std::string log = tools_.LoadLog();
    ::DeleteFileW(filler.c_str());
    EXPECT_EQ(result, 1);
    EXPECT_NE(ErrorLines(log).find("errorCode, 6"), std::string::npos) << log;
    EXPECT_NE(log.find("full"), std::string::npos) << log;
    EXPECT_FALSE(Exists(folder)) << "a half-applied file or folder stayed behind";

    // With room again the same store applies.
    EXPECT_EQ(tools_.Load(store_, L""), 0) << tools_.LoadLog();
    EXPECT_TRUE(SameContent(aside + L"\\data.bin", folder + L"\\inner\\data.bin"));
    DeleteTree(folder);
}

}  // namespace
