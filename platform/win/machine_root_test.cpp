#include "platform/win/machine_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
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
    const ScopedVariable qxRoot("QX_ROOT", (scratch_ / "linked").string());
    EXPECT_FALSE(qx::MachineRootIsMade());
}

TEST_F(MachineRootTest, ALevelThatIsALinkAnotherUsersOrOpenToOthersIsNotUsed)
{
    const fs::path elsewhere = scratch_ / "elsewhere";
    const struct {
        const char* what;
        std::function<fs::path()> prepare; // the root to use
    } cases[] = {
        {"a root that is a link",
         [&] {
             fs::create_directories(elsewhere);
             fs::create_directory_symlink(elsewhere, scratch_ / "linked");
             return scratch_ / "linked";
         }},
        {"a root others may write in",
         [&] {
             fs::create_directories(scratch_ / "open");
             fs::permissions(scratch_ / "open", fs::perms::all);
             return scratch_ / "open";
         }},
        {"a level below the root that is a link",
         [&] {
             fs::create_directories(elsewhere);
             fs::create_directories(scratch_ / "root");
             fs::create_directory_symlink(elsewhere, scratch_ / "root" / "store");
             return scratch_ / "root";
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
        EXPECT_FALSE(fs::exists(elsewhere / "store")) << c.what;
    }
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
