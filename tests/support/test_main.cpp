// The test programs' main: a child role when started for one, else the tests.
#include <gtest/gtest.h>

#include "support/child_process.h"

int main(int argc, char **argv) {
    int code = 0;
    if (vntest::run_child_role(argc, argv, code)) return code;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
