#include "platform/win/machine_root.h"

#include <gtest/gtest.h>

#include "tests/support/private_folder.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <pwd.h>
#include <string>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            previous_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (previous_)
            setenv(name_, previous_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

mode_t ModeOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class MachineRootTest : public testing::Test {
protected:
    // A fresh directory of this test beside the process's machine root.
    void SetUp() override { scratch_ = fs::path(std::getenv("QX_ROOT")) / "machine-root-test"; }
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(scratch_, fs::perms::owner_all, ignored);
        fs::remove_all(scratch_, ignored);
    }
    fs::path scratch_;
};

// Whatever the umask, every level the root needs is made for this user alone.
TEST_F(MachineRootTest, MissingLevelsAreMadeForTheUserAlone)
{
    const fs::path root = scratch_ / "new" / "root";
    const ScopedVariable qxRoot("QX_ROOT", root.string());
    const mode_t umaskBefore = ::umask(0);
    const fs::path store = qx::MachineDirectory("store");
    ::umask(umaskBefore);
    EXPECT_EQ(store, root / "store");
    for (const fs::path& level : {scratch_, scratch_ / "new", root, root / "store"})
        EXPECT_EQ(ModeOf(level), 0700u) << level;
}

// Asking whether the root is there makes none of it, and a root that may not be used is not.
TEST_F(MachineRootTest, AskingWhetherTheRootIsMadeMakesNothing)
{
    const fs::path root = scratch_ / "new" / "root";
    {
        const ScopedVariable qxRoot("QX_ROOT", root.string());
        EXPECT_FALSE(qx::MachineRootIsMade());
        EXPECT_FALSE(fs::exists(scratch_ / "new"));
        qx::MachineDirectory("store");
        EXPECT_TRUE(qx::MachineRootIsMade());
    }
    fs::create_directory_symlink(root, scratch_ / "linked");
    {
        const ScopedVariable qxRoot("QX_ROOT", (scratch_ / "linked").string());
        EXPECT_TRUE(qx::MachineRootIsMade());
    }
    fs::create_directories(scratch_ / "open");
    fs::permissions(scratch_ / "open", fs::perms::all);
    fs::create_directory_symlink(root, scratch_ / "open" / "linked");
    const ScopedVariable qxRoot("QX_ROOT", (scratch_ / "open" / "linked").string());
    EXPECT_FALSE(qx::MachineRootIsMade());
}

// A link of the user's own, as the root or a level of it: followed, and what it leads to used.
TEST_F(MachineRootTest, ALevelThatIsALinkOfTheUsersOwnIsFollowed)
{
    const fs::path elsewhere = scratch_ / "elsewhere";
    const struct {
        const char* what;
        std::function<fs::path()> prepare; // the root to use
        fs::path store;                    // the folder that is then the store
    } cases[] = {
        {"a root that is a link",
         [&] {
             fs::create_directory_symlink(elsewhere, scratch_ / "linked");
             return scratch_ / "linked";
         },
         elsewhere / "store"},
        {"a level below the root that is a link",
         [&] {
             fs::create_directories(scratch_ / "root");
             fs::create_directory_symlink(elsewhere, scratch_ / "root" / "store");
             return scratch_ / "root";
         },
         elsewhere},
        {"a relative link",
         [&] {
             fs::create_directory_symlink("elsewhere", scratch_ / "linked");
             return scratch_ / "linked";
         },
         elsewhere / "store"},
    };
    for (const auto& c : cases) {
        TearDown();
        fs::create_directories(elsewhere);
        fs::permissions(elsewhere, fs::perms::owner_all);
        const ScopedVariable qxRoot("QX_ROOT", c.prepare().string());
        const fs::path store = qx::MachineDirectory("store");
        ASSERT_TRUE(fs::is_directory(store)) << c.what << ": " << store;
        EXPECT_FALSE(qx::IsRefusedMachineDirectory(store)) << c.what;
        EXPECT_TRUE(fs::equivalent(store, c.store)) << c.what;
    }
}

// The default root through a home whose ~/.local is the user's link to a folder of theirs, as
// dotfile managers and homes on small disks make it.
TEST_F(MachineRootTest, AHomeWhoseLocalFolderIsALinkOfTheUsersOwnHoldsTheRoot)
{
    const fs::path home = scratch_ / "home";
    const fs::path local = scratch_ / "disk" / "local";
    fs::create_directories(home);
    fs::create_directories(local);
    fs::create_directory_symlink(local, home / ".local");
    const ScopedVariable qxRoot("QX_ROOT", std::nullopt);
    const ScopedVariable state("XDG_STATE_HOME", std::nullopt);
    const ScopedVariable homeVariable("HOME", home.string());
    EXPECT_EQ(qx::MachineDirectory("store"), home / ".local" / "state" / "qx" / "store");
    EXPECT_TRUE(fs::is_directory(local / "state" / "qx" / "store"));
    EXPECT_EQ(ModeOf(local / "state"), 0700u);
}

