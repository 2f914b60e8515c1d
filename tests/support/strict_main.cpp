// The main of every test program: GoogleTest's own, except that a run in which no test matched
// the filter fails. A scenario named wrongly in a script would otherwise pass without running.
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::printf("No test matched the filter \"%s\".\n", ::testing::GTEST_FLAG(filter).c_str());
        return 1;
    }
    return result;
}
