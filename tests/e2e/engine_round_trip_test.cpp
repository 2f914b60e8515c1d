// A capture and an apply through the product's driver and rules file with the tool stand-in:
// the files chosen on the sending side arrive byte for byte in another account's profile.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine_e2e_support.h"

namespace {

using namespace e2e;

// Everything else selected is under 71 KB, so this file alone decides the 50 MB the scan total is
// expected to report.
constexpr uint64_t kBigFileSize = 50ull * 1024 * 1024;

class RoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tools_.Ready()) << "build scanstate and loadstate first";
        source_ = work_ / L"selection";
        store_ = work_ / L"store";
        profiles_ = ProfilesFolder();
        const std::wstring profile = profiles_ + L"\\" + UserName();
        // This checks that source_ starts with the profile folder plus a backslash. relative_ is
        // what follows it, for example C:\Users\me\w\selection gives w\selection. The same
        // relative path is where the files must land in the target profile.
        ASSERT_EQ(source_.compare(0, profile.size() + 1, profile + L"\\"), 0)
            << "the temp folder must lie in the user's profile: " << source_.c_str();
        relative_ = source_.substr(profile.size() + 1);
        // The modulo keeps at most five digits, for example pid 1234567 gives tsnew34567. The
        // account's profile folder must not already exist, or the arrival checks could see stale
        // files.
        target_ = L"tsnew" + std::to_wstring(::GetCurrentProcessId() % 100000);
        ASSERT_FALSE(Exists(profiles_ + L"\\" + target_));
    }
    void TearDown() override {
        // The x variant is the account the second test creates. Empty names are skipped so a
        // failed SetUp does not delete from the profiles folder itself.
        for (const std::wstring& account : {target_, target_ + L"x"})
            if (!account.empty()) DeleteTree(profiles_ + L"\\" + account);
    }

    // Source files relative to the selection folder; the unselected ones must stay behind.
    void MakeSelection() {
        MakeFolders(source_ + L"\\Photos\\2019\\Summer trip");
        MakeFolders(source_ + L"\\Photos\\empty folder");
        MakeFolders(source_ + L"\\Loose");
        ASSERT_TRUE(WriteBytes(source_ + L"\\Photos\\index.txt", "photos\r\n"));
        ASSERT_TRUE(WriteBytes(source_ + L"\\Photos\\2019\\notes [draft].txt", "draft"));
        ASSERT_TRUE(WriteBytes(source_ + L"\\Photos\\2019\\Summer trip\\caf\u00E9 & \u4E2D.jpg", std::string(70000, 'j')));
        ASSERT_TRUE(WriteBytes(source_ + L"\\Loose\\empty.dat", ""));
        ASSERT_TRUE(WriteBytes(source_ + L"\\Loose\\x[2]y].txt", "brackets"));
        ASSERT_TRUE(WriteBytes(source_ + L"\\Loose\\a[1].txt", "one"));
        ASSERT_TRUE(WriteNoiseFile(source_ + L"\\Loose\\big.bin", kBigFileSize, 2024));
        ASSERT_TRUE(WriteBytes(source_ + L"\\Loose\\not chosen.txt", "stays"));
        // This file and xy [1].txt stay unselected. Their arrival would mean brackets or the caret
        // were treated as pattern characters rather than literally.
        ASSERT_TRUE(WriteBytes(source_ + L"\\Loose\\a1.txt", "not matched by a[1].txt"));
        ASSERT_TRUE(WriteBytes(source_ + L"\\Loose\\x^y [1].txt", "caret and brackets"));
        ASSERT_TRUE(WriteBytes(source_ + L"\\Loose\\xy [1].txt", "not matched by x^y [1].txt"));
        // Only files are listed. The empty folder and the two look-alike names, along with not
        // chosen.txt, must not arrive.
        selected_ = {L"Photos\\index.txt", L"Photos\\2019\\notes [draft].txt",
                     L"Photos\\2019\\Summer trip\\caf\u00E9 & \u4E2D.jpg", L"Loose\\empty.dat",
                     L"Loose\\x[2]y].txt", L"Loose\\a[1].txt", L"Loose\\big.bin", L"Loose\\x^y [1].txt"};
        std::vector<int> added;
        // There are five single-file rules and one folder rule, and the test expects one entry of
        // 1 for each.
        tools_.BuildRules({source_ + L"\\Loose\\empty.dat", source_ + L"\\Loose\\x[2]y].txt",
                           source_ + L"\\Loose\\a[1].txt", source_ + L"\\Loose\\big.bin",
                           source_ + L"\\Loose\\x^y [1].txt"},
                          {source_ + L"\\Photos"}, &added);
        EXPECT_EQ(added, std::vector<int>(6, 1));
    }

    TempDir work_;
    TestProgram tools_;
    std::wstring source_, store_, profiles_, relative_, target_;
    std::vector<std::wstring> selected_;
};