TEST_F(MachineRootTest, ALevelThatIsALinkAnotherUsersOrOpenToOthersIsNotUsed)
{
    const fs::path elsewhere = scratch_ / "elsewhere";
    const struct {
        const char* what;
        std::function<fs::path()> prepare; // the root to use
    } cases[] = {
        {"a root that is a link in a folder others may write in",
         [&] {
             fs::create_directories(elsewhere);
             fs::create_directories(scratch_ / "open");
             fs::permissions(scratch_ / "open", fs::perms::all);
             fs::create_directory_symlink(elsewhere, scratch_ / "open" / "linked");
             return scratch_ / "open" / "linked";
         }},
        {"a root that is a link to a folder others may write in",
         [&] {
             fs::create_directories(elsewhere);
             fs::permissions(elsewhere, fs::perms::all);
             fs::create_directory_symlink(elsewhere, scratch_ / "linked");
             return scratch_ / "linked";
         }},
        {"a root others may write in",
         [&] {
             fs::create_directories(scratch_ / "open");
             fs::permissions(scratch_ / "open", fs::perms::all);
             return scratch_ / "open";
         }},
        {"a level below the root that is another user's link",
         [&] {
             fs::create_directories(elsewhere);
             fs::create_directories(scratch_ / "root");
             fs::create_directory_symlink(elsewhere, scratch_ / "root" / "store");
             if (::geteuid() == 0) {
                 EXPECT_EQ(::lchown((scratch_ / "root" / "store").c_str(), 65534, 65534), 0);
             } else {
                 fs::permissions(scratch_ / "root", fs::perms::all); // none but root gives a link away
             }
             return scratch_ / "root";
         }},
        {"a root that is a link to another user's folder",
         [&] {
             fs::create_directories(elsewhere);
             if (::geteuid() == 0) {
                 EXPECT_EQ(::chown(elsewhere.c_str(), 65534, 65534), 0);
             } else {
                 fs::permissions(elsewhere, fs::perms::all); // none but root gives a folder away
             }
             fs::create_directory_symlink(elsewhere, scratch_ / "linked");
             return scratch_ / "linked";
         }},
        {"a level below the root others may write in",
         [&] {
             fs::create_directories(scratch_ / "root" / "store");
             fs::permissions(scratch_ / "root" / "store", fs::perms::all);
             return scratch_ / "root";
         }},
        {"a root of another user",
         [&] {
             if (::geteuid() != 0)
                 return fs::path("/usr");
             fs::create_directories(scratch_ / "theirs");
             EXPECT_EQ(::chown((scratch_ / "theirs").c_str(), 65534, 65534), 0);
             return scratch_ / "theirs";
         }},
    };
    for (const auto& c : cases) {
        TearDown();
        fs::create_directories(scratch_);
        const ScopedVariable qxRoot("QX_ROOT", c.prepare().string());
        const fs::path store = qx::MachineDirectory("store");
        EXPECT_FALSE(fs::is_directory(store)) << c.what << ": " << store;
        EXPECT_TRUE(qx::IsRefusedMachineDirectory(store)) << c.what << ": " << store;
        EXPECT_FALSE(fs::exists(elsewhere / "store")) << c.what;
    }
}

