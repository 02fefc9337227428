// A port file as a person's network or shared machine has it: on a file system whose rename
// takes no flags and that makes no file without a name (NFS, many FUSE mounts), wanted by two
// jobs at once, and with a POSIX ACL of its own or of its folder's, in a folder the person
// may list or only write in, on a file system that takes the ACL, refuses it, or lets no
// attribute be changed or that shows none; made append-only while the job is made; and another
// user's, replaced by root with or without CAP_FOWNER or CAP_CHOWN.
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
#include "platform/spool/port_target.h"
#include "platform/win/last_error.h"
#include "platform/win/machine_root.h"
#include "platform/win/posix_acl.h"
#include "platform/win/put_in_place.h"
#include "platform/win/user_name.h"
#include "tests/e2e/acl_bytes.h"
#include "tests/e2e/e2e_job.h"
#include "tests/e2e/host_process.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/program_for_others.h"
#include "tests/e2e/user_namespaces.h"
#include "tests/support/creation_mask.h"
#include "tools/qxprint/output/file_attributes.h"
#include "tools/qxprint/print_host.h"

namespace {

namespace fs = std::filesystem;

using qx::e2e::FileBytes;
using qx::e2e::FileNamesIn;
using qx::e2e::HostRun;
using qx::e2e::kNobody;

namespace acl = qx::e2e::acl;
using qx::e2e::AclBytes;
using qx::e2e::AclEntry;
using qx::e2e::kAccessAcl;
using qx::e2e::kDefaultAcl;

// A user no file here belongs to, whom an ACL names.
constexpr uint32_t kNamed = 4242;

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

// The file a run said it wrote the job to; empty where it said none.
fs::path JobFileOf(const std::string& out)
{
    const std::string told = "Job file: ";
    const size_t at = out.find(told);
    if (at == std::string::npos)
        return {};
    const size_t from = at + told.size();
    return out.substr(from, out.find('\n', from) - from);
}

// A new file as the shell's ">" makes it in the folder.
fs::path ShellsFile(const fs::path& folder)
{
    const fs::path file = folder / "shells.prn";
    const int made = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    EXPECT_GE(made, 0) << file << ": " << std::strerror(errno);
    ::close(made);
    return file;
}

// /bin/cat of the file as nobody: how it ended and what it said.
qx::e2e::ProcessRun ReadAsNobody(const fs::path& file, const fs::path& directory)
{
    qx::e2e::Launch launch = qx::e2e::Command({"/bin/cat", file.string()}, directory, directory / "root");
    launch.asNobody = true;
    return qx::e2e::RunProcess(launch);
}

// A view of a folder whose extended attributes may be read but never changed (bindfs
// --xattr-ro), there while this lives; not there where bindfs or FUSE is missing.
class AttributesReadOnlyView {
public:
    AttributesReadOnlyView(const fs::path& folder, const fs::path& view) : view_(view)
    {
        fs::create_directories(view);
        const std::string mount = "bindfs --xattr-ro '" + folder.string() + "' '" + view.string() + "' >/dev/null 2>&1";
        mounted_ = std::system(mount.c_str()) == 0;
    }
    ~AttributesReadOnlyView()
    {
        if (mounted_) {
            EXPECT_EQ(std::system(("fusermount -u '" + view_.string() + "'").c_str()), 0) << view_;
        }
    }
    AttributesReadOnlyView(const AttributesReadOnlyView&) = delete;
    AttributesReadOnlyView& operator=(const AttributesReadOnlyView&) = delete;

    bool Mounted() const { return mounted_; }

private:
    fs::path view_;
    bool mounted_ = false;
};

// chattr run on the path; true where it took.
bool Chattr(const std::string& change, const fs::path& path)
{
    const fs::path folder = path.parent_path();
    return qx::e2e::RunProcess(qx::e2e::Command({"chattr", change, path.string()}, folder, folder)).status == 0;
}

// An attribute (chattr's letter) set on a path while this lives, where the file system takes it.
class Attributed {
public:
    Attributed(const fs::path& path, char attribute) : path_(path), attribute_(attribute)
    {
        set_ = Chattr(std::string("+") + attribute, path);
    }
    ~Attributed()
    {
        if (set_) {
            EXPECT_TRUE(Chattr(std::string("-") + attribute_, path_)) << path_;
        }
    }
    Attributed(const Attributed&) = delete;
    Attributed& operator=(const Attributed&) = delete;

