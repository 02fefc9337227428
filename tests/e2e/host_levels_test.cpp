// The machine root's levels that another user may write in though its permissions for everyone
// say no: through the folder's group, which holds that user (as a member the group database
// lists, or as their own group), or through an ACL entry for that user or for such a group.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/acl_bytes.h"
#include "tests/e2e/host_process.h"
#include "tests/e2e/host_run.h"

namespace {

namespace fs = std::filesystem;

using qx::e2e::Command;
using qx::e2e::kNobody;
using qx::e2e::RunProcess;
using qx::e2e::Small;

using qx::e2e::AclBytes;
using qx::e2e::AclEntry;
using namespace qx::e2e::acl;

// Gives the folder the access ACL; the errno of a refusal, or 0.
int SetAcl(const fs::path& folder, const std::vector<AclEntry>& entries)
{
    const std::vector<char> bytes = AclBytes(entries);
    return ::setxattr(folder.c_str(), qx::e2e::kAccessAcl, bytes.data(), bytes.size(), 0) == 0 ? 0 : errno;
}

// An ACL that gives the owner all, and the user or group it names (`tag`, `id`) all that the
// mask lets.
std::vector<AclEntry> AclNaming(uint16_t tag, uint32_t id, uint16_t mask)
{
    std::vector<AclEntry> acl{{kUserObj, 7}, {kGroupObj, 0}, {kMask, mask}, {kOther, 0}};
    acl.insert(acl.begin() + (tag == kUser ? 1 : 2), AclEntry{tag, 7, id});
    return acl;
}

// Whether some user's own group is this one.
bool SomeonesOwnGroup(gid_t group)
{
    ::setpwent();
    bool found = false;
    while (const passwd* user = ::getpwent())
        found = found || user->pw_gid == group;
    ::endpwent();
    return found;
}

// A group id that neither the group database nor any user's own group has, from `from` on.
gid_t UnusedGroup(gid_t from)
{
    gid_t group = from;
    while (::getgrgid(group) != nullptr || SomeonesOwnGroup(group))
        ++group;
    return group;
}

// Where the folder a case prepares stands.
enum class Place {
    Level,       // the spool's folder of jobs, below the machine root
    LinksFolder, // the folder of a machine root that is a link
    LinkedTo,    // where a machine root that is a link leads
};

// What runs here is run as root; a case's folder is root's, of its mode, group and ACL.
struct Case {
    const char* what;
    Place place;
    mode_t mode;
    gid_t group;
    std::vector<AclEntry> acl;
    // It needs the groups the test lists in a group database of its own.
    bool listed;
    bool refused;
};

class HostLevels : public testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root may give folders to other groups and name other users in their ACLs";
        dir_.File("notes.txt", "text\n");
    }

    // The group database with the lines after the machine's own, seen by a process the
    // returned words start in a mount namespace of its own; nothing where none may be made.
    std::optional<std::vector<std::string>> WithGroups(const std::string& lines)
    {
        const fs::path groups = dir_ / "group";
        std::ofstream(groups) << std::ifstream("/etc/group").rdbuf() << lines;
        const std::vector<std::string> start{"unshare", "-m", "sh", "-c",
                                             "mount --bind \"$0\" /etc/group && exec \"$@\"", groups.string()};
        std::vector<std::string> probe = start;
        probe.emplace_back("true");
        if (RunProcess(Command(probe, dir_.Path(), dir_ / "probe-root")).status != 0)
            return std::nullopt;
        return start;
    }

    qx::e2e::HostDirectory dir_{"levels"};
};