TEST_F(RoundTrip, ChosenFilesArriveByteForByteInAnotherAccountsProfile) {
    MakeSelection();
    ASSERT_EQ(tools_.Scan(store_), 0) << tools_.ScanLog();
    int64_t megabytes = 0;
    EXPECT_EQ(ReadScanTotalMB(megabytes, tools_.path()), 0);
    EXPECT_EQ(megabytes, 50);
    EXPECT_EQ(ReadScanPercent(tools_.driver, tools_.path()), 100);
    EXPECT_EQ(ReadScanPercent(tools_.driver, tools_.path()), 0);  // nothing new since
    // The store must list exactly the eight selected files, no more.
    const int listed = CountListedFiles(tools_.path());
    EXPECT_EQ(listed, static_cast<int>(selected_.size()));

    // The /mu mapping sends this computer's current user to the target account on the same
    // computer.
    const std::wstring mapping = L" \"/mu:" + ComputerName() + L"\\" + UserName() + L":" + ComputerName() + L"\\" +
                                 target_ + L"\"";
    ASSERT_EQ(tools_.Load(store_, mapping), 0) << tools_.LoadLog();
    EXPECT_EQ(ReadLoadPercentText(tools_.driver, tools_.path()), L"100");

    const std::wstring arrived = profiles_ + L"\\" + target_ + L"\\" + relative_;
    std::vector<std::wstring> files;
    ListFiles(profiles_ + L"\\" + target_, L"", files);
    // Every file in the target profile is counted, so any extra arrival outside the selection
    // fails here.
    EXPECT_EQ(static_cast<int>(files.size()), listed);
    std::vector<std::wstring> expected, found;
    for (const std::wstring& file : selected_) expected.push_back(relative_ + L"\\" + file);
    for (const std::wstring& file : files) found.push_back(file);
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
    for (const std::wstring& file : selected_)
        EXPECT_TRUE(SameContent(source_ + L"\\" + file, arrived + L"\\" + file)) << file.c_str();
}

TEST_F(RoundTrip, ExcludedAccountBringsNothingAndMappingToAMissingAccountNeedsCreation) {
    MakeFolders(source_);
    ASSERT_TRUE(WriteBytes(source_ + L"\\one.txt", "1"));
    tools_.BuildRules({}, {source_});
    ASSERT_EQ(tools_.Scan(store_), 0) << tools_.ScanLog();
    const std::wstring me = ComputerName() + L"\\" + UserName();
    const std::wstring other = ComputerName() + L"\\" + target_;

    // Excluded: the run succeeds and no profile appears.
    ASSERT_EQ(tools_.Load(store_, L" \"/mu:" + me + L":" + other + L"\" \"/ue:" + me + L"\""), 0) << tools_.LoadLog();
    EXPECT_FALSE(Exists(profiles_ + L"\\" + target_));

    // Without the create option a missing account gets nothing; with it, its profile folder.
    RunCommand(L"loadstate \"" + store_ + L"\" /i:migapp.xml /i:migcustom.xml /config:config.xml"
               L" /progress:..\\progress_load.txt \"/mu:" + me + L":" + other + L"x\"",
               tools_.tools());
    EXPECT_EQ(ReadLoadResult(tools_.path()), 0) << tools_.LoadLog();
    EXPECT_FALSE(Exists(profiles_ + L"\\" + target_ + L"x"));
    ASSERT_EQ(tools_.Load(store_, L" \"/mu:" + me + L":" + other + L"x\""), 0) << tools_.LoadLog();
    // The second load's file must sit under the same relative path in the x account's profile.
    EXPECT_TRUE(SameContent(source_ + L"\\one.txt", profiles_ + L"\\" + target_ + L"x\\" + relative_ + L"\\one.txt"));
}

}  // namespace
