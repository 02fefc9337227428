// Every test process runs in a machine root of its own, removed when it ends.
#include "tests/support/machine_root.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    qx::test::ScopedMachineRoot root;
    return RUN_ALL_TESTS();
}