// Refused in the words of a level everyone may write in, before anything is printed, and nothing
// made where the level leads; a group that holds the person alone, one that may only read, an
// ACL whose mask keeps its entries from writing, and an entry for root are used as they are.
TEST_F(HostLevels, ALevelAnotherUserMayWriteThroughItsGroupOrAnAclIsNotUsed)
{
    const passwd* nobody = ::getpwuid(kNobody);
    ASSERT_NE(nobody, nullptr);
    const gid_t nobodys = nobody->pw_gid;
    const gid_t listing = UnusedGroup(4000);
    const gid_t own = UnusedGroup(listing + 1);
    const std::optional<std::vector<std::string>> withGroups =
        WithGroups("qx-listing:x:" + std::to_string(listing) + ":" + nobody->pw_name + "\nqx-own:x:" +
                   std::to_string(own) + ":root\n");
    const Case cases[] = {
        {"a group that is another user's own may write", Place::Level, 0770, nobodys, {}, false, true},
        {"a group that is another user's own may only read", Place::Level, 0750, nobodys, {}, false, false},
        {"a group the database lists another user in may write", Place::Level, 0770, listing, {}, true, true},
        {"a group the database lists the person alone in may write", Place::Level, 0770, own, {}, true, false},
        {"an ACL entry lets another user write", Place::Level, 0700, 0, AclNaming(kUser, kNobody, 7), false, true},
        {"an ACL entry for another user, whose mask lets no entry write", Place::Level, 0700, 0,
         AclNaming(kUser, kNobody, 5), false, false},
        {"an ACL entry lets a group that holds another user write", Place::Level, 0700, 0,
         AclNaming(kGroup, nobodys, 7), false, true},
        {"an ACL entry lets root write", Place::Level, 0700, 0, AclNaming(kUser, 0, 7), false, false},
        {"a root that is a link in a folder a group that is another user's own may write in", Place::LinksFolder, 0770,
         nobodys, {}, false, true},
        {"a root that is a link to a folder an ACL entry lets another user write in", Place::LinkedTo, 0700, 0,
         AclNaming(kUser, kNobody, 7), false, true},
    };
    std::string untried;
    const auto leaveUntried = [&](const Case& c, const std::string& why) {
        untried += std::string(untried.empty() ? "" : "; ") + c.what + " (" + why + ")";
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = std::to_string(n++);
        if (c.listed && !withGroups) {
            leaveUntried(c, "no mount namespace may be made here to show a group database of the test's own: unshare "
                            "-m and mount need root");
            continue;
        }
        // The machine root, the folder the case prepares, and where a job would land.
        fs::path root = dir_ / ("root" + id);
        fs::path folder = root / "spool" / "jobs";
        fs::path landing = folder;
        if (c.place == Place::Level) {
            fs::create_directories(folder);
            for (const fs::path& level : {root, root / "spool"})
                ASSERT_EQ(::chmod(level.c_str(), 0700), 0);
        } else {
            const fs::path base = dir_ / ("base" + id);
            const fs::path elsewhere = dir_ / ("elsewhere" + id);
            fs::create_directory(base);
            fs::create_directory(elsewhere);
            ASSERT_EQ(::chmod(base.c_str(), 0700), 0);
            ASSERT_EQ(::chmod(elsewhere.c_str(), 0700), 0);
            root = base / "qx";
            fs::create_directory_symlink(elsewhere, root);
            folder = c.place == Place::LinksFolder ? base : elsewhere;
            landing = elsewhere;
        }
        ASSERT_EQ(::chown(folder.c_str(), 0, c.group), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        if (!c.acl.empty()) {
            const int error = SetAcl(folder, c.acl);
            if (error == EOPNOTSUPP) {
                leaveUntried(c, "the file system takes no ACL");
                continue;
            }
            ASSERT_EQ(error, 0) << std::strerror(error);
        }
        std::vector<std::string> argv = c.listed ? *withGroups : std::vector<std::string>{};
        argv.emplace_back(QX_PRINT_HOST);
        for (const std::string& argument : Small({"--port", "job" + id + ".prn", "notes.txt"}))
            argv.push_back(argument);
        const qx::e2e::ProcessRun run = RunProcess(Command(argv, dir_.Path(), root));
        if (!c.refused) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(fs::exists(dir_ / ("job" + id + ".prn")));
            continue;
        }
        const std::string level =
            c.place == Place::Level         ? "\"" + folder.string() + "\" may be written in by other users"
            : c.place == Place::LinksFolder ? "it is a symbolic link in a folder other users may write in"
                                            : "it is a symbolic link to a directory other users may write in";
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "qxprint: cannot keep the machine's files in QX_ROOT, \"" + root.string() + "\": " + level +
                               "; set QX_ROOT to a directory of your own\n");
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(dir_ / ("job" + id + ".prn")));
        EXPECT_EQ(qx::e2e::FilesUnder(landing), std::vector<std::string>{});
    }
    if (!untried.empty())
        GTEST_SKIP() << "untried: " << untried;
}

} // namespace
