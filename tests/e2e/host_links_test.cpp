// Links another user planted in a shared folder (sticky, everyone may write it, as /tmp): the
// print host follows them only where the system's guard of such folders would, whatever the
// machine's setting, as a port and as the pictures' folder, and in a user namespace that cannot
// map their owners.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/win/user_name.h"
#include "tests/e2e/e2e_job.h"
#include "tests/e2e/host_process.h"
#include "tests/e2e/host_run.h"
#include "tests/e2e/user_namespaces.h"
#include "tools/qxprint/print_host.h"

namespace {

namespace fs = std::filesystem;

using qx::e2e::FileBytes;
using qx::e2e::HostRun;
using qx::e2e::RunHost;

// The user the planted links belong to, who neither runs the tests nor owns their folders.
constexpr uid_t kOther = 65534;

std::string Contents(const fs::path& path)
{
    const std::vector<uint8_t> bytes = FileBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Where a link lies, and whose it is.
struct Case {
    const char* what;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool followed;
};

// Root is the only user here who may give a link away: the "other user's" links are root's
// links given to kOther, in folders made and given away the same way.
const Case kCases[] = {
    {"another user's link in a shared folder", 01777, 0, kOther, false},
    {"the person's own link there", 01777, 0, 0, true},
    {"the folder owner's link there", 01777, kOther, kOther, true},
    {"another user's link in a folder everyone may write, not sticky", 0777, 0, kOther, true},
    {"another user's link in a sticky folder only its owner writes", 01755, 0, kOther, true},
};

class HostLinks : public testing::Test {
protected:
    static void SetUpTestSuite() { qx::e2e::DrawTextAsGlyphs(); }

    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root may give a link to another user";
        text_ = dir_.File("note.txt", "linked\n");
    }

    // A folder of the case's mode and owner, with a link in it to `target`.
    fs::path LinkIn(const std::string& folderName, const Case& c, const fs::path& target)
    {
        const fs::path folder = dir_ / folderName;
        fs::create_directory(folder);
        EXPECT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        EXPECT_EQ(::chown(folder.c_str(), c.folderOwner, static_cast<gid_t>(-1)), 0);
        const fs::path link = folder / "out";
        fs::create_symlink(target, link);
        EXPECT_EQ(::lchown(link.c_str(), c.linkOwner, static_cast<gid_t>(-1)), 0);
        return link;
    }

    HostRun Print(std::initializer_list<std::string_view> more)
    {
        std::vector<std::string_view> arguments(std::begin(qx::e2e::kSmallPage), std::end(qx::e2e::kSmallPage));
        arguments.push_back(text_);
        arguments.insert(arguments.end(), more);
        return RunHost(arguments);
    }

    // The refusal of a planted link: one line, naming the link and its owner, nothing printed.
    static void ExpectRefused(const HostRun& run, const fs::path& link)
    {
        EXPECT_EQ(run.status, qx::print::kFailed);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find("\"" + link.string() + "\" belongs to another user, " + qx::UserInWords(kOther) +
                               ", and is in"),
                  std::string::npos)
            << run.err;
    }

    qx::e2e::HostDirectory dir_{"links"};
    std::string text_;
};

// A port: the file a planted link names is not replaced, nor a name it leads to made, also
// when the person's own link leads to the planted one.
TEST_F(HostLinks, APortLinkIsFollowedOnlyWhereTheSystemWouldFollowIt)
{
    int n = 0;
    for (const Case& c : kCases) {
        for (const bool taken : {true, false}) {
            for (const bool throughOwnLink : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (taken ? ", to a file" : ", to a name not taken") +
                             (throughOwnLink ? ", through the person's own link" : ""));
                const std::string id = std::to_string(n++);
                const fs::path target = dir_ / ("private" + id + ".prn");
                if (taken)
                    dir_.File(target.filename().string(), "root's file");
                const fs::path link = LinkIn("folder" + id, c, target);
                fs::path port = link;
                if (throughOwnLink) {
                    port = dir_ / ("own" + id + ".prn");
                    fs::create_symlink(link, port);
                }
                const HostRun run = Print({"--port", port.string()});
                EXPECT_TRUE(fs::is_symlink(link));
                if (c.followed) {
                    EXPECT_EQ(run.status, 0) << run.err;
                    EXPECT_GT(FileBytes(target).size(), 1000u);
                    continue;
                }
                ExpectRefused(run, link);
                if (taken)
                    EXPECT_TRUE(Contents(target) == "root's file") << "the file the link names is replaced";
                else
                    EXPECT_FALSE(fs::exists(target));
            }
        }
    }
}

