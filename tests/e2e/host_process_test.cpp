// Where a program the tests run keeps the files that take its output and input: in the test's
// own folder, or, run in one the test did not make (the clone's, a person's), in none of that.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/host_process.h"
#include "tests/e2e/host_run.h"
#include "tests/support/private_folder.h"

namespace {

namespace fs = std::filesystem;

using qx::e2e::FilesUnder;
using qx::e2e::Read;

// A folder the test did not make as its own, as one of a person's, with a file of theirs named
// as the files of a run are; removed once the test is done.
class PersonsFolder {
public:
    PersonsFolder()
    {
        for (const char* name : {".run-out", ".run-err", ".run-in"})
            std::ofstream(folder_ / name) << "a person's file";
    }

    const fs::path& Path() const { return folder_.Path(); }

private:
    const qx::test::PrivateFolder folder_{"qx-persons-"};
};

// A run in a folder the test did not make says all it said there and leaves the person's files
// as they were; one in the test's own folder keeps the files of its output there, for the test
// to read while it runs.
TEST(RunFiles, ARunInAFolderNotTheTestsLeavesItAsItWas)
{
    const PersonsFolder persons;
    const qx::e2e::HostDirectory own("run-files");
    for (const fs::path& folder : {persons.Path(), own.Path()}) {
        SCOPED_TRACE(folder);
        qx::e2e::Launch launch =
            qx::e2e::Command({"/bin/sh", "-c", "cat; echo said >&2; pwd >&2"}, folder, own / "root");
        launch.in = qx::e2e::Input::File;
        launch.input = "given\n";
        const qx::e2e::ProcessRun run = qx::e2e::RunProcess(launch);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "given\n");
        EXPECT_EQ(run.err, "said\n" + fs::canonical(folder).string() + "\n");
    }
    EXPECT_EQ(FilesUnder(persons.Path()), (std::vector<std::string>{".run-err", ".run-in", ".run-out"}));
    for (const char* name : {".run-out", ".run-err", ".run-in"})
        EXPECT_EQ(Read(persons.Path() / name), "a person's file") << name;
    EXPECT_EQ(Read(own / ".run-out"), "given\n");
}

} // namespace
