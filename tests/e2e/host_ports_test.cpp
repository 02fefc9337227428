// Ports the person may not use, refused before anything is printed and kept as they are: a
// file they may not write, another user's FIFO in a shared folder, a name among the system's
// devices that is no device, a descriptor the host was not given to write, a file deleted
// behind a /proc link; a device with nothing behind it told as no printer answering; and the
// write probe, which leaves no name behind even when the host is killed in the middle of it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/user_name.h"
#include "tests/e2e/host_process.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/program_for_others.h"
#include "tests/e2e/user_namespaces.h"
#include "tests/support/private_folder.h"
#include "tools/qxprint/output/write_probe.h"
#include "tools/qxprint/print_host.h"

namespace {

namespace fs = std::filesystem;

using qx::e2e::HostRun;
using qx::e2e::kNobody;
using qx::e2e::Read;

std::set<std::string> NamesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The names in /dev that hold this part.
std::set<std::string> DevicesNamed(const std::string& part)
{
    const std::vector<std::string> names = qx::e2e::NamesWith("/dev", part);
    return {names.begin(), names.end()};
}

// Refused in one line that holds the words, with the failure status.
void RefusedSaying(int status, const std::string& said, const std::string& words)
{
    EXPECT_EQ(status, qx::print::kFailed);
    EXPECT_NE(said.find(words), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// Whether /dev is a file system of its own, as the system's device file system is.
bool DevicesHaveTheirFileSystem()
{
    std::ifstream mounts("/proc/self/mountinfo");
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string id, parent, number, root, mountPoint;
        fields >> id >> parent >> number >> root >> mountPoint;
        if (mountPoint == "/dev")
            return true;
    }
    return false;
}

// A character device major no driver of this system has taken: a node of it has nothing
// behind it. Those for local use first.
std::optional<unsigned> MajorWithoutDriver()
{
    std::set<unsigned> taken;
    std::ifstream devices("/proc/devices");
    for (std::string line; std::getline(devices, line) && line != "Block devices:";) {
        std::istringstream fields(line);
        unsigned major = 0;
        if (fields >> major)
            taken.insert(major);
    }
    for (const unsigned major : {60u, 61u, 62u, 63u, 120u, 121u, 122u, 123u})
        if (!taken.contains(major))
            return major;
    return std::nullopt;
}

class HostPorts : public testing::Test {
protected:
    void SetUp() override
    {
        text_ = dir_.File("note.txt", "a note\n");
        ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
        ASSERT_EQ(::chmod(text_.c_str(), 0644), 0);
    }

    HostRun Print(const std::string& port)
    {
        std::vector<std::string_view> arguments(std::begin(qx::e2e::kSmallPage), std::end(qx::e2e::kSmallPage));
        arguments.insert(arguments.end(), {text_, "--port", port});
        return qx::e2e::RunHost(arguments);
    }

    // The host as a process of its own, started by the shell with this script before it (where
    // "$@" is the host and its arguments), as nobody when asked and the test runs as root.
    qx::e2e::ProcessRun RunByShell(const std::string& script, const std::string& port, bool asNobody = false)
    {
        std::vector<std::string> argv{"/bin/sh", "-c", script, "sh", QX_PRINT_HOST};
        for (const std::string_view argument : qx::e2e::kSmallPage)
            argv.emplace_back(argument);
        argv.insert(argv.end(), {text_, "--port", port});
        qx::e2e::Launch launch = qx::e2e::Command(argv, dir_.Path(), asNobody ? nobodysRoot_ : root_);
        if (asNobody)
            qx::e2e::AsNobody(launch, QX_PRINT_HOST);
        return qx::e2e::RunProcess(launch);
    }

    // The host as a process of its own, run as root in the user namespace.
    qx::e2e::ProcessRun RunIn(const qx::e2e::UserNamespace& space, const std::string& port)
    {
        std::vector<std::string> argv = space.start;
        argv.emplace_back(QX_PRINT_HOST);
        for (const std::string_view argument : qx::e2e::kSmallPage)
            argv.emplace_back(argument);
        argv.insert(argv.end(), {text_, "--port", port});
        return qx::e2e::RunProcess(qx::e2e::Command(argv, dir_.Path(), root_));
    }

    // A folder and a machine root that nobody may write in, for a run as nobody.
    fs::path NobodysFolder()
    {
        const fs::path folder = dir_ / "shared";
        fs::create_directories(folder);
        fs::create_directories(nobodysRoot_);
        EXPECT_EQ(::chmod(folder.c_str(), 0777), 0);
        EXPECT_EQ(::chown(nobodysRoot_.c_str(), kNobody, kNobody), 0);
        return folder;
    }

    qx::e2e::HostDirectory dir_{"ports"};
    fs::path root_ = dir_ / "root";
    fs::path nobodysRoot_ = dir_ / "nobodys-root";
    std::string text_;
};

// A port file the person may not write, as the shell's ">" would not: their own made read-only,
// or closed to all, another user's, one immutable (chattr +i); nor one they may only add to,
// append-only (chattr +a), whatever its permissions let them read. The file is kept as it was,
// nothing is made beside it, and the words say why and what to do, with the command that lets
// the job print there, the file named. Root may write any file, and replaces a read-only one as
// the shell would.
TEST_F(HostPorts, AFileYouMayNotWriteIsKept)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give files to nobody, and run as nobody";
    if (const qx::e2e::ProgramForOthers& host = qx::e2e::ForOthers(QX_PRINT_HOST); host.path.empty())
        GTEST_SKIP() << host.whyNot;
    const fs::path folder = NobodysFolder();
    const auto appendOnly = [&](const char* name) {
        return "is append-only (chattr +a), so it may be added to but never replaced, and the job replaces its port "
               "file whole: have root clear the attribute (chattr -a " + (folder / name).string() + "), or give "
               "--port another place";
    };
    const auto letWrite = [&](const char* name) {
        return "so the job does not replace it: let it be written (chmod u+w " + (folder / name).string() +
               ") to print over it, or give --port another place";
    };
    const struct {
        const char* name;
        uid_t owner;
        mode_t mode;
        const char* attribute; // set by chattr once the file is made
        std::string says;
    } cases[] = {
        {"read-only.prn", kNobody, 0444, nullptr,
         "may only be read (its permissions are r--r--r--), " + letWrite("read-only.prn")},
        {"closed.prn", kNobody, 0000, nullptr,
         "is yours, but its permissions (---------) let you neither read nor write it, " + letWrite("closed.prn")},
        {"roots.prn", 0, 0644, nullptr,
         "is a file of the user \"root\", which you are not allowed to write, so the job does not replace it: ask its "
         "owner to let you, or give --port another place"},
        {"write-only.prn", kNobody, 0200, "a", appendOnly("write-only.prn")},
        {"roots-appended.prn", 0, 0622, "a", appendOnly("roots-appended.prn")},
        {"immutable.prn", kNobody, 0644, "i",
         "is immutable (chattr +i), so no one may change, replace or remove it, root neither, and the job replaces its "
         "port file whole: have root clear the attribute (chattr -i " + (folder / "immutable.prn").string() +
             "), or give --port another place"},
    };
    const auto chattr = [&](const char* how, const char* attribute, const fs::path& port) {
        const std::string change = how + std::string(attribute);
        return qx::e2e::RunProcess(qx::e2e::Command({"chattr", change, port.string()}, dir_.Path(), root_)).status == 0;
    };
    std::set<std::string> kept;
    std::string untried;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path port = folder / c.name;
        std::ofstream(port) << "kept";
        ASSERT_EQ(::chown(port.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(port.c_str(), c.mode), 0);
        if (c.attribute && !chattr("+", c.attribute, port)) {
            untried += std::string(untried.empty() ? "" : ", ") + c.name;
            fs::remove(port);
            continue;
        }
        const qx::e2e::ProcessRun run = RunByShell("exec \"$@\"", port.string(), true);
        RefusedSaying(run.status, run.err, "the port \"" + port.string() + "\" " + c.says);
        EXPECT_EQ(Read(port), "kept");
        EXPECT_EQ(fs::status(port).permissions(), static_cast<fs::perms>(c.mode));
        if (c.attribute) {
            EXPECT_TRUE(chattr("-", c.attribute, port));
        }
        kept.insert(c.name);
    }
    EXPECT_EQ(NamesIn(folder), kept);

    const HostRun asRoot = Print((folder / "read-only.prn").string());
    EXPECT_EQ(asRoot.status, 0) << asRoot.err;
    EXPECT_GT(Read(folder / "read-only.prn").size(), 1000u);
    EXPECT_EQ(fs::status(folder / "read-only.prn").permissions(), static_cast<fs::perms>(0444));
    if (!untried.empty())
        GTEST_SKIP() << "chattr is refused here (the file system keeps no such attributes): untried " << untried;
}

// An append-only folder the person may write in but not list is told as append-only before
// printing, as one they may list is, and keeps nothing of the job.
TEST_F(HostPorts, AnAppendOnlyFolderYouMayNotListIsToldAsSuch)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give folders to nobody, and run as nobody";
    if (const qx::e2e::ProgramForOthers& host = qx::e2e::ForOthers(QX_PRINT_HOST); host.path.empty())
        GTEST_SKIP() << host.whyNot;
    const fs::path folder = NobodysFolder() / "appending";
    fs::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0300), 0);
    if (qx::e2e::RunProcess(qx::e2e::Command({"chattr", "+a", folder.string()}, dir_.Path(), root_)).status != 0)
        GTEST_SKIP() << "chattr is refused here (the file system keeps no such attributes)";
    const qx::e2e::ProcessRun run = RunByShell("exec \"$@\"", (folder / "new.prn").string(), true);
    RefusedSaying(run.status, run.err,
                  "cannot write the job in \"" + folder.string() +
                      "\": the folder is append-only (chattr +a), so a file made there can be neither renamed nor "
                      "removed");
    EXPECT_EQ(qx::e2e::RunProcess(qx::e2e::Command({"chattr", "-a", folder.string()}, dir_.Path(), root_)).status, 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    EXPECT_EQ(NamesIn(folder), std::set<std::string>{});
}