// Run as another user than root (nobody), whose home's ~/.local is a link, to a folder of theirs
// straight or through more links: followed when every link on the way is theirs or root's, and
// refused, nothing made where it leads, when one is a third user's (wherever it lies: the
// system's guard of shared folders may be off) or the links go round.
TEST_F(MachineRootTest, ALinkIsFollowedForItsOwnerOrWhenRootsAndForNoOtherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give links to other users, and run as nobody";
    constexpr uid_t kNobody = 65534;
    constexpr uid_t kThird = 1;
    // Outside the scratch folder, which is root's alone, and in /tmp, which every user may enter
    // whatever TMPDIR names: nobody reaches this one.
    const qx::test::PrivateFolder made("qx-machine-root-", "/tmp");
    const fs::path base = made.Path();
    ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
    const fs::path home = base / "home";
    const fs::path local = base / "local";
    // A folder of `owner`'s with this mode, whatever the umask.
    const auto folder = [](const fs::path& at, uid_t owner, mode_t mode) {
        fs::create_directory(at);
        EXPECT_EQ(::chown(at.c_str(), owner, owner), 0) << at;
        EXPECT_EQ(::chmod(at.c_str(), mode), 0) << at;
    };
    // A link of `owner`'s.
    const auto link = [](const fs::path& target, const fs::path& at, uid_t owner) {
        fs::create_directory_symlink(target, at);
        EXPECT_EQ(::lchown(at.c_str(), owner, owner), 0) << at;
    };
    folder(home, kNobody, 0755);
    folder(local, kNobody, 0755);
    const fs::path theirs = base / "theirs"; // a third user's
    const fs::path shared = base / "shared"; // sticky, everyone may write it, as /tmp
    const fs::path roots = base / "roots";
    const fs::path hops = base / "hops"; // nobody's
    const ScopedVariable qxRoot("QX_ROOT", std::nullopt);
    const ScopedVariable state("XDG_STATE_HOME", std::nullopt);
    const ScopedVariable homeVariable("HOME", home.string());
    const struct {
        const char* what;
        std::function<void()> prepare; // makes ~/.local and the links it leads through
        bool followed;
    } cases[] = {
        {"their own link", [&] { link(local, home / ".local", kNobody); }, true},
        {"root's link", [&] { link(local, home / ".local", 0); }, true},
        {"a third user's link", [&] { link(local, home / ".local", kThird); }, false},
        {"their link to a third user's link in that user's folder",
         [&] {
             folder(theirs, kThird, 0755);
             link(local, theirs / "local", kThird);
             link(theirs / "local", home / ".local", kNobody);
         },
         false},
        // The folder is the third user's: the system's guard of shared folders follows a link of
        // the folder's owner whatever its setting, so only the program's own judgement refuses it.
        {"their link to a third user's link in that user's sticky folder everyone may write",
         [&] {
             folder(shared, kThird, 01777);
             link(local, shared / "local", kThird);
             link(shared / "local", home / ".local", kNobody);
         },
         false},
        {"their link through a third user's link to a folder on its way",
         [&] {
             folder(theirs, kThird, 0755);
             link(base, theirs / "up", kThird);
             link(theirs / "up" / "local", home / ".local", kNobody);
         },
         false},
        {"their link to root's link",
         [&] {
             folder(roots, 0, 0755);
             link(local, roots / "local", 0);
             link(roots / "local", home / ".local", kNobody);
         },
         true},
        {"a chain of their own relative links",
         [&] {
             folder(hops, kNobody, 0755);
             link("../local", hops / "next", kNobody);
             link("../hops/next", home / ".local", kNobody);
         },
         true},
        {"their links that go round",
         [&] {
             folder(hops, kNobody, 0755);
             link("b", hops / "a", kNobody);
             link("a", hops / "b", kNobody);
             link(hops / "a", home / ".local", kNobody);
         },
         false},
    };
    for (const auto& c : cases) {
        fs::remove(home / ".local");
        fs::remove_all(local / "state");
        for (const fs::path& ofCase : {theirs, shared, roots, hops})
            fs::remove_all(ofCase);
        c.prepare();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                ::setresuid(kNobody, kNobody, kNobody) != 0)
                ::_exit(2);
            std::error_code unknown;
            const bool store = fs::is_directory(qx::MachineDirectory("store"), unknown);
            // Whether the root is there to be used is judged as it was made.
            ::_exit(store != qx::MachineRootIsMade() ? 3 : store ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (c.followed ? 0 : 1)) << c.what << ": " << status;
        EXPECT_EQ(fs::is_directory(local / "state" / "qx" / "store"), c.followed) << c.what;
    }
}

// A relative XDG_STATE_HOME is no place of its own: the root is the home's, as without it.
TEST_F(MachineRootTest, ARelativeStateHomeIsIgnored)
{
    const ScopedVariable qxRoot("QX_ROOT", std::nullopt);
    const ScopedVariable state("XDG_STATE_HOME", "state");
    const ScopedVariable home("HOME", scratch_.string());
    fs::create_directories(scratch_);
    EXPECT_EQ(qx::MachineRoot(), scratch_ / ".local" / "state" / "qx");
}

TEST_F(MachineRootTest, WithoutHomeTheRootIsTheUsersHomeFromThePasswordDatabase)
{
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    const ScopedVariable qxRoot("QX_ROOT", std::nullopt);
    const ScopedVariable state("XDG_STATE_HOME", std::nullopt);
    const ScopedVariable home("HOME", std::nullopt);
    if (!fs::is_directory(entry->pw_dir))
        GTEST_SKIP() << "this user's home does not exist";
    EXPECT_EQ(qx::MachineRoot(), fs::path(entry->pw_dir) / ".local" / "state" / "qx");
}

TEST_F(MachineRootTest, AHomeThatDoesNotExistGivesADirectoryOfTheProcessAlone)
{
    const ScopedVariable qxRoot("QX_ROOT", std::nullopt);
    const ScopedVariable state("XDG_STATE_HOME", std::nullopt);
    const ScopedVariable home("HOME", (scratch_ / "no-such-home").string());
    const fs::path root = qx::MachineRoot();
    EXPECT_EQ(root, qx::MachineRoot());
    EXPECT_EQ(root.filename().string().substr(0, 3), "qx-");
    EXPECT_EQ(ModeOf(root), 0700u);
    EXPECT_FALSE(fs::exists(scratch_ / "no-such-home"));
    std::error_code ignored;
    fs::remove(root, ignored);
}

} // namespace
