// Every test process runs in a machine root of its own, removed when it ends; each first removes
// what test processes killed outright, or stopped, left in the temporary folder. With
// QX_TEST_CASES naming a folder, it reports there what became of each case (./dev test sums them
// up).
#include "tests/support/case_report.h"
#include "tests/support/held_folder.h"
#include "tests/support/machine_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (const char* given = std::getenv("QX_TEST_CASES"); given != nullptr && *given != '\0') {
        const std::string folder = given;
        // A run of this program that a case starts (to be another process, say) reports nothing:
        // each case is this run's alone.
        unsetenv("QX_TEST_CASES");
        // The test as CTest names it (a program, or one of its shards), else the program.
        const char* name = std::getenv("QX_TEST_NAME");
        if (!GTEST_FLAG_GET(list_tests)) {
            try {
                testing::UnitTest::GetInstance()->listeners().Append(new qx::test::CaseReport(
                    folder,
                    name != nullptr && *name != '\0' ? name : std::filesystem::path(argv[0]).filename().string()));
            } catch (const std::exception& refused) {
                std::cerr << argv[0] << ": " << refused.what() << "; no case is run\n";
                return 1;
            }
        }
    }
    std::error_code unknown;
    if (const std::filesystem::path temporary = std::filesystem::temp_directory_path(unknown); !unknown)
        qx::test::SweepFoldersLetGo(temporary);
    qx::test::ScopedMachineRoot root;
    return RUN_ALL_TESTS();
}
