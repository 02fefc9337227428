// The folder of a test's own: made afresh under the temporary folder, entered by its owner
// alone, removed with all in it and nothing beyond; one that cannot be made says where and why;
// one a test process killed outright left is removed by the next test program, and one that a
// process still has is not.
#include "tests/support/private_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/e2e/host_process.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/killed_maker.h"
#include "tests/support/creation_mask.h"

namespace {

namespace fs = std::filesystem;

using qx::test::PrivateFolder;

// A private folder made in `in`, with a file, a folder and a link to `outside` in it, by a
// process then killed outright.
fs::path LeftByAKilledProcess(const fs::path& in, const fs::path& outside)
{
    return qx::e2e::MadeByAKilledProcess([&] {
        const PrivateFolder& folder = *new PrivateFolder("qxroot-", in);
        fs::create_directories(folder / "store" / "spool");
        std::ofstream(folder / "store" / "spool" / "job") << "a partial job";
        fs::create_symlink(outside, folder / "store" / "link-out");
        return folder.Path();
    });
}

// Two folders of one prefix are two, each the owner's alone whatever the creation mask; the
// end of one removes what was made in it, and not what a link there leads to.
TEST(PrivateFolder, IsMadeAfreshForItsOwnerAloneAndRemovedWithAllInIt)
{
    const qx::test::ScopedCreationMask openToAll(0);
    const PrivateFolder kept("qx-private-");
    std::ofstream(kept / "file") << "kept";
    fs::path made;
    {
        const PrivateFolder folder("qx-private-");
        made = folder.Path();
        EXPECT_EQ(made.parent_path(), fs::temp_directory_path());
        EXPECT_TRUE(made.filename().string().starts_with("qx-private-")) << made;
        EXPECT_NE(made, kept.Path());
        struct stat info {};
        ASSERT_EQ(::lstat(made.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_EQ(info.st_uid, ::geteuid());
        fs::create_directories(folder / "deep" / "er");
        std::ofstream(folder / "deep" / "er" / "file") << "made";
        fs::create_directory_symlink(kept.Path(), folder / "link");
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(made)));
    EXPECT_TRUE(fs::exists(kept / "file"));
}

TEST(PrivateFolder, OneThatCannotBeMadeSaysWhereAndWhy)
{
    const PrivateFolder outer("qx-private-");
    const fs::path missing = outer / "missing";
    try {
        const PrivateFolder never("qx-", missing);
        ADD_FAILURE() << "made in a folder that is not there: " << never.Path();
    } catch (const std::runtime_error& refused) {
        EXPECT_EQ(std::string(refused.what()),
                  "no folder of the test's own can be made in " + missing.string() + ": " + std::strerror(ENOENT));
    }
}

// A test program, as it starts, removes the folders test processes killed outright left in the
// temporary folder, with what is in them and nothing a link there leads to; a folder a process
// still has (this one), another user's and a link named as a left folder stay.
TEST(PrivateFolder, OneAKilledProcessLeftIsRemovedByTheNextTestProgram)
{
    const qx::e2e::HostDirectory temporary("temporary");
    const fs::path outside = temporary / "outside";
    fs::create_directory(outside);
    std::ofstream(outside / "file") << "kept";
    const fs::path killed = LeftByAKilledProcess(temporary.Path(), outside / "file");
    ASSERT_TRUE(fs::exists(killed / "store" / "spool" / "job"));
    const fs::path link = LeftByAKilledProcess(temporary.Path(), outside / "file");
    fs::remove_all(link);
    fs::create_directory_symlink(outside, link);
    const fs::path theirs = LeftByAKilledProcess(temporary.Path(), outside / "file");
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown(theirs.c_str(), qx::e2e::kNobody, qx::e2e::kNobody), 0);
    }
    const PrivateFolder held("qxroot-", temporary.Path());
    std::ofstream(held / "file") << "held";

    qx::e2e::Launch next = qx::e2e::Command({fs::read_symlink("/proc/self/exe").string(), "--gtest_list_tests"},
                                            temporary.Path(), temporary / "root");
    next.environment = {{"TMPDIR", temporary.Path().string()}};
    const qx::e2e::ProcessRun run = qx::e2e::RunProcess(next);
    EXPECT_EQ(run.status, 0) << run.err;

    EXPECT_FALSE(fs::exists(fs::symlink_status(killed)));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(qx::e2e::Read(outside / "file"), "kept");
    EXPECT_EQ(qx::e2e::Read(held / "file"), "held");
    if (asRoot) {
        EXPECT_TRUE(fs::exists(theirs / "store" / "spool" / "job"));
    }
}

} // namespace
