/*
 * Tests the path joins, string cutting, disk space, driver directory and name calls, mostly at the
 * edges of their buffers. The join cases run through both CSPathBuild and CSPathCat, which must
 * agree on the result. The disk, directory and name tests use the machine they run on, so they
 * check relations between results, not fixed values.
 */
#include "common/c32/csdisk.h"
#include "common/c32/csnames.h"
#include "common/c32/cspath.h"
#include "common/c32/csprinterpath.h"
#include "platform/win/machine_root.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

struct JoinCase {
    const char* label;
    const char16_t* directory;
    const char16_t* name;
    std::u16string joined;
};

// GoogleTest finds this overload through the argument's namespace and prints the label for a
// failing case.
void PrintTo(const JoinCase& c, std::ostream* out)
{
    *out << c.label;
}

class PathJoinTest : public testing::TestWithParam<JoinCase> {};

TEST_P(PathJoinTest, JoinsWithOneSeparator)
{
    const JoinCase& c = GetParam();
    WCHAR out[64];
    ASSERT_TRUE(CSPathBuild(out, c.directory, c.name, 64));
    EXPECT_EQ(std::u16string(out), c.joined);

    WCHAR directory[64];
    // The extra character copies the terminator, which CSPathCat needs to find where the directory
    // ends.
    std::char_traits<char16_t>::copy(directory, c.directory, std::char_traits<char16_t>::length(c.directory) + 1);
    ASSERT_TRUE(CSPathCat(directory, c.name, 64));
    EXPECT_EQ(std::u16string(directory), c.joined);
}

// The cases cover a separator that is missing, already at the end in either form, or at the start
// of the name, and an empty directory, which must add no separator.
INSTANTIATE_TEST_SUITE_P(Cases, PathJoinTest,
                         testing::Values(JoinCase{"plain", u"/q/drivers", u"APPLOG.INI", u"/q/drivers/APPLOG.INI"},
                                         JoinCase{"trailing_slash", u"/q/drivers/", u"APPLOG.INI", u"/q/drivers/APPLOG.INI"},
                                         JoinCase{"trailing_backslash", u"C:\\logs\\", u"QELTAFRC.log", u"C:\\logs\\QELTAFRC.log"},
                                         JoinCase{"leading_slash", u"/q", u"/QELTAFRC.log", u"/q/QELTAFRC.log"},
                                         JoinCase{"no_directory", u"", u"QELTAFRC.log", u"QELTAFRC.log"}));

TEST(PathJoinLimitsTest, ResultsThatDoNotFitAreRefused)
{
    WCHAR out[12] = {u'#'};
    // "/abc/123456" has 11 characters and fills the buffer of 12 with its terminator; one more
    // digit must fail and leave `out` empty.
    EXPECT_TRUE(CSPathBuild(out, u"/abc", u"123456", 12));
    EXPECT_FALSE(CSPathBuild(out, u"/abc", u"1234567", 12));
    EXPECT_EQ(out[0], u'\0');
    EXPECT_FALSE(CSPathBuild(out, nullptr, u"x", 12));
    EXPECT_FALSE(CSPathBuild(nullptr, u"/", u"x", 12));

    WCHAR directory[12] = u"/abc";
    // The refused call comes first, so the successful one after it also shows that the directory
    // was left intact.
    EXPECT_FALSE(CSPathCat(directory, u"1234567", 12));
    EXPECT_EQ(std::u16string(directory), u"/abc");
    EXPECT_TRUE(CSPathCat(directory, u"123456", 12));
    EXPECT_EQ(std::u16string(directory), u"/abc/123456");

    // Four characters in a buffer of four leave no terminator, which must be refused without
    // reading further.
    WCHAR unterminated[4] = {u'a', u'b', u'c', u'd'};
    EXPECT_FALSE(CSPathCat(unterminated, u"x", 4));
}

TEST(TruncateStringTest, CopiesAtMostCountCharacters)
{
    WCHAR target[8] = {};
    EXPECT_EQ(std::u16string(CSTruncateString(3, u"QX7 Series", target)), u"QX7");
    EXPECT_EQ(std::u16string(CSTruncateString(7, u"QX7", target)), u"QX7");
    // A count of 0 still writes the terminator, replacing the text left by the previous call.
    EXPECT_EQ(std::u16string(CSTruncateString(0, u"QX7", target)), u"");
    EXPECT_EQ(std::u16string(CSTruncateString(5, nullptr, target)), u"");
}

TEST(DiskTest, FreeSpaceIsMeasuredOnTheMachineRootsDisk)
{
    const std::u16string root = qx::MachineRoot().u16string();
    EXPECT_GT(CSGetFreeDiskSpace(root.c_str()), 0u);
    // A path that does not exist yet must be measured on the disk that would hold it. Dividing by
    // 1024 hides small changes in free space between the two calls.
    const std::u16string notYet = root + u"\\not\\created\\yet";
    EXPECT_EQ(CSGetFreeDiskSpace(notYet.c_str()) / 1024, CSGetFreeDiskSpace(root.c_str()) / 1024);
    EXPECT_EQ(CSGetFreeDiskSpace(nullptr), 0u);
    EXPECT_EQ(CSGetFreeDiskSpace(u""), 0u);

    WCHAR disk[256];
    ASSERT_TRUE(CSGetMaxFreeSpaceHardDisk(disk, 256));
    EXPECT_EQ(std::u16string(disk), root + u"/");
    // The result is the root plus "/", so it needs root.size() + 2 characters with the terminator;
    // this is one too few.
    EXPECT_FALSE(CSGetMaxFreeSpaceHardDisk(disk, static_cast<DWORD>(root.size() + 1)));
}

TEST(DriverDirectoryTest, EndsWithASeparator)
{
    WCHAR directory[256];
    ASSERT_TRUE(CSGetPrinterDriverDir(u"QX7 Series", directory, 256));
    const std::u16string text(directory);
    EXPECT_EQ(text.back(), u'/');
    EXPECT_TRUE(std::filesystem::path(text).is_absolute());
    EXPECT_FALSE(CSGetPrinterDriverDir(u"QX7 Series", directory, 4));
    EXPECT_EQ(directory[0], u'\0');
}

TEST(NamesTest, ComputerAndUserNamesFitTheirBuffers)
{
    WCHAR computer[128];
    WCHAR user[80];
    WCHAR sameUser[80];
    // The first two calls are given the buffer size in bytes, while CSGetUserName is given it in
    // characters.
    ASSERT_TRUE(CSGetComputerName(computer, sizeof(computer)));
    ASSERT_TRUE(CSGetDefaultUserName(user, sizeof(user)));
    ASSERT_TRUE(CSGetUserName(sameUser, 80));
    EXPECT_NE(computer[0], u'\0');
    EXPECT_EQ(std::u16string(user), std::u16string(sameUser));
    // One character has room for the terminator alone, so the call must fail and overwrite the 'x'
    // with it.
    WCHAR tiny[1] = {u'x'};
    EXPECT_FALSE(CSGetUserName(tiny, 1));
    EXPECT_EQ(tiny[0], u'\0');
    EXPECT_FALSE(CSGetComputerName(nullptr, 256));
}

} // namespace