// A port file the person may write (through its group) but the system's guard of a sticky
// folder keeps from them: another user's, in a sticky folder that is not the person's either.
// It is refused before anything is printed, and kept; in a sticky folder of the person's own it
// is replaced. Root in a user namespace that knows neither the file's owner nor the folder's is
// kept from it too, though its map holds the overflow id they show as.
TEST_F(HostPorts, AFileAStickyFolderKeepsIsRefusedBeforePrinting)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give files and folders to others, and run as nobody";
    if (const qx::e2e::ProgramForOthers& host = qx::e2e::ForOthers(QX_PRINT_HOST); host.path.empty())
        GTEST_SKIP() << host.whyNot;
    const fs::path shared = NobodysFolder();
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const fs::path nobodys = dir_ / "nobodys";
    fs::create_directories(nobodys);
    ASSERT_EQ(::chown(nobodys.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(nobodys.c_str(), 01777), 0);
    const auto portFile = [](const fs::path& port, uid_t owner, mode_t mode) {
        std::ofstream(port) << "kept";
        EXPECT_EQ(::chown(port.c_str(), owner, kNobody), 0);
        EXPECT_EQ(::chmod(port.c_str(), mode), 0);
    };
    const std::string kept = "a sticky folder (as /tmp is), where only a file's owner or the folder's may replace it, "
                             "and the job replaces its port file whole: ask ";
    const fs::path roots = shared / "roots.prn";
    portFile(roots, 0, 0664);
    const qx::e2e::ProcessRun refused = RunByShell("exec \"$@\"", roots.string(), true);
    RefusedSaying(refused.status, refused.err,
                  "the port \"" + roots.string() + "\" is a file of the user \"root\" in \"" + shared.string() +
                      "\", " + kept + "the user \"root\" to remove it, or give --port another name or place");
    EXPECT_EQ(Read(roots), "kept");
    EXPECT_EQ(NamesIn(shared), std::set<std::string>{"roots.prn"});

    const fs::path inOwnFolder = nobodys / "roots.prn";
    portFile(inOwnFolder, 0, 0664);
    const qx::e2e::ProcessRun replaced = RunByShell("exec \"$@\"", inOwnFolder.string(), true);
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_GT(Read(inOwnFolder).size(), 1000u);

    const std::vector<qx::e2e::UserNamespace> namespaces = qx::e2e::UserNamespacesHere();
    if (namespaces.empty())
        GTEST_SKIP() << "no user namespace may be made here (unshare -r is refused), so root in one that knows "
                        "neither the file's owner nor the folder's is not tried";
    int n = 0;
    for (const qx::e2e::UserNamespace& space : namespaces) {
        SCOPED_TRACE(space.what);
        const fs::path anothers = nobodys / ("anothers" + std::to_string(n++) + ".prn");
        portFile(anothers, 1234, 0666);
        const qx::e2e::ProcessRun namespaced = RunIn(space, anothers.string());
        RefusedSaying(namespaced.status, namespaced.err,
                      "the port \"" + anothers.string() + "\" is a file of the user \"nobody\" in \"" +
                          nobodys.string() + "\", " + kept + "the user \"nobody\" to remove it");
        EXPECT_EQ(Read(anothers), "kept");
        struct stat owner {};
        EXPECT_EQ(::stat(anothers.c_str(), &owner), 0);
        EXPECT_EQ(owner.st_uid, 1234u) << "the file was given away";
    }
}