// The pictures' folder, named with or without a closing slash: a planted link to another
// folder has its pictures neither written there nor its earlier pictures removed, and the job
// is refused before it prints.
TEST_F(HostLinks, APictureFolderLinkIsFollowedOnlyWhereTheSystemWouldFollowIt)
{
    int n = 0;
    for (const Case& c : kCases) {
        for (const char* closing : {"", "/"}) {
            SCOPED_TRACE(std::string(c.what) + (*closing ? ", named with a closing slash" : ""));
            const std::string id = std::to_string(n++);
            const fs::path pictures = dir_ / ("pictures" + id);
            fs::create_directory(pictures);
            qx::e2e::WriteEarlierPicture(pictures / "page2.png");
            const std::vector<uint8_t> earlier = FileBytes(pictures / "page2.png");
            const fs::path link = LinkIn("folder" + id, c, pictures);
            const fs::path port = dir_ / ("job" + id + ".prn");
            const HostRun run = Print({"--port", port.string(), "--png-pages", link.string() + closing});
            if (c.followed) {
                EXPECT_EQ(run.status, 0) << run.err;
                EXPECT_TRUE(fs::exists(pictures / "page1.png"));
                EXPECT_FALSE(fs::exists(pictures / "page2.png"));
                continue;
            }
            ExpectRefused(run, link);
            EXPECT_FALSE(fs::exists(port));
            EXPECT_EQ(qx::e2e::FileNamesIn(pictures), std::set<std::string>{"page2.png"});
            EXPECT_TRUE(FileBytes(pictures / "page2.png") == earlier) << "an earlier picture is replaced";
        }
    }
}

// In a user namespace (a rootless container's, sharing the folder) that maps neither the link's
// owner nor the folder's, both show as the overflow user, whoever they are: a link there is
// taken for another user's, as it may be one, and neither followed nor the file it names
// replaced, also where the namespace's map holds the overflow id. Root's own link there, which
// the namespace maps, is followed.
TEST_F(HostLinks, InAUserNamespaceALinkWhoseOwnerItCannotMapIsNotFollowed)
{
    const fs::path root = dir_ / "root";
    const std::vector<qx::e2e::UserNamespace> namespaces = qx::e2e::UserNamespacesHere();
    if (namespaces.empty())
        GTEST_SKIP() << "no user namespace may be made here (unshare -r is refused)";
    constexpr uid_t kThird = 1234;
    const Case cases[] = {
        {"another user's link in a shared folder of a user the namespace cannot map either", 01777, kOther, kThird,
         false},
        {"the folder owner's link there, which the namespace cannot tell from another user's", 01777, kOther, kOther,
         false},
        {"root's own link there", 01777, kOther, 0, true},
    };
    int n = 0;
    for (const qx::e2e::UserNamespace& space : namespaces) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", in " << space.what);
            const std::string id = std::to_string(n++);
            const fs::path target = dir_ / ("private" + id + ".prn");
            dir_.File(target.filename().string(), "root's file");
            const fs::path link = LinkIn("folder" + id, c, target);
            std::vector<std::string> argv = space.start;
            argv.emplace_back(QX_PRINT_HOST);
            for (const std::string& argument : qx::e2e::Small({text_, "--port", link.string()}))
                argv.push_back(argument);
            const qx::e2e::ProcessRun run = qx::e2e::RunProcess(qx::e2e::Command(argv, dir_.Path(), root));
            EXPECT_TRUE(fs::is_symlink(link));
            if (c.followed) {
                EXPECT_EQ(run.status, 0) << run.err;
                EXPECT_GT(FileBytes(target).size(), 1000u);
                continue;
            }
            // The namespace shows the owner it cannot map as the overflow user, kOther here.
            ExpectRefused(HostRun{run.status, run.out, run.err}, link);
            EXPECT_TRUE(Contents(target) == "root's file") << "the file the link names is replaced";
        }
    }
}

} // namespace