    bool Set() const { return set_; }

private:
    fs::path path_;
    char attribute_;
    bool set_ = false;
};

class HostPortFiles : public testing::Test {
protected:
    static void SetUpTestSuite() { qx::e2e::DrawTextAsGlyphs(); }
    // A folder its owner may not list is one they may not empty either.
    void TearDown() override
    {
        for (const fs::path& folder : unlisted_)
            ::chmod(folder.c_str(), 0755);
    }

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

    // The host as a process of its own, as nobody when the test runs as root, printing the note
    // to `port` under the creation mask 022, which opens to others what the folders' default
    // ACLs here keep from them. `before`, where given, is a script the shell runs first, as the
    // test's user, which then starts the host ("$@": the host and its arguments) as nobody.
    qx::e2e::ProcessRun PrintAsThePerson(const fs::path& port, const std::string& before = {}) const
    {
        EXPECT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
        EXPECT_EQ(::chmod(text_.c_str(), 0644), 0);
        fs::create_directories(personsRoot_);
        if (::geteuid() == 0) {
            EXPECT_EQ(::chown(personsRoot_.c_str(), kNobody, kNobody), 0);
        }
        std::vector<std::string> argv{QX_PRINT_HOST};
        if (!before.empty())
            argv = {"/bin/sh", "-c", before, "sh", QX_PRINT_HOST};
        argv.insert(argv.end(), std::begin(qx::e2e::kSmallPage), std::end(qx::e2e::kSmallPage));
        argv.insert(argv.end(), {text_, "--port", port.string()});
        qx::e2e::Launch launch = qx::e2e::Command(argv, dir_.Path(), personsRoot_);
        // The program nobody may run either way: the script, where given, switches to nobody itself.
        qx::e2e::AsNobody(launch, QX_PRINT_HOST);
        launch.asNobody = before.empty();
        const qx::test::ScopedCreationMask masked(022);
        return qx::e2e::RunProcess(launch);
    }

    // A folder with this default ACL that the person may write in but not list: another's
    // (0733) where the person is nobody, else their own without the right to read it (0333).
    // False where the file system keeps no ACLs.
    bool UnlistedFolder(const fs::path& folder, const std::vector<AclEntry>& defaults)
    {
        fs::create_directories(folder);
        const std::vector<char> bytes = AclBytes(defaults);
        if (::setxattr(folder.c_str(), kDefaultAcl, bytes.data(), bytes.size(), 0) != 0) {
            EXPECT_EQ(errno, EOPNOTSUPP) << std::strerror(errno);
            return false;
        }
        EXPECT_EQ(::chmod(folder.c_str(), ::geteuid() == 0 ? 0733 : 0333), 0);
        unlisted_.push_back(folder);
        return true;
    }

