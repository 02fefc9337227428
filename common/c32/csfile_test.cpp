/*
 * Runs the file object against real files in a scratch directory that the fixture names after the
 * current test and removes afterwards. The tests act through the object and then check the disk
 * with the standard library's own streams and filesystem calls, so the result does not rest on the
 * object's view of itself. They cover positions, refused names, reopening, moving by copy and
 * shared descriptors, and end with the temporary directory.
 */
#include "common/c32/c32_test_support.h"
#include "common/c32/csdisk.h"
#include "common/c32/csfile.h"
#include "platform/win/machine_root.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

constexpr WORD kNewTemp = 0xD001;   // open named, read-write, create new; low digit: the caller's
// 0x8000 opens the named file and 0x2000 takes an existing one; with 0x4000 absent the descriptor
// is read-only.
constexpr WORD kOpenForRead = 0xA000;

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Read(CSFile& file, DWORD size)
{
    std::string text(size, '\0');
    // Cutting the text to the count returned lets a short read compare as a short string.
    text.resize(file.ReadTheFile(text.data(), size));
    return text;
}

class CSFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = c32test::ScratchPath(testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }

    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_F(CSFileTest, CreatesWritesSeeksReadsAndDeletes)
{
    CSFile file(kNewTemp, dir_.u16string().c_str(), u"spf00001.TMP");
    ASSERT_GT(file.GetFileHandle(), 0);
    const fs::path path = dir_ / "spf00001.TMP";
    // Equality is needed here: any bit for group or others must fail the test.
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_EQ(file.WriteTheFile("0123456789", 10), 10u);
    // The position runs 10, 2, 5 after the read, 3, then 10 at the end of the file. Four back from
    // the end is 6, so "AB" replaces "67" and the length stays 10.
    EXPECT_EQ(file.SetPointer(2, 0), 2);
    EXPECT_EQ(Read(file, 3), "234");
    EXPECT_EQ(file.SetPointer(-2, 1), 3);
    EXPECT_EQ(Read(file, 100), "3456789");
    EXPECT_EQ(file.SetPointer(-4, 2), 6);
    EXPECT_EQ(file.WriteTheFile("AB", 2), 2u);
    EXPECT_EQ(file.SetPointer(0, 2), 10);

    file.CloseTheFile();
    EXPECT_EQ(file.GetFileHandle(), -1);
    EXPECT_EQ(Contents(path), "012345AB89");
    EXPECT_TRUE(file.DeleteTheFile());
    EXPECT_FALSE(fs::exists(path));
    // The object still has its name, but the file is gone, so the second removal fails.
    EXPECT_FALSE(file.DeleteTheFile());
}

TEST_F(CSFileTest, SetPointerRefusesPositionsOutsideTheFileRange)
{
    CSFile file(kNewTemp, dir_.u16string().c_str(), u"seek.tmp");
    ASSERT_EQ(file.WriteTheFile("abcdef", 6), 6u);
    // Every case starts at position 1 of a 6-byte file. From the end, -7 gives -1, and from the
    // current position -100 gives -99, so both are refused; 3 is no origin; 100 lies past the end
    // but is allowed.
    const struct {
        LONG distance;
        DWORD origin;
        LONG result;
    } cases[] = {{-1, 0, -1}, {-7, 2, -1}, {0, 3, -1}, {4, 0, 4}, {100, 0, 100}, {-100, 1, -1}};
    for (const auto& c : cases) {
        ASSERT_EQ(file.SetPointer(1, 0), 1);
        EXPECT_EQ(file.SetPointer(c.distance, c.origin), c.result) << c.distance << "/" << c.origin;
        if (c.result < 0) {
            // A move of 0 from the current position reports where the file stands without changing
            // it.
            EXPECT_EQ(file.SetPointer(0, 1), 1) << "moved by a refused seek";
        }
    }
    // With no name the constructor opens nothing, so even a seek to the start fails.
    EXPECT_EQ(CSFile(kNewTemp, dir_.u16string().c_str(), nullptr).SetPointer(0, 0), -1);
}

TEST_F(CSFileTest, CreationNeverTakesAnExistingName)
{
    const fs::path path = dir_ / "rbp12345.TMP";
    std::ofstream(path) << "someone else's";
    CSFile file(kNewTemp, dir_.u16string().c_str(), u"rbp12345.TMP");
    EXPECT_EQ(file.GetFileHandle(), -1);
    EXPECT_FALSE(file.CreateTheFile());
    EXPECT_EQ(file.WriteTheFile("x", 1), CSFileWriteFailed);
    EXPECT_EQ(Contents(path), "someone else's");

    // The link points at nothing. A creation that followed it would make `target`, which is why
    // its absence is checked.
    fs::create_symlink(dir_ / "target", dir_ / "link.TMP");
    CSFile link(kNewTemp, dir_.u16string().c_str(), u"link.TMP");
    EXPECT_EQ(link.GetFileHandle(), -1);
    EXPECT_FALSE(fs::exists(dir_ / "target"));
}

TEST_F(CSFileTest, ANameWrittenIntoTheBufferIsCreated)
{
    CSFile file(kNewTemp, nullptr, nullptr);
    EXPECT_EQ(file.GetFileName(), nullptr);
    EXPECT_EQ(file.GetFileHandle(), -1);
    // The backslash must act as a directory separator, so the file is expected inside `dir_` and
    // not under a name containing a backslash.
    const std::u16string name = dir_.u16string() + u"\\KV~00042.TMP";
    ASSERT_TRUE(file.ReallocFileName(static_cast<DWORD>(name.size())));
    // The copy includes the terminator, for which ReallocFileName adds room beyond the size it is
    // given.
    std::memcpy(file.GetFileName(), name.c_str(), (name.size() + 1) * sizeof(char16_t));
    ASSERT_TRUE(file.CreateTheFile());
    EXPECT_TRUE(fs::exists(dir_ / "KV~00042.TMP"));
    EXPECT_EQ(std::u16string(file.GetFileName()), name);
}

