// A port file as a person's network or shared machine has it: on a file system whose rename
// takes no flags and that makes no file without a name (NFS, many FUSE mounts), wanted by two
// jobs at once, and with a POSIX ACL of its own or of its folder's.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/spool/job_file.h"
#include "platform/win/put_in_place.h"
#include "tests/e2e/e2e_job.h"
#include "tests/e2e/host_process.h"
#include "tests/e2e/host_run.h"
#include "tools/qxprint/print_host.h"

namespace {

namespace fs = std::filesystem;

using qx::e2e::FileBytes;
using qx::e2e::FileNamesIn;
using qx::e2e::HostRun;

// An ACL in the form the system keeps it in an attribute: entries of tag, permissions and id.
struct AclEntry {
    uint16_t tag;
    uint16_t permissions;
    uint32_t id = 0xffffffff;
};
namespace acl {
constexpr uint16_t kUserObj = 0x01;
constexpr uint16_t kUser = 0x02;
constexpr uint16_t kGroupObj = 0x04;
constexpr uint16_t kMask = 0x10;
constexpr uint16_t kOther = 0x20;
} // namespace acl

std::vector<char> AclBytes(const std::vector<AclEntry>& entries)
{
    std::vector<char> bytes(4);
    const uint32_t version = 2;
    std::memcpy(bytes.data(), &version, sizeof version);
    for (const AclEntry& entry : entries) {
        const size_t at = bytes.size();
        bytes.resize(at + 8);
        std::memcpy(bytes.data() + at, &entry.tag, 2);
        std::memcpy(bytes.data() + at + 2, &entry.permissions, 2);
        std::memcpy(bytes.data() + at + 4, &entry.id, 4);
    }
    return bytes;
}

// The attribute's bytes; nothing when the file has none.
std::optional<std::vector<char>> Attribute(const fs::path& path, const char* name)
{
    std::vector<char> value(4096);
    const ssize_t size = ::getxattr(path.c_str(), name, value.data(), value.size());
    if (size < 0)
        return std::nullopt;
    value.resize(static_cast<size_t>(size));
    return value;
}

mode_t ModeOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class HostPortFiles : public testing::Test {
protected:
    static void SetUpTestSuite() { qx::e2e::DrawTextAsGlyphs(); }

    HostRun Print(const fs::path& port) const
    {
        std::vector<std::string_view> arguments(std::begin(qx::e2e::kSmallPage), std::end(qx::e2e::kSmallPage));
        const std::string name = port.string();
        arguments.insert(arguments.end(), {text_, "--port", name});
        return qx::e2e::RunHost(arguments);
    }

    // Printed, and the job whole at `file` with nothing else beside it.
    void PrintedTo(const HostRun& run, const fs::path& file) const
    {
        EXPECT_EQ(run.status, qx::print::kPrinted) << run.err;
        EXPECT_NE(run.out.find("Job file: " + file.string() + "\n"), std::string::npos) << run.out;
        EXPECT_EQ(qx::e2e::PagesOf(FileBytes(file)).size(), 1u);
    }

    qx::e2e::HostDirectory dir_{"port-files"};
    const std::string text_ = dir_.File("note.txt", "a note\n");
    const fs::path out_ = dir_ / "out";
};

// Where a rename takes no flags and no file is made without a name, a new port file, a
// folder and a file replaced print there as anywhere, and nothing else is left.
TEST_F(HostPortFiles, OnAFileSystemWhoseRenameTakesNoFlagsEveryPortPrints)
{
    fs::create_directories(out_);
    std::ofstream(out_ / "old.prn") << "an earlier job";
    qx::ActAsFlaglessFileSystemForTests(true);
    const HostRun newFile = Print(out_ / "new.prn");
    const HostRun folder = Print(out_);
    const HostRun replaced = Print(out_ / "old.prn");
    qx::ActAsFlaglessFileSystemForTests(false);
    PrintedTo(newFile, out_ / "new.prn");
    PrintedTo(replaced, out_ / "old.prn");
    const std::set<std::string> names = FileNamesIn(out_);
    ASSERT_EQ(names.size(), 3u) << testing::PrintToString(names);
    const std::string job = *names.begin();
    EXPECT_TRUE(job.starts_with("job") && job.ends_with(".prn")) << job;
    PrintedTo(folder, out_ / job);
}

// A port file another job is printing to, or another program holds locked past the wait, is
// refused in words before anything is printed, and kept as it is.
TEST_F(HostPortFiles, APortFileInUseIsRefusedInWords)
{
    fs::create_directories(out_);
    const fs::path port = out_ / "two.prn";
    std::ofstream(port) << "kept";
    {
        qx::spool::JobFile another;
        ASSERT_EQ(qx::spool::JobFile::Open(port.u16string(), 1, another), ERROR_SUCCESS);
        const HostRun run = Print(port);
        EXPECT_EQ(run.status, qx::print::kFailed);
        EXPECT_EQ(run.err, "qxprint: the job failed: another job is printing to the port \"" + port.string() +
                               "\" and will replace it: print again once that job is done, or give --port another "
                               "place\n");
    }
    const int held = ::open(port.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ::setenv("QX_FOLDER_WAIT_MS", "1200", 1);
    const HostRun run = Print(port);
    ::unsetenv("QX_FOLDER_WAIT_MS");
    ::close(held);
    EXPECT_EQ(run.status, qx::print::kFailed);
    EXPECT_EQ(run.err, "qxprint: note: another program holds the port file \"" + port.string() +
                           "\": waiting at most 1200 milliseconds for it to let go\n"
                           "qxprint: the job failed: another program holds the port \"" +
                           port.string() + "\" locked and has not let go: try again when it has, or print to another "
                                           "place\n");
    EXPECT_EQ(qx::e2e::Read(port), "kept");
    EXPECT_EQ(FileNamesIn(out_), std::set<std::string>{"two.prn"});
}

// A FIFO another job is writing takes no second job: that one is refused in words before it
// writes a byte, and the reader gets nothing of it.
TEST_F(HostPortFiles, AFifoAnotherJobWritesIsRefusedInWords)
{
    fs::create_directories(out_);
    const fs::path fifo = out_ / "printer.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    HostRun run;
    {
        qx::spool::JobFile another;
        ASSERT_EQ(qx::spool::JobFile::Open(fifo.u16string(), 1, another), ERROR_SUCCESS);
        run = Print(fifo);
    }
    char byte = 0;
    const ssize_t got = ::read(reader, &byte, 1);
    ::close(reader);
    EXPECT_EQ(got, 0) << "bytes of the second job reached the reader";
    EXPECT_EQ(run.status, qx::print::kFailed);
    EXPECT_EQ(run.err, "qxprint: the job failed: another job is printing to the port \"" + fifo.string() +
                           "\", which takes one job at a time: print again once that job is done, or give --port "
                           "another place\n");
}

// Where a file system has neither links nor a rename that keeps a file already there (FUSE
// mounts without links), no new file can take its name without perhaps replacing one put
// there meanwhile: a new port file and a folder are refused in words, nothing left there, and a
// file already there is replaced as anywhere.
TEST_F(HostPortFiles, OnAFileSystemWithoutLinksOnlyAFileThereAlreadyTakesTheJob)
{
    fs::create_directories(out_);
    std::ofstream(out_ / "old.prn") << "an earlier job";
    qx::ActAsFlaglessFileSystemForTests(true, true);
    const HostRun newFile = Print(out_ / "new.prn");
    const HostRun folder = Print(out_);
    const HostRun replaced = Print(out_ / "old.prn");
    qx::ActAsFlaglessFileSystemForTests(false);
    const std::string refused = "qxprint: the job failed: the file system of \"" + out_.string() +
                                "\" has neither links nor a rename that keeps a file already there, so a new file put "
                                "there could replace one made there meanwhile: give --port a file that is there "
                                "already (the job replaces it whole), or give --port another place\n";
    for (const HostRun* run : {&newFile, &folder}) {
        EXPECT_EQ(run->status, qx::print::kFailed);
        EXPECT_EQ(run->err, refused);
    }
    PrintedTo(replaced, out_ / "old.prn");
    EXPECT_EQ(FileNamesIn(out_), std::set<std::string>{"old.prn"});
}

// A port file replaced keeps its mode and ACL (a named user denied, the group's bits its
// mask), and a new one in a folder with a default ACL gets what the shell's ">" gets there,
// the creation mask unused: as a file, and as a job in the folder.
TEST_F(HostPortFiles, APortFileKeepsItsAclAndANewOneTakesItsFoldersDefault)
{
    fs::create_directories(out_);
    const fs::path port = out_ / "denied.prn";
    std::ofstream(port) << "an earlier job";
    ASSERT_EQ(::chmod(port.c_str(), 0644), 0);
    const std::vector<char> denying = AclBytes({{acl::kUserObj, 6}, {acl::kUser, 0, qx::e2e::kNobody},
                                                 {acl::kGroupObj, 4}, {acl::kMask, 4}, {acl::kOther, 4}});
    if (::setxattr(port.c_str(), "system.posix_acl_access", denying.data(), denying.size(), 0) != 0 &&
        errno == EOPNOTSUPP)
        GTEST_SKIP() << "the file system of " << dir_.Path() << " keeps no POSIX ACLs";
    const fs::path shared = dir_ / "shared";
    fs::create_directories(shared);
    const std::vector<char> defaults = AclBytes({{acl::kUserObj, 7}, {acl::kUser, 6, qx::e2e::kNobody},
                                                 {acl::kGroupObj, 4}, {acl::kMask, 6}, {acl::kOther, 0}});
    ASSERT_EQ(::setxattr(shared.c_str(), "system.posix_acl_default", defaults.data(), defaults.size(), 0), 0);
    const fs::path shells = shared / "shells.prn";
    ::close(::open(shells.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    ASSERT_EQ(ModeOf(shells), 0660u) << "the system made the shell's file otherwise";

    PrintedTo(Print(port), port);
    EXPECT_EQ(ModeOf(port), 0644u);
    EXPECT_EQ(Attribute(port, "system.posix_acl_access"), denying);
    PrintedTo(Print(shared / "new.prn"), shared / "new.prn");
    const HostRun intoFolder = Print(shared);
    EXPECT_EQ(intoFolder.status, qx::print::kPrinted) << intoFolder.err;
    for (const std::string& name : FileNamesIn(shared)) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ModeOf(shared / name), 0660u);
        EXPECT_EQ(Attribute(shared / name, "system.posix_acl_access"), Attribute(shells, "system.posix_acl_access"));
    }
    if (::geteuid() != 0)
        return;
    // The user the ACL denies reads the job no more than the file it replaced.
    ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
    const qx::e2e::ProcessRun asNobody = [&] {
        qx::e2e::Launch launch = qx::e2e::Command({"/bin/cat", port.string()}, dir_.Path(), dir_ / "root");
        launch.asNobody = true;
        return qx::e2e::RunProcess(launch);
    }();
    EXPECT_NE(asNobody.status, 0) << "nobody read the job";
    EXPECT_NE(asNobody.err.find("Permission denied"), std::string::npos) << asNobody.err;
}

} // namespace