// Another user's FIFO at the port's name in a shared folder (sticky, everyone may write it, as
// /tmp), not the folder owner's either: the system's guard of such folders keeps the shell's ">"
// from it, root's too, and the host refuses it so before anything is printed, whoever runs the
// job, without opening it: its reader gets nothing. The person's own FIFO there, the folder
// owner's, and another user's in a folder that is not sticky take the job. In a user namespace
// (a rootless container's, sharing the folder) that maps neither the FIFO's owner nor the
// folder's, both show as the overflow user, and the FIFO is refused as another user's, also
// where the namespace's map holds the overflow id.
TEST_F(HostPorts, AnotherUsersFifoInASharedFolderIsRefusedBeforePrinting)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give FIFOs and folders to others, and run as nobody";
    if (const qx::e2e::ProgramForOthers& host = qx::e2e::ForOthers(QX_PRINT_HOST); host.path.empty())
        GTEST_SKIP() << host.whyNot;
    const fs::path everyones = NobodysFolder();
    const fs::path shared = dir_ / "sticky";
    const fs::path nobodysShared = dir_ / "nobodys-sticky";
    fs::create_directories(shared);
    fs::create_directories(nobodysShared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::chown(nobodysShared.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(nobodysShared.c_str(), 01777), 0);
    constexpr uid_t kAnother = 1234;
    // Who runs the job: the person (nobody), root, or root in each user namespace that may be made.
    enum class By { Nobody, Root, RootInNamespace };
    const std::vector<qx::e2e::UserNamespace> namespaces = qx::e2e::UserNamespacesHere();
    struct Case {
        const char* what;
        fs::path folder;
        uid_t owner;
        By by;
        bool refused;
    };
    const Case cases[] = {
        {"another user's FIFO in a shared folder, for the person", shared, kAnother, By::Nobody, true},
        {"another user's FIFO in a shared folder, for root", shared, kAnother, By::Root, true},
        {"the person's own FIFO there", shared, kNobody, By::Nobody, false},
        {"the folder owner's FIFO there", shared, 0, By::Nobody, false},
        {"another user's FIFO in a folder everyone may write, not sticky", everyones, kAnother, By::Nobody, false},
        {"another user's FIFO in a shared folder, for root in a namespace that maps neither them nor the folder's "
         "owner",
         nobodysShared, kAnother, By::RootInNamespace, true},
        {"root's own FIFO there, in that namespace", nobodysShared, 0, By::RootInNamespace, false},
    };
    // Each case, the one by root in a namespace in each namespace.
    std::vector<std::pair<const Case*, const qx::e2e::UserNamespace*>> runs;
    for (const Case& c : cases) {
        if (c.by != By::RootInNamespace)
            runs.emplace_back(&c, nullptr);
        else
            for (const qx::e2e::UserNamespace& space : namespaces)
                runs.emplace_back(&c, &space);
    }
    int n = 0;
    for (const auto& [each, space] : runs) {
        const Case& c = *each;
        SCOPED_TRACE(testing::Message() << c.what << (space ? ", in " + space->what : ""));
        const fs::path fifo = c.folder / ("job" + std::to_string(n++) + ".prn");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
        ASSERT_EQ(::chown(fifo.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(fifo.c_str(), 0666), 0);
        // Its owner's program reads it, with room for the whole job.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 1 << 20), 1 << 19);
        const qx::e2e::ProcessRun run =
            space ? RunIn(*space, fifo.string()) : RunByShell("exec \"$@\"", fifo.string(), c.by == By::Nobody);
        std::string job(1 << 20, '\0');
        const ssize_t got = ::read(reader, job.data(), job.size());
        ::close(reader);
        if (c.refused) {
            // The namespace shows the owner it cannot map as the overflow user.
            const std::string owner = qx::UserInWords(c.by == By::RootInNamespace ? kNobody : kAnother);
            RefusedSaying(run.status, run.err,
                          "the port \"" + fifo.string() + "\" is a FIFO of " + owner + " in \"" + c.folder.string() +
                              "\", a sticky folder everyone may write (as /tmp is), where a FIFO is written by its "
                              "name only for its owner or the folder's, lest another user's program take the job: "
                              "ask " +
                              owner + " to remove it, or give --port another name or place");
            EXPECT_LE(got, 0) << "the job went into the FIFO";
        } else {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_GT(got, 1000) << "the job did not reach the FIFO's reader";
        }
    }
    if (namespaces.empty())
        GTEST_SKIP() << "no user namespace may be made here (unshare -r is refused), so root in one that maps neither "
                        "the FIFO's owner nor the folder's is not tried";
}

// A name among the system's devices that is no device takes no job, and nothing is made
// there: a printer not attached, one in a folder the system has not made, a link to one, the
// devices' folder itself, a file an earlier job left. A file system mounted below it is
// another, where a job is written as anywhere.
TEST_F(HostPorts, ANameAmongTheDevicesThatIsNoDeviceTakesNoJob)
{
    if (!DevicesHaveTheirFileSystem())
        GTEST_SKIP() << "/dev is no file system of its own here";
    const std::string absent = "/dev/qx-absent-" + std::to_string(::getpid());
    fs::create_symlink(absent, dir_ / "printer");
    const std::string noPrinter = ": the system has no device of that name, and the job makes no file among its "
                                  "devices: check that the printer is plugged in and switched on";
    const std::pair<std::string, std::string> cases[] = {
        {absent, "no printer is attached at \"" + absent + "\"" + noPrinter},
        {absent + "/lp0", "no printer is attached at \"" + absent + "/lp0\"" + noPrinter},
        {(dir_ / "printer").string(), "no printer is attached at \"" + absent + "\""},
        {"/dev/", "the port \"/dev/\" is a folder of the system's devices, where the job makes no file"},
    };
    const std::set<std::string> jobsAmongDevices = DevicesNamed(".prn");
    for (const auto& [port, says] : cases) {
        SCOPED_TRACE(port);
        const HostRun run = Print(port);
        RefusedSaying(run.status, run.err, says);
        EXPECT_FALSE(fs::exists(absent));
    }
    EXPECT_EQ(DevicesNamed(".prn"), jobsAmongDevices);
    EXPECT_EQ(DevicesNamed(".qx-job"), std::set<std::string>{});

    if (::geteuid() == 0) {
        const std::string left = absent + ".prn";
        std::ofstream(left) << "an earlier job";
        const HostRun run = Print(left);
        EXPECT_EQ(Read(left), "an earlier job");
        fs::remove(left);
        RefusedSaying(run.status, run.err,
                      "the port \"" + left + "\" is a file among the system's devices, not a printer's device");
    }
    if (fs::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0) {
        const qx::test::PrivateFolder shared("qx-job-", "/dev/shm");
        const HostRun run = Print((shared / "job.prn").string());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_GT(Read(shared / "job.prn").size(), 1000u);
    }
}

// With the mount table hidden (a tmpfs over /proc, in a mount namespace of the host's own), a
// name among the devices is judged by the mount at /dev itself: one that is no device takes no
// job and nothing is made there, and a file system mounted below /dev is still another.
TEST_F(HostPorts, WithTheMountTableHiddenANameAmongTheDevicesTakesNoJob)
{
#ifdef QX_SANITIZED_HOST
    GTEST_SKIP() << "the sanitizers' runtime needs /proc, and a host run without it says more than its own words";
#endif
    if (!DevicesHaveTheirFileSystem())
        GTEST_SKIP() << "/dev is no file system of its own here";
    if (std::system("unshare -m sh -c 'mount -t tmpfs qx-hidden /proc' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no mount namespace may be made here to hide /proc (unshare -m and mount need root)";
    // Without /proc the loader finds the host's libraries only by the search path.
    const std::string hidden = "exec unshare -m sh -c 'mount -t tmpfs qx-hidden /proc && "
                               "LD_LIBRARY_PATH=\"${1%/*}/../driver\" exec \"$@\"' sh \"$@\"";
    const std::string absent = "/dev/qx-absent-" + std::to_string(::getpid());
    const std::string noPrinter = "no printer is attached at \"" + absent +
                                  "\": the system has no device of that name, and the job makes no file among its "
                                  "devices";
    const std::pair<std::string, std::string> refused[] = {
        {absent, noPrinter},
        {"/dev/", "the port \"/dev/\" is a folder of the system's devices, where the job makes no file"},
    };
    for (const auto& [port, says] : refused) {
        SCOPED_TRACE(port);
        const qx::e2e::ProcessRun run = RunByShell(hidden, port);
        RefusedSaying(run.status, run.err, says);
        std::error_code made;
        EXPECT_FALSE(fs::remove(absent, made));
    }
    EXPECT_EQ(DevicesNamed(".qx-job"), std::set<std::string>{});
    if (fs::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0) {
        const qx::test::PrivateFolder shared("qx-job-", "/dev/shm");
        const qx::e2e::ProcessRun run = RunByShell(hidden, (shared / "job.prn").string());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_GT(Read(shared / "job.prn").size(), 1000u);
    }
}

// A device node with no device behind it answers its opening so: told as no printer answering
// there, with what to check, and nothing printed.
TEST_F(HostPorts, ADeviceWithNothingBehindItSaysNoPrinterAnswers)
{
    const std::optional<unsigned> major = MajorWithoutDriver();
    if (!major)
        GTEST_SKIP() << "every device major for local use has a driver here";
    const fs::path node = dir_ / "lp";
    if (::mknod(node.c_str(), S_IFCHR | 0600, makedev(*major, 0)) != 0)
        GTEST_SKIP() << "cannot make a device node here";
    const int opened = ::open(node.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const int error = errno;
    if (opened >= 0)
        ::close(opened);
    if (opened >= 0 || (error != ENXIO && error != ENODEV))
        GTEST_SKIP() << "a device node here does not answer as one with nothing behind it";
    const HostRun run = Print(node.string());
    RefusedSaying(run.status, run.err,
                  "no printer answers at \"" + node.string() +
                      "\": the device is there, but nothing is attached to it, or its driver is not loaded: check "
                      "that the printer is plugged in and switched on");
    EXPECT_EQ(run.out, "");
}

// A /dev/fd name takes the job only for a descriptor the host was started with, open to be
// written: never one it opened itself (a lock, a module, a folder it holds), whatever it is,
// nor one given only to be read.
TEST_F(HostPorts, ADescriptorNotGivenToBeWrittenTakesNoJob)
{
    // The shell starts the host with no descriptor past the standard three.
    const std::string alone = "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; exec \"$@\"";
    for (int descriptor = 3; descriptor <= 9; ++descriptor) {
        for (const std::string folder : {"/dev/fd/", "/proc/self/fd/"}) {
            const std::string port = folder + std::to_string(descriptor);
            SCOPED_TRACE(port);
            const qx::e2e::ProcessRun run = RunByShell(alone, port);
            RefusedSaying(run.status, run.err,
                          "the port \"" + port + "\" names descriptor " + std::to_string(descriptor) +
                              ", which was not open when qxprint started: give --port a file, a directory, a device "
                              "or a FIFO");
        }
    }
    const qx::e2e::ProcessRun read = RunByShell("exec \"$@\" 7</dev/null", "/dev/fd/7");
    RefusedSaying(read.status, read.err,
                  "the port \"/dev/fd/7\" names descriptor 7, which qxprint was given open only to be read: give it "
                  "open to be written (as 7>/dev/usb/lp0 in the shell)");
    const qx::e2e::ProcessRun given = RunByShell("exec \"$@\" 7>/dev/null", "/dev/fd/7");
    EXPECT_EQ(given.status, 0) << given.err;
    EXPECT_TRUE(given.out.starts_with("Printed 1 page")) << given.out;
}

// Another program's descriptor of a file since deleted (its link reads "<old name> (deleted)")
// takes no job, and no file of that name, nor its folder, is made.
TEST_F(HostPorts, ADeletedFileBehindAProcLinkTakesNoJob)
{
    for (const std::string name : {"deleted.prn", "gone/deleted.prn"}) {
        SCOPED_TRACE(name);
        const fs::path file = dir_ / name;
        fs::create_directories(file.parent_path());
        const int held = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(held, 0);
        fs::remove(file);
        if (file.parent_path() != dir_.Path())
            fs::remove(file.parent_path());
        const std::string port = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(held);
        const qx::e2e::ProcessRun run = RunByShell("exec \"$@\"", port);
        ::close(held);
        RefusedSaying(run.status, run.err,
                      "the port \"" + port + "\" leads to a file that was deleted: a program still has it open, but it "
                                             "has no name any more");
        EXPECT_TRUE(qx::e2e::NamesWith(dir_.Path(), "deleted").empty());
    }
    EXPECT_FALSE(fs::exists(dir_ / "gone"));
}

// The write probe of a folder, killed between making its file and removing it, leaves no name
// there once the next job has written into the folder: none at all where the file system makes
// files without one, and one the next job sweeps where it does not.
TEST_F(HostPorts, AWriteProbeKilledMidWayLeavesNoName)
{
    const struct {
        const char* what;
        qx::print::Probed (*probe)(int);
        bool leavesName;
    } probes[] = {
        {"a file without a name", qx::print::WriteProbe, false},
        {"a file named as a job's temporary", qx::print::NamedWriteProbe, true},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(p.what);
        const fs::path folder = dir_ / (p.leavesName ? "named" : "unnamed");
        fs::create_directories(folder);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            qx::print::SetWriteProbeHookForTests([] { ::raise(SIGKILL); });
            const int held = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::_exit(held >= 0 && p.probe(held).error == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the probe was not stopped mid-way";
        EXPECT_EQ(NamesIn(folder).size(), p.leavesName ? 1u : 0u);

        const HostRun next = Print((folder / "job.prn").string());
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_EQ(NamesIn(folder), std::set<std::string>{"job.prn"});
    }
}

} // namespace