    qx::e2e::HostDirectory dir_{"port-files"};
    const std::string text_ = dir_.File("note.txt", "a note\n");
    const fs::path out_ = dir_ / "out";
    const fs::path personsRoot_ = dir_ / "persons-root";
    std::vector<fs::path> unlisted_;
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
// file already there is replaced as anywhere. A job to the spool, whose folder is then the
// machine root's, is refused so, and so are page pictures, before anything is printed: the
// port file is kept, and no folder made for the pictures is left.
TEST_F(HostPortFiles, OnAFileSystemWithoutLinksOnlyAFileThereAlreadyTakesTheJob)
{
    fs::create_directories(out_);
    std::ofstream(out_ / "old.prn") << "an earlier job";
    const std::set<std::string> spooled = qx::e2e::FileNamesIn(qx::e2e::SpoolJobs());
    const fs::path pages = out_ / "pages";
    qx::ActAsFlaglessFileSystemForTests(true, true);
    const HostRun newFile = Print(out_ / "new.prn");
    const HostRun folder = Print(out_);
    const HostRun spool = qx::e2e::RunHost({"--paper", "A6 Card", "--quality", "draft", text_});
    const HostRun pictured = qx::e2e::RunHost({"--paper", "A6 Card", "--quality", "draft", text_, "--port",
                                               (out_ / "old.prn").string(), "--png-pages", pages.string()});
    EXPECT_EQ(qx::e2e::Read(out_ / "old.prn"), "an earlier job");
    const HostRun replaced = Print(out_ / "old.prn");
    qx::ActAsFlaglessFileSystemForTests(false);
    const std::string neither = " has neither links nor a rename that keeps a file already there, so a new file put "
                                "there could replace one made there meanwhile: ";
    EXPECT_EQ(spool.status, qx::print::kFailed);
    EXPECT_EQ(spool.err, "qxprint: the job failed: the file system of the printer's spool folder, \"" +
                             qx::e2e::SpoolJobs().string() + "\"," + neither +
                             "set QX_ROOT to a folder on another file system\n");
    EXPECT_EQ(qx::e2e::FileNamesIn(qx::e2e::SpoolJobs()), spooled);
    EXPECT_EQ(pictured.status, qx::print::kFailed);
    EXPECT_EQ(pictured.err, "qxprint: the file system of \"" + pages.string() + "\"" + neither +
                                "give --png-pages a folder on another file system\n");
    EXPECT_EQ(pictured.out, "");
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
    if (::setxattr(port.c_str(), kAccessAcl, denying.data(), denying.size(), 0) != 0 &&
        errno == EOPNOTSUPP)
        GTEST_SKIP() << "the file system of " << dir_.Path() << " keeps no POSIX ACLs";
    const fs::path shared = dir_ / "shared";
    fs::create_directories(shared);
    const std::vector<char> defaults = AclBytes({{acl::kUserObj, 7}, {acl::kUser, 6, qx::e2e::kNobody},
                                                 {acl::kGroupObj, 4}, {acl::kMask, 6}, {acl::kOther, 0}});
    ASSERT_EQ(::setxattr(shared.c_str(), kDefaultAcl, defaults.data(), defaults.size(), 0), 0);
    const fs::path shells = ShellsFile(shared);
    ASSERT_EQ(ModeOf(shells), 0660u) << "the system made the shell's file otherwise";

    PrintedTo(Print(port), port);
    EXPECT_EQ(ModeOf(port), 0644u);
    EXPECT_EQ(Attribute(port, kAccessAcl), denying);
    PrintedTo(Print(shared / "new.prn"), shared / "new.prn");
    const HostRun intoFolder = Print(shared);
    EXPECT_EQ(intoFolder.status, qx::print::kPrinted) << intoFolder.err;
    for (const std::string& name : FileNamesIn(shared)) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ModeOf(shared / name), 0660u);
        EXPECT_EQ(Attribute(shared / name, kAccessAcl), Attribute(shells, kAccessAcl));
    }
    if (::geteuid() != 0)
        return;
    // The user the ACL denies reads the job no more than the file it replaced, while a file
    // beside it that others may read, it reads: every folder on the way lets it through, and
    // the job's own ACL keeps it out.
    for (const fs::path& folder : {dir_.Path(), out_})
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    const std::string readable = dir_.File("out/readable.prn", "for anyone");
    ASSERT_EQ(::chmod(readable.c_str(), 0644), 0);
    const qx::e2e::ProcessRun allowed = ReadAsNobody(readable, dir_.Path());
    ASSERT_EQ(allowed.status, 0) << "nobody cannot reach " << out_ << ": " << allowed.err;
    EXPECT_EQ(allowed.out, "for anyone");
    const qx::e2e::ProcessRun denied = ReadAsNobody(port, dir_.Path());
    EXPECT_NE(denied.status, 0) << "nobody read the job";
    EXPECT_NE(denied.err.find("Permission denied"), std::string::npos) << denied.err;
}

// In a folder the person may write in but not list, a new port file and a job in the folder
// get what the shell's ">" gets there from the folder's default ACL, the creation mask unused,
// as in any folder: the ACL is read through the folder the job holds.
TEST_F(HostPortFiles, InAFolderYouMayNotListANewJobTakesItsFoldersDefault)
{
    if (const qx::e2e::ProgramForOthers& host = qx::e2e::ForOthers(QX_PRINT_HOST); host.path.empty())
        GTEST_SKIP() << host.whyNot;
    const std::vector<AclEntry> defaults[] = {
        {{acl::kUserObj, 6}, {acl::kGroupObj, 0}, {acl::kOther, 0}},
        {{acl::kUserObj, 6}, {acl::kUser, 6, kNamed}, {acl::kGroupObj, 0}, {acl::kMask, 6}, {acl::kOther, 0}},
    };
    for (size_t at = 0; at < std::size(defaults); ++at) {
        const fs::path folder = dir_ / ("unlisted" + std::to_string(at));
        SCOPED_TRACE(folder);
        if (!UnlistedFolder(folder, defaults[at]))
            GTEST_SKIP() << "the file system of " << dir_.Path() << " keeps no POSIX ACLs";
        const fs::path shells = ShellsFile(folder);
        for (const fs::path& port : {folder / "new.prn", folder}) {
            SCOPED_TRACE(port);
            const qx::e2e::ProcessRun run = PrintAsThePerson(port);
            if (run.status == 126)
                GTEST_SKIP() << "cannot run as another user";
            ASSERT_EQ(run.status, qx::print::kPrinted) << run.err;
            const fs::path job = JobFileOf(run.out);
            EXPECT_EQ(port == folder ? job.parent_path() : job, port) << run.out;
            EXPECT_EQ(qx::e2e::PagesOf(FileBytes(job)).size(), 1u);
            EXPECT_EQ(ModeOf(job), ModeOf(shells));
            EXPECT_EQ(Attribute(job, kAccessAcl), Attribute(shells, kAccessAcl));
        }
    }
}

