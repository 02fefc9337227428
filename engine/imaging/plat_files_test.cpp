/*
 * Tests the path, string and file helpers. The path and string tests need no files, while the file
 * tests share a fixture that makes a directory named after the running test and removes it
 * afterwards. Results are checked through the standard library and stat as well as through the
 * helpers themselves.
 */
#include "engine/imaging/plat_files.h"
#include "engine/imaging/plat_paths.h"
#include "engine/imaging/plat_strings.h"
#include "engine/imaging/plat_status.h"

#include "platform/win/machine_root.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST(PlatPaths, SplitAndBuildSystemPaths)
{
    EXPECT_EQ(PlatPathDir("C:\\tmp\\dump.ipp"), "C:\\tmp\\");
    EXPECT_EQ(PlatPathDir("dump.ipp"), "");
    EXPECT_EQ(PlatPathBaseName("C:\\tmp\\page.1.ipp"), "page.1");
    EXPECT_EQ(PlatPathExt("C:\\tmp\\page.1.ipp"), ".ipp");
    // The dot belongs to the directory, so the name has no extension.
    EXPECT_EQ(PlatPathExt("C:\\tmp.d\\page"), "");

    struct Case {
        const char* directory;
        const char* name;
        const char* extension;
        const char* path;
    };
    const Case cases[] = {
        {"C:\\tmp", "a", "txt", "C:\\tmp\\a.txt"},
        {"C:\\tmp\\", "a", "txt", "C:\\tmp\\a.txt"},
        {"C:\\tmp", "a", ".txt", "C:\\tmp\\a.txt"},
        {"", "a", "txt", "a.txt"},
        {"C:\\tmp", "a", "", "C:\\tmp\\a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatPathBuild(c.directory, c.name, c.extension), c.path);
}

TEST(PlatPaths, TempNamesCountAndWrapAfterTenThousand)
{
    const std::string first = PlatMakeTempName();
    ASSERT_EQ(first.size(), 12u);
    // The counter is shared by the whole process, so the test reads its starting number from the
    // five digits after "IPP" and does not assume 0.
    const int start = std::stoi(first.substr(3, 5));
    // The first call and these 9,999 use up all 10,000 numbers, so the next call must repeat the
    // first name.
    for (int i = 1; i < 10000; ++i)
        PlatMakeTempName();
    EXPECT_EQ(PlatMakeTempName(), first);
    char expected[16];
    std::snprintf(expected, sizeof expected, "IPP%05d.tmp", (start + 1) % 10000);
    EXPECT_EQ(PlatMakeTempName(), expected);
}

TEST(PlatStrings, CopiesAreBoundedAndTerminated)
{
    // Six bytes hold five characters and the terminator, which is why both results below end at
    // "abcde".
    char buffer[6] = "xxxxx";
    EXPECT_STREQ(PlatStrCpy(buffer, sizeof buffer, "abcdefgh"), "abcde");
    PlatStrCpy(buffer, sizeof buffer, "ab");
    EXPECT_STREQ(PlatStrCat(buffer, sizeof buffer, "cdefg"), "abcde");
    EXPECT_EQ(PlatStrLen(buffer), 5u);
    EXPECT_STREQ(PlatStrStr("page.ipp", ".ipp"), ".ipp");
    EXPECT_EQ(PlatStrStr("page", ".ipp"), nullptr);
    EXPECT_EQ(PlatSprintf("%s%05d", "IPP", 42), "IPP00042");
}

class PlatFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory_ = qx::MachineDirectory("temp") / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(directory_);
    }
    void TearDown() override { fs::remove_all(directory_); }
    std::string Path(const char* name) const { return (directory_ / name).string(); }

private:
    fs::path directory_;
};

TEST_F(PlatFiles, WriteSeekAndReadBack)
{
    const std::string path = Path("data.bin");
    PlatFileHandle file = PlatFileOpen(path.c_str(), kPlatFileReadWrite, true);
    ASSERT_NE(file, 0);
    EXPECT_EQ(PlatFileWrite(file, "0123456789", 10), 10);
    EXPECT_EQ(PlatFileSeek(file, kPlatSeekBegin, 4), kPlatOk);
    // Only three of the four zeroed bytes are read into, leaving a terminator for the string
    // comparison.
    char got[4] = {};
    EXPECT_EQ(PlatFileRead(file, got, 3), 3);
    EXPECT_STREQ(got, "456");
    EXPECT_EQ(PlatFileSeek(file, kPlatSeekBegin, -5), kPlatNotFound);
    PlatFileClose(file);

    struct stat info{};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and leaves only the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Opening for writing without create keeps the content and appends.
    file = PlatFileOpen(path.c_str(), kPlatFileWrite, false);
    EXPECT_EQ(PlatFileWrite(file, "ab", 2), 2);
    PlatFileClose(file);
    EXPECT_EQ(fs::file_size(path), 12u);
    EXPECT_EQ(PlatRemoveFile(path.c_str()), 1);
    EXPECT_EQ(PlatRemoveFile(path.c_str()), 0);
}

TEST_F(PlatFiles, RefusesToFollowALinkAtTheName)
{
    const std::string target = Path("target");
    const std::string link = Path("link");
    // The temporary stream is destroyed at the end of the statement, so the text is flushed and
    // the file closed before the next step.
    std::ofstream(target) << "keep";
    fs::create_symlink(target, link);
    // Opening with create truncates, so following the link would empty the target; the size of 4
    // below shows that it was not touched.
    EXPECT_EQ(PlatFileOpen(link.c_str(), kPlatFileWrite, true), 0);
    EXPECT_EQ(fs::file_size(target), 4u);
}

TEST_F(PlatFiles, CopiesWholeFilesOnly)
{
    const std::string source = Path("source");
    const std::string copy = Path("copy");
    // 70,000 bytes take two full chunks of 32,767 and a last one of 4,466, so the copy loop runs
    // more than once and ends on a short read.
    const std::string content(70000, 'q');
    std::ofstream(source, std::ios::binary) << content;
    EXPECT_EQ(PlatCopyFile(source.c_str(), copy.c_str(), false), 1);
    EXPECT_EQ(fs::file_size(copy), content.size());
    // The first copy left the destination in place, so onlyIfMissing now refuses.
    EXPECT_EQ(PlatCopyFile(source.c_str(), copy.c_str(), true), 0);
    // The source is opened before the partial file is made, so a missing source leaves neither
    // name behind.
    EXPECT_EQ(PlatCopyFile(Path("missing").c_str(), Path("other").c_str(), false), 0);
    EXPECT_FALSE(fs::exists(Path("other")));
    EXPECT_FALSE(fs::exists(Path("other.partial")));
}

} // namespace
