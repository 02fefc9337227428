// Deleting files and changing their attributes with the system's rules, and directories held
// open without following links.
#include "platform/win/directory_files.h"
#include "platform/win/last_error.h"
#include "tests/support/machine_root.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

// Builds a tree before each test: `base` holds a plain file, a read-only file, a folder and a
// link, while the root above it holds the link's target and "linked", a link to the folder. With
// the target outside `base`, tests can show that work on the link does not reach it.
class DirectoryFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        base = root.path() / "files";
        std::filesystem::create_directories(base / "folder");
        std::ofstream(base / "plain.txt") << "plain";
        std::ofstream(base / "locked.txt") << "locked";
        ::chmod((base / "locked.txt").c_str(), 0444);
        std::ofstream(root.path() / "target.txt") << "target";
        std::filesystem::create_symlink(root.path() / "target.txt", base / "link.txt");
        std::filesystem::create_directory_symlink(base / "folder", root.path() / "linked");
    }

    std::string Path(const char* name) const { return (base / name).string(); }

    qx::test::ScopedMachineRoot root;
    std::filesystem::path base;
};

struct FileCase {
    const char* name;
    DWORD attributes;   // GetFileAttributesA
    DWORD deleteError;  // DeleteFileA's last error; ERROR_SUCCESS when it deletes
};

TEST_F(DirectoryFilesTest, AttributesAndDeletionFollowTheSystemsRules)
{
    const FileCase cases[] = {
        {"plain.txt", FILE_ATTRIBUTE_NORMAL, ERROR_SUCCESS},
        {"locked.txt", FILE_ATTRIBUTE_READONLY, ERROR_ACCESS_DENIED},
        {"folder", FILE_ATTRIBUTE_DIRECTORY, ERROR_ACCESS_DENIED},
        {"link.txt", FILE_ATTRIBUTE_REPARSE_POINT, ERROR_SUCCESS},
        {"missing.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Attributes come first, because the deletion below removes some of the entries.
        EXPECT_EQ(GetFileAttributesA(Path(c.name).c_str()), c.attributes);
        EXPECT_EQ(DeleteFileA(Path(c.name).c_str()), c.deleteError == ERROR_SUCCESS);
        // Checked for successes too, since DeleteFileA then sets ERROR_SUCCESS.
        EXPECT_EQ(GetLastError(), c.deleteError);
    }
    EXPECT_TRUE(std::filesystem::exists(root.path() / "target.txt")) << "a link goes, never its target";
    EXPECT_TRUE(std::filesystem::exists(base / "locked.txt"));
    // The last part ".." fails the name check before any directory is opened.
    EXPECT_FALSE(DeleteFileA(Path("..").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

TEST_F(DirectoryFilesTest, AReadOnlyFileGoesOnceItsAttributeIsReset)
{
    // This turns mode 0444 into 0644, giving back the owner's write bit that DeleteFile asks for.
    ASSERT_TRUE(SetFileAttributesA(Path("locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA(Path("locked.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(DeleteFileA(Path("locked.txt").c_str()));
    ASSERT_TRUE(SetFileAttributesA(Path("plain.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(DeleteFileA(Path("plain.txt").c_str()));
    // A link is never changed, nor what it points to.
    EXPECT_FALSE(SetFileAttributesA(Path("link.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    struct stat target {};
    ::stat((root.path() / "target.txt").c_str(), &target);
    // Read from the target's own path: a mode change made through the link would show here.
    EXPECT_TRUE(target.st_mode & S_IWUSR);
}

TEST_F(DirectoryFilesTest, ADirectoryOpenedWithoutLinksRefusesEveryLinkOnTheWay)
{
    qx::Directory directory;
    // The walk starts at "/", so this also needs the test root's own path to hold no link.
    EXPECT_EQ(qx::Directory::OpenWithoutLinks(base, directory), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(directory.DeleteFile("plain.txt"), static_cast<DWORD>(ERROR_SUCCESS));
    // The slash makes this an invalid name, so the file above `base` is not reached through the
    // descriptor.
    EXPECT_EQ(directory.DeleteFile("../target.txt"), static_cast<DWORD>(ERROR_INVALID_NAME));
    // In order: a link to a directory, a link to a file, a path holding "..", and a relative path.
    // They fail at different checks but give the same error.
    for (const std::filesystem::path& path :
         {root.path() / "linked", base / "link.txt", base / ".." / "files", std::filesystem::path("files")})
        EXPECT_EQ(qx::Directory::OpenWithoutLinks(path, directory), static_cast<DWORD>(ERROR_PATH_NOT_FOUND)) << path;
    // Open follows the very link that OpenWithoutLinks has just refused.
    EXPECT_EQ(qx::Directory::Open(root.path() / "linked", directory), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(DirectoryFilesTest, LinkCountsNamesOfTheEntryItself)
{
    // The second name lies outside `base` and still counts, because the count belongs to the file
    // and not to a directory.
    std::filesystem::create_hard_link(base / "locked.txt", root.path() / "second.txt");
    qx::Directory directory;
    ASSERT_EQ(qx::Directory::OpenWithoutLinks(base, directory), static_cast<DWORD>(ERROR_SUCCESS));
    // Starts as a failure code, so the check for ERROR_SUCCESS proves that LinkCount writes the
    // error on success too.
    DWORD error = ERROR_GEN_FAILURE;
    EXPECT_EQ(directory.LinkCount("plain.txt", &error), 1u);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(directory.LinkCount("locked.txt", nullptr), 2u);
    EXPECT_EQ(directory.LinkCount("link.txt", nullptr), 1u) << "the link, not its target";
    EXPECT_EQ(directory.LinkCount("missing.txt", &error), 0u);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // ".." does exist in the directory; it is the name check that refuses it.
    EXPECT_EQ(directory.LinkCount("..", &error), 0u);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_NAME));
}

TEST_F(DirectoryFilesTest, ANameInsideIsADirectEntryOfTheCanonicalDirectory)
{
    // NameInside compares the resolved parent with its first argument as given, so that argument
    // must be canonical already.
    const std::filesystem::path canonical = std::filesystem::canonical(base);
    EXPECT_EQ(qx::NameInside(canonical, canonical / "plain.txt"), "plain.txt");
    EXPECT_EQ(qx::NameInside(canonical, canonical / "missing.txt"), "missing.txt");
    EXPECT_EQ(qx::NameInside(canonical, canonical / "link.txt"), "link.txt") << "the entry itself is not looked at";
    // The parent resolves to the folder inside `base`, which is not `base` itself.
    EXPECT_EQ(qx::NameInside(canonical, root.path() / "linked" / "x"), "") << "below a link";
    // This path leads back to a file in `base`, yet it is refused because it differs from its
    // lexically normal form.
    EXPECT_EQ(qx::NameInside(canonical, canonical / ".." / "files" / "plain.txt"), "");
    EXPECT_EQ(qx::NameInside(canonical, canonical / "folder" / "x"), "");
    EXPECT_EQ(qx::NameInside(canonical, "plain.txt"), "");
    EXPECT_EQ(qx::NameInside(canonical, canonical / ".."), "");
}

} // namespace
