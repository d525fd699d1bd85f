// The test programs' main: a child role when started for one, else the
// tests, all in this process, each starting from a freshly reset library.
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/library_reset.h"

namespace {

class reset_between_cases : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override { vntest::reset_library(); }
};

} // namespace

int main(int argc, char **argv) {
    int code = 0;
    if (vntest::run_child_role(argc, argv, code)) return code;
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new reset_between_cases);
    return RUN_ALL_TESTS();
}