TEST_F(CSFileTest, AnExistingFileOpensForReadingOnly)
{
    std::ofstream(dir_ / "job.spl") << "spooled";
    CSFile file(kOpenForRead, dir_.u16string().c_str(), u"job.spl");
    ASSERT_GT(file.GetFileHandle(), 0);
    EXPECT_EQ(Read(file, 100), "spooled");
    EXPECT_EQ(file.WriteTheFile("x", 1), CSFileWriteFailed);
    CSFile missing(kOpenForRead, dir_.u16string().c_str(), u"missing.spl");
    EXPECT_EQ(missing.GetFileHandle(), -1);
    // With no file open, the read returns 0 before it would touch the null buffer.
    EXPECT_EQ(missing.ReadTheFile(nullptr, 4), 0u);
}

TEST_F(CSFileTest, ReOpenStartsAtTheBeginning)
{
    CSFile file(kNewTemp, dir_.u16string().c_str(), u"swap.tmp");
    ASSERT_EQ(file.WriteTheFile("page one", 8), 8u);
    file.CloseTheFile();
    // Mode 0 reopens read-only although the file was created for writing, so the write below has
    // to fail.
    ASSERT_TRUE(file.ReOpenTheFile(0));
    EXPECT_EQ(Read(file, 4), "page");
    EXPECT_EQ(file.WriteTheFile("x", 1), CSFileWriteFailed);
    ASSERT_TRUE(file.ReOpenTheFile(CSFileReadWrite));
    // Reopening starts at 0, so the seek to the end at 8 is what makes " two" append.
    EXPECT_EQ(file.SetPointer(0, 2), 8);
    EXPECT_EQ(file.WriteTheFile(" two", 4), 4u);
    EXPECT_EQ(Contents(dir_ / "swap.tmp"), "page one two");
}

TEST_F(CSFileTest, CopyMovesTheFileKeepingContentsAndPosition)
{
    CSFile file(kNewTemp, dir_.u16string().c_str(), u"dib00001.TMP");
    ASSERT_EQ(file.WriteTheFile("band data", 9), 9u);
    // Position 5 is the "d" of "data". The "!" written after the copy lands there, which shows
    // that the position moved along with the contents.
    ASSERT_EQ(file.SetPointer(5, 0), 5);
    fs::create_directories(dir_ / "other");
    const std::u16string target = (dir_ / "other" / "dib00002.TMP").u16string();

    ASSERT_TRUE(file.CopyTheFile(target.c_str()));
    EXPECT_EQ(std::u16string(file.GetFileName()), target);
    EXPECT_FALSE(fs::exists(dir_ / "dib00001.TMP"));
    EXPECT_EQ(file.SetPointer(0, 1), 5);
    EXPECT_EQ(file.WriteTheFile("!", 1), 1u);
    EXPECT_EQ(Contents(dir_ / "other" / "dib00002.TMP"), "band !ata");

    // A target that exists is not overwritten, and the object stays where it was.
    std::ofstream(dir_ / "taken.TMP") << "taken";
    EXPECT_FALSE(file.CopyTheFile((dir_ / "taken.TMP").u16string().c_str()));
    EXPECT_EQ(std::u16string(file.GetFileName()), target);
    EXPECT_EQ(Contents(dir_ / "taken.TMP"), "taken");
}

TEST_F(CSFileTest, CopyLeavesAFileItDidNotCreate)
{
    std::ofstream(dir_ / "given.spl") << "given";
    CSFile file(kOpenForRead, dir_.u16string().c_str(), u"given.spl");
    // This file was opened, not created, by the object, so the source must survive the copy.
    ASSERT_TRUE(file.CopyTheFile((dir_ / "copy.spl").u16string().c_str()));
    EXPECT_EQ(Contents(dir_ / "given.spl"), "given");
    EXPECT_EQ(Contents(dir_ / "copy.spl"), "given");
}

TEST_F(CSFileTest, ACopiedObjectSharesTheOpenFile)
{
    CSFile file(kNewTemp, dir_.u16string().c_str(), u"shared.tmp");
    CSFile copy(file);
    EXPECT_NE(copy.GetFileHandle(), file.GetFileHandle());
    EXPECT_EQ(copy.WriteTheFile("abc", 3), 3u);
    // The write went through `copy`, yet `file` stands at 3 too, because the two descriptors share
    // one position.
    EXPECT_EQ(file.SetPointer(0, 1), 3);
    file.CloseTheFile();
    EXPECT_EQ(copy.WriteTheFile("d", 1), 1u);
    EXPECT_EQ(Contents(dir_ / "shared.tmp"), "abcd");
}

TEST_F(CSFileTest, TemporaryFilesGoToTheMachineRoot)
{
    WCHAR temp[256];
    const DWORD length = CSGetTempPath(temp, 256);
    ASSERT_GT(length, 0u);
    const fs::path path(std::u16string(temp, length));
    EXPECT_EQ(temp[length - 1], u'/');
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(fs::canonical(path), fs::canonical(qx::MachineRoot()) / "temp");
    // `length` leaves out the terminator, so a buffer of exactly that many characters is one too
    // small.
    EXPECT_EQ(CSGetTempPath(temp, length), 0u);
    EXPECT_EQ(CSGetTempPath(nullptr, 256), 0u);
}

} // namespace
