// The application list on a disk that cannot take it: the file is still there, as an empty
// list, so the receiving PC always gets a valid list.
#include <gtest/gtest.h>

#include "engine/app_list.h"
#include "engine_e2e_support.h"

namespace {

using namespace e2e;

TEST(AppListOnAFullDisk, IsCutBackToAnEmptyListNeverDeleted) {
    const std::wstring disk = SmallDisk();
    if (disk.empty() && SmallDiskImpossibleHere()) GTEST_SKIP() << "this machine cannot mount a disk";
    ASSERT_FALSE(disk.empty()) << "the small disk is not mounted (tests/e2e/small_disk.sh)";
    const std::wstring folder = disk + L"\\applist-" + std::to_wstring(::GetCurrentProcessId());
    MakeFolders(folder);
    const std::wstring list = folder + L"\\Applist.ini";
    std::wstring longList;
    for (int i = 0; i < 40000; ++i) longList += L"Paint Studio " + std::to_wstring(i) + L"\r\n";  // about 1.3 MB

    // An earlier, good list is there; the new one does not fit.
    WriteAppList(L"Old Program\r\n", folder);
    ASSERT_EQ(ReadBytes(list), std::string("\xFF\xFEO\0l\0d\0 \0P\0r\0o\0g\0r\0a\0m\0\r\0\n\0", 28));
    {
        DiskFiller filler(disk, 64 * 1024);
        ASSERT_TRUE(filler.ok());
        WriteAppList(longList, folder);
        EXPECT_EQ(ReadBytes(list), "\xFF\xFE") << "a list that did not fit is an empty list";
    }

    // With room again the whole list is written.
    WriteAppList(longList, folder);
    EXPECT_EQ(ReadBytes(list).size(), 2 + longList.size() * 2);
    DeleteTree(folder);
}

}  // namespace