// With /proc hidden as well, the default ACL of a folder the person may not list cannot be
// read: the job stays theirs alone, its ACL's named user kept out by its mask, rather than
// opened to others on a guess.
TEST_F(HostPortFiles, WithProcHiddenAJobInAFolderYouMayNotListStaysYoursAlone)
{
#ifdef QX_SANITIZED_HOST
    GTEST_SKIP() << "the sanitizers' runtime needs /proc, and a host run without it says more than its own words";
#endif
    if (::geteuid() != 0 || std::system("unshare -m sh -c 'mount -t tmpfs qx-hidden /proc' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no mount namespace may be made here to hide /proc (unshare -m and mount need root)";
    if (const qx::e2e::ProgramForOthers& host = qx::e2e::ForOthers(QX_PRINT_HOST); host.path.empty())
        GTEST_SKIP() << host.whyNot;
    const fs::path folder = dir_ / "unlisted";
    if (!UnlistedFolder(folder, {{acl::kUserObj, 6}, {acl::kUser, 6, kNamed}, {acl::kGroupObj, 0}, {acl::kMask, 6},
                                 {acl::kOther, 0}}))
        GTEST_SKIP() << "the file system of " << dir_.Path() << " keeps no POSIX ACLs";
    ASSERT_EQ(ModeOf(ShellsFile(folder)), 0660u) << "the system made the shell's file otherwise";
    // Without /proc the loader finds the host's libraries only by the search path; the host
    // runs as nobody once /proc is hidden.
    const std::string nobody = std::to_string(kNobody);
    const std::string hidden = "exec unshare -m sh -c 'mount -t tmpfs qx-hidden /proc && "
                               "LD_LIBRARY_PATH=\"${1%/*}/../driver\" exec setpriv --reuid=" + nobody +
                               " --regid=" + nobody + " --clear-groups \"$@\"' sh \"$@\"";
    for (const fs::path& port : {folder / "new.prn", folder}) {
        SCOPED_TRACE(port);
        const qx::e2e::ProcessRun run = PrintAsThePerson(port, hidden);
        ASSERT_EQ(run.status, qx::print::kPrinted) << run.err;
        const fs::path job = JobFileOf(run.out);
        EXPECT_EQ(port == folder ? job.parent_path() : job, port) << run.out;
        EXPECT_EQ(ModeOf(job), 0600u);
    }
}

// Where the file system refuses the job an ACL it must have (the one of the file it replaces,
// the one its folder's default gives new files, or none in place of the one the temporary got
// from its folder), the job fails in words and leaves nothing: no file wider than it should be,
// no temporary, and the file it would replace as it was. Where no ACL is to be given, it prints.
TEST_F(HostPortFiles, AnAclTheFileSystemRefusesFailsTheJobInWords)
{
    fs::create_directories(out_);
    const fs::path withAcl = out_ / "with-acl.prn";
    std::ofstream(withAcl) << "an earlier job";
    ASSERT_EQ(::chmod(withAcl.c_str(), 0644), 0);
    const std::vector<char> denying = AclBytes({{acl::kUserObj, 6}, {acl::kUser, 0, kNamed}, {acl::kGroupObj, 4},
                                                 {acl::kMask, 4}, {acl::kOther, 4}});
    if (::setxattr(withAcl.c_str(), kAccessAcl, denying.data(), denying.size(), 0) != 0 && errno == EOPNOTSUPP)
        GTEST_SKIP() << "the file system of " << dir_.Path() << " keeps no POSIX ACLs";
    const fs::path shared = dir_ / "shared";
    fs::create_directories(shared);
    const std::vector<char> defaults = AclBytes({{acl::kUserObj, 7}, {acl::kUser, 6, kNamed}, {acl::kGroupObj, 4},
                                                 {acl::kMask, 6}, {acl::kOther, 0}});
    ASSERT_EQ(::setxattr(shared.c_str(), kDefaultAcl, defaults.data(), defaults.size(), 0), 0);
    const fs::path withoutAcl = shared / "without-acl.prn";
    std::ofstream(withoutAcl) << "an earlier job";
    ASSERT_EQ(::removexattr(withoutAcl.c_str(), kAccessAcl), 0);
    ASSERT_EQ(::chmod(withoutAcl.c_str(), 0644), 0);
    std::ofstream(out_ / "plain.prn") << "an earlier job";

    struct Case {
        fs::path port;
        fs::path folder;
        bool refused;
    };
    const Case cases[] = {
        {withAcl, out_, true},
        {withoutAcl, shared, true},
        {shared / "new.prn", shared, true},
        {shared, shared, true},
        {out_ / "plain.prn", out_, false},
        {out_ / "new.prn", out_, false},
        {out_, out_, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        const std::set<std::string> names = FileNamesIn(c.folder);
        const bool replaces = fs::is_regular_file(c.port);
        const std::vector<uint8_t> bytes = replaces ? FileBytes(c.port) : std::vector<uint8_t>{};
        const mode_t mode = replaces ? ModeOf(c.port) : 0;
        const std::optional<std::vector<char>> ownAcl = Attribute(c.port, kAccessAcl);
        qx::ActAsAclRefusingFileSystemForTests(true);
        const HostRun run = Print(c.port);
        qx::ActAsAclRefusingFileSystemForTests(false);
        if (!c.refused) {
            EXPECT_EQ(run.status, qx::print::kPrinted) << run.err;
            continue;
        }
        EXPECT_EQ(run.status, qx::print::kFailed);
        EXPECT_EQ(run.err, "qxprint: the job failed: the system refused the job the access list (ACL) it must have "
                           "at \"" + c.port.string() + "\" (the one of the file it replaces, or the one its folder "
                           "gives new files), so it was not written, lest others read it: print again, or give "
                           "--port another place\n");
        EXPECT_EQ(FileNamesIn(c.folder), names);
        if (replaces) {
            EXPECT_EQ(FileBytes(c.port), bytes);
            EXPECT_EQ(ModeOf(c.port), mode);
            EXPECT_EQ(Attribute(c.port, kAccessAcl), ownAcl);
        }
    }
}

// Where attributes may be read but not changed (a read-only view of them, where the shell's ">"
// writes as anywhere), a port file replaced and a new one print, their modes as ever, when no
// ACL is to be given; a file with an ACL of its own, which the job must have, is refused in
// words and kept as it is.
TEST_F(HostPortFiles, WhereAttributesMayNotBeChangedOnlyAJobThatMustHaveAnAclIsRefused)
{
    if (std::system("command -v bindfs >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "bindfs is not installed (./dev installs it), so no view of read-only attributes can be made";
    const fs::path real = dir_ / "real";
    fs::create_directories(real);
    std::ofstream(real / "plain.prn") << "an earlier job";
    ASSERT_EQ(::chmod((real / "plain.prn").c_str(), 0640), 0);
    std::ofstream(real / "with-acl.prn") << "an earlier job";
    const std::vector<char> denying = AclBytes({{acl::kUserObj, 6}, {acl::kUser, 0, kNamed}, {acl::kGroupObj, 4},
                                                 {acl::kMask, 4}, {acl::kOther, 4}});
    const bool acls = ::setxattr((real / "with-acl.prn").c_str(), kAccessAcl, denying.data(), denying.size(), 0) == 0;
    const fs::path view = dir_ / "view";
    const AttributesReadOnlyView mounted(real, view);
    if (!mounted.Mounted())
        GTEST_SKIP() << "bindfs could not mount a view here (FUSE needs /dev/fuse, and root or fusermount)";
    ASSERT_NE(::removexattr((view / "plain.prn").c_str(), kAccessAcl), 0);
    ASSERT_NE(errno, ENODATA) << "the view lets attributes be changed";

    PrintedTo(Print(view / "plain.prn"), view / "plain.prn");
    EXPECT_EQ(ModeOf(real / "plain.prn"), 0640u);
    PrintedTo(Print(view / "new.prn"), view / "new.prn");
    if (!acls)
        GTEST_SKIP() << "the file system here takes no ACL, so a file that must keep one is not tried";
    const HostRun refused = Print(view / "with-acl.prn");
    EXPECT_EQ(refused.status, qx::print::kFailed);
    EXPECT_EQ(refused.err, "qxprint: the job failed: the system refused the job the access list (ACL) it must have at \"" +
                               (view / "with-acl.prn").string() + "\" (the one of the file it replaces, or the one its "
                               "folder gives new files), so it was not written, lest others read it: print again, or "
                               "give --port another place\n");
    EXPECT_EQ(qx::e2e::Read(real / "with-acl.prn"), "an earlier job");
    EXPECT_EQ(Attribute(real / "with-acl.prn", kAccessAcl), denying);
    EXPECT_EQ(FileNamesIn(real), (std::set<std::string>{"new.prn", "plain.prn", "with-acl.prn"}));
}

// Where the file system shows no attributes (a FUSE view of folders and files chattr marked),
// an append-only or immutable port is still refused before printing, in the attribute's words:
// a file is told so by opening it to write, and kept as it was; a folder by a file made there
// that cannot be removed again, which stays and is named, and nothing else is made there.
TEST_F(HostPortFiles, WhereAttributesAreNotShownAnAppendOnlyOrImmutablePortIsRefusedBeforePrinting)
{
    if (std::system("command -v bindfs >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "bindfs is not installed (./dev installs it), so no view without attributes can be made";
    const fs::path real = dir_ / "real";
    fs::create_directories(real / "appending");
    for (const char* name : {"appending/kept.prn", "appended.prn", "frozen.prn"})
        std::ofstream(real / name) << "an earlier job";
    const Attributed folder(real / "appending", 'a');
    const Attributed appended(real / "appended.prn", 'a');
    const Attributed frozen(real / "frozen.prn", 'i');
    if (!folder.Set() || !appended.Set() || !frozen.Set())
        GTEST_SKIP() << "chattr is refused here (the file system keeps no such attributes)";
    const fs::path view = dir_ / "view";
    const AttributesReadOnlyView mounted(real, view);
    if (!mounted.Mounted())
        GTEST_SKIP() << "bindfs could not mount a view here (FUSE needs /dev/fuse, and root or fusermount)";
    ASSERT_FALSE(qx::print::AttributesOf(AT_FDCWD, (view / "appended.prn").c_str()).shown)
        << "the view shows attributes";

    const std::string notShown = "its file system does not show attributes, so chattr does not reach it here: have "
                                 "the attribute cleared where the file is kept, or give --port another place\n";
    const std::string inFolder = "qxprint: cannot write the job in \"" + (view / "appending").string() +
                                 "\": a file made there to try it could not be removed again, as from a folder that "
                                 "is append-only (chattr +a), which its file system does not show, and each file "
                                 "qxprint writes is made under a temporary name, then renamed or linked into place: "
                                 "give --port another place\n";
    const struct {
        const char* port;
        std::string says; // the whole of standard error, but for the file that stays
        bool leaves;      // a file made to try the folder, named on a second line
    } cases[] = {
        {"appending", inFolder, true},
        {"appending/new.prn", inFolder, true},
        {"appending/kept.prn", inFolder, true},
        {"appended.prn",
         "qxprint: the port \"" + (view / "appended.prn").string() +
             "\" is append-only (chattr +a), so it may be added to but never replaced, and the job replaces its port "
             "file whole: " + notShown,
         false},
        {"frozen.prn",
         "qxprint: the port \"" + (view / "frozen.prn").string() +
             "\" is immutable (chattr +i), so no one may change, replace or remove it, root neither, and the job "
             "replaces its port file whole: " + notShown,
         false},
    };
    std::set<std::string> left;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        const std::set<std::string> before = FileNamesIn(real / "appending");
        const HostRun run = Print(view / c.port);
        EXPECT_EQ(run.status, qx::print::kFailed);
        EXPECT_EQ(run.out, "");
        std::set<std::string> made;
        for (const std::string& name : FileNamesIn(real / "appending"))
            if (!before.contains(name))
                made.insert(name);
        ASSERT_EQ(made.size(), c.leaves ? 1u : 0u) << testing::PrintToString(made);
        std::string says = c.says;
        if (c.leaves) {
            const std::string stays = (view / "appending" / *made.begin()).string();
            says += "qxprint: \"" + stays + "\", a file made for the job, could not be removed, and stays: the system "
                    "lets no file in its folder be removed, as from a folder that is append-only (chattr +a), which "
                    "its file system does not show: remove it once it may be\n";
            left.insert(*made.begin());
        }
        EXPECT_EQ(run.err, says);
    }
    for (const char* name : {"appending/kept.prn", "appended.prn", "frozen.prn"})
        EXPECT_EQ(qx::e2e::Read(real / name), "an earlier job") << name;
    left.insert("kept.prn");
    EXPECT_EQ(FileNamesIn(real / "appending"), left);
}

// A folder made append-only while the job is made (as the spooler takes up the port judged)
// keeps what the job made there for a while: that file is named, with why and the command that
// lets it be removed, and a job whole in its place is not told as printed. The temporary files'
// folder keeps the swap file; the port's folder the job's file under its temporary name, the
// port file kept as it was.
TEST_F(HostPortFiles, AFileTheJobCouldNotRemoveIsToldAndNeverLeftUnderPrinted)
{
    fs::create_directories(out_);
    const fs::path port = out_ / "kept.prn";
    const fs::path temp = qx::MachineDirectory("temp");
    const std::string clearTemp = "clear the attribute (chattr -a " + temp.string() + "), then remove it\n";
    const std::string clearOut = "clear the attribute (chattr -a " + out_.string() + "), then remove it\n";
    const struct {
        const char* what;
        fs::path attributed; // made append-only once the port is judged
        std::string says;    // standard error, the file that stays written as "@"
        bool whole;          // the job, in the port file
    } cases[] = {
        {"the temporary files' folder", temp,
         "qxprint: the job was written whole to \"" + port.string() + "\", but \"@\", a file made for the job, could "
         "not be removed, and stays: its folder is append-only (chattr +a), so no file in it may be removed: " +
             clearTemp,
         true},
        {"the port's folder", out_,
         "qxprint: the job failed: you were no longer allowed to put the job in its place in \"" + out_.string() +
             "\" (its permissions or attributes changed while the job was being made): give --port another place\n"
             "qxprint: \"@\", a file made for the job, could not be removed, and stays: its folder is append-only "
             "(chattr +a), so no file in it may be removed: " + clearOut,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(port) << "an earlier job";
        const std::set<std::string> before = FileNamesIn(c.attributed);
        std::optional<Attributed> attributed;
        int judged = 0;
        // The second judging is the spooler's, once the host's checks are done.
        qx::spool::SetPortJudgedHookForTests([&](const fs::path&) {
            if (++judged == 2)
                attributed.emplace(c.attributed, 'a');
        });
        const HostRun run = Print(port);
        qx::spool::SetPortJudgedHookForTests({});
        ASSERT_TRUE(attributed);
        if (!attributed->Set())
            GTEST_SKIP() << "chattr is refused here (the file system keeps no such attributes)";
        EXPECT_EQ(run.status, qx::print::kFailed);
        EXPECT_EQ(run.out, "");
        std::set<std::string> made;
        for (const std::string& name : FileNamesIn(c.attributed))
            if (!before.contains(name))
                made.insert(name);
        ASSERT_EQ(made.size(), 1u) << testing::PrintToString(made);
        const fs::path stays = c.attributed / *made.begin();
        std::string says = c.says;
        says.replace(says.find('@'), 1, stays.string());
        EXPECT_EQ(run.err, says);
        attributed.reset();
        fs::remove(stays);
        if (c.whole) {
            EXPECT_EQ(qx::e2e::PagesOf(FileBytes(port)).size(), 1u);
        } else {
            EXPECT_EQ(qx::e2e::Read(port), "an earlier job");
        }
    }
}

// Root replaces another user's port file keeping it as it was, its owner, group, mode and ACL,
// with every capability and as a service run without CAP_FOWNER, which may give a file away but
// change the mode and ACL only of its own.
TEST_F(HostPortFiles, RootKeepsAnotherUsersPortFileAsItWasWithOrWithoutCapFowner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give the job to another user";
    const std::vector<std::string> withoutFowner{"setpriv", "--inh-caps=-fowner", "--bounding-set=-fowner"};
    if (std::system("setpriv --inh-caps=-fowner --bounding-set=-fowner true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "setpriv is missing, or may not drop CAP_FOWNER here";
    fs::create_directories(out_);
    const std::vector<char> reading = AclBytes({{acl::kUserObj, 6}, {acl::kUser, 4, kNamed}, {acl::kGroupObj, 0},
                                                {acl::kMask, 4}, {acl::kOther, 0}});
    bool aclsTaken = true;
    for (const std::vector<std::string>& launcher : {std::vector<std::string>{}, withoutFowner}) {
        for (const bool withAcl : {false, true}) {
            const fs::path port = out_ / (std::string(launcher.empty() ? "all" : "no-fowner") +
                                          (withAcl ? "-with-acl.prn" : ".prn"));
            SCOPED_TRACE(port);
            std::ofstream(port) << "an earlier job";
            ASSERT_EQ(::chmod(port.c_str(), 0640), 0);
            ASSERT_EQ(::chown(port.c_str(), kNobody, kNobody), 0);
            if (withAcl && ::setxattr(port.c_str(), kAccessAcl, reading.data(), reading.size(), 0) != 0) {
                EXPECT_EQ(errno, EOPNOTSUPP) << std::strerror(errno);
                aclsTaken = false;
                continue;
            }
            std::vector<std::string> argv = launcher;
            argv.push_back(QX_PRINT_HOST);
            argv.insert(argv.end(), std::begin(qx::e2e::kSmallPage), std::end(qx::e2e::kSmallPage));
            argv.insert(argv.end(), {text_, "--port", port.string()});
            const qx::e2e::ProcessRun run = qx::e2e::RunProcess(qx::e2e::Command(argv, dir_.Path(), dir_ / "root"));
            ASSERT_EQ(run.status, qx::print::kPrinted) << run.err;
            EXPECT_EQ(qx::e2e::PagesOf(FileBytes(port)).size(), 1u);
            struct stat info {};
            ASSERT_EQ(::stat(port.c_str(), &info), 0);
            EXPECT_EQ(info.st_uid, kNobody);
            EXPECT_EQ(info.st_gid, kNobody);
            EXPECT_EQ(info.st_mode & 07777, 0640u);
            EXPECT_EQ(Attribute(port, kAccessAcl), withAcl ? std::optional(reading) : std::nullopt);
        }
    }
    if (!aclsTaken)
        GTEST_SKIP() << "the file system here takes no ACL, so a port file with one of its own is not tried";
}

// Root that cannot give a file to another user, without CAP_CHOWN (a service run with its
// capabilities dropped) or in a user namespace that does not know the file's owner (though its
// map hold the overflow id the owner shows as), would make another user's port file its own, or
// give it to whom the overflow id is outside: that is refused before printing, in words that say
// why, and the file kept as it was, its owner, group, mode and bytes. Root's own file prints.
TEST_F(HostPortFiles, RootThatCannotGiveAFileAwayKeepsAnotherUsersPortFileUntouched)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give files to nobody";
    if (std::system("setpriv --inh-caps=-chown,-fowner --bounding-set=-chown,-fowner true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "setpriv is missing, or may not drop CAP_CHOWN here";
    const std::vector<qx::e2e::UserNamespace> namespaces = qx::e2e::UserNamespacesHere();
    fs::create_directories(out_);
    const std::vector<std::string> withoutChown{"setpriv", "--inh-caps=-chown", "--bounding-set=-chown"};
    const std::string replaced = ", and the job replaces its port file whole with a file of its own, which would "
                                 "become yours: ";
    const std::string noChown = "is a file of " + qx::UserInWords(kNobody) + replaced +
                                "root gives a file to another user only with the capability CAP_CHOWN, which this "
                                "process lacks: print with CAP_CHOWN, or give --port another place";
    struct Case {
        std::string name;
        std::vector<std::string> launcher;
        uid_t owner;
        mode_t mode;
        std::string says; // empty: it prints
    };
    std::vector<Case> cases = {
        {"without-chown.prn", withoutChown, kNobody, 0600, noChown},
        {"without-chown-or-fowner.prn",
         {"setpriv", "--inh-caps=-chown,-fowner", "--bounding-set=-chown,-fowner"},
         kNobody,
         0640,
         noChown},
        {"roots.prn", withoutChown, 0, 0600, ""},
    };
    for (size_t n = 0; n < namespaces.size(); ++n)
        cases.push_back({"in-a-namespace" + std::to_string(n) + ".prn", namespaces[n].start, kNobody, 0666,
                         "is a file of a user this user namespace does not know" + replaced +
                             "root here may give a file only to a user the namespace knows: print outside the "
                             "namespace, or give --port another place"});
    for (const Case& c : cases) {
        const fs::path port = out_ / c.name;
        SCOPED_TRACE(port);
        std::ofstream(port) << "an earlier job";
        ASSERT_EQ(::chown(port.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(port.c_str(), c.mode), 0);
        std::vector<std::string> argv = c.launcher;
        argv.push_back(QX_PRINT_HOST);
        argv.insert(argv.end(), std::begin(qx::e2e::kSmallPage), std::end(qx::e2e::kSmallPage));
        argv.insert(argv.end(), {text_, "--port", port.string()});
        const qx::e2e::ProcessRun run = qx::e2e::RunProcess(qx::e2e::Command(argv, dir_.Path(), dir_ / "root"));
        struct stat info {};
        ASSERT_EQ(::stat(port.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, c.owner);
        EXPECT_EQ(info.st_gid, c.owner);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        if (c.says.empty()) {
            EXPECT_EQ(run.status, qx::print::kPrinted) << run.err;
            EXPECT_EQ(qx::e2e::PagesOf(FileBytes(port)).size(), 1u);
            continue;
        }
        EXPECT_EQ(run.status, qx::print::kFailed);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "qxprint: the port \"" + port.string() + "\" " + c.says + "\n");
        EXPECT_EQ(qx::e2e::Read(port), "an earlier job");
    }
    EXPECT_EQ(FileNamesIn(out_).size(), cases.size()) << "nothing made beside the ports";
    if (namespaces.empty())
        GTEST_SKIP() << "no user namespace may be made here (unshare -r is refused), so root in one is not tried";
}

} // namespace
