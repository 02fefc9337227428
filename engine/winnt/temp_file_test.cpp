// Temporary files: unique names, the move to another directory when space runs low, and the
// last resort when no directory has room.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "common/c32/percis.h"
#include "engine/engine_test_support.h"
#include "inc/temp_file.h"
#include "platform/win/machine_root.h"

namespace qx::engine::test {
namespace {

namespace fs = std::filesystem;

// Byte i is seed + 7 * i modulo 256, so seed 1 gives 1, 8, 15 and so on. As 7 is odd, the values
// repeat only after 256 bytes, and data shifted by a few bytes fails a comparison.
std::vector<BYTE> Pattern(size_t size, BYTE seed)
{
    std::vector<BYTE> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<BYTE>(seed + i * 7);
    return bytes;
}

// A file that can't be opened gives an empty vector, not an error, so a comparison with non-empty
// expected bytes fails as it should.
std::vector<BYTE> Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

class TempFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The threshold is static and thus shared by the tests. The last resort lowers it to one
        // byte, which would otherwise carry over into whichever test runs next.
        threshold_ = TempFile::dwLowSpaceThreshold;
        // One directory per test name keeps files of different tests apart. It is only named here,
        // not created.
        jobs_ = qx::MachineRoot() / ("jobs-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    void TearDown() override
    {
        TempFile::dwLowSpaceThreshold = threshold_;
        PerPrinterErr error = PerPrinterOK;
        PerUserMachine(error).Delete(u"AlternateSpoolDirectory");
    }

    TempFile MakeIn(const fs::path& directory, const char16_t* prefix = u"spf")
    {
        const std::u16string dir = Wide(directory.string());
        return TempFile(kTempFileCreateMode | kTempFileGivenDirectory, prefix, dir.c_str(), nullptr);
    }

    DWORD threshold_ = 0;
    fs::path jobs_;
};

TEST_F(TempFileTest, NamesMadeInOneTickDiffer)
{
    std::vector<TempFile> files;
    // The vector keeps the earlier objects alive while the next name is chosen.
    for (int i = 0; i < 5; ++i)
        files.push_back(MakeIn(jobs_));
    std::set<std::u16string> names;
    for (TempFile& file : files) {
        ASSERT_GE(file.GetFileHandle(), 0);
        const std::u16string name = file.GetFileName();
        names.insert(name);
        const fs::path path = Narrow(name);
        EXPECT_EQ(path.parent_path(), jobs_);
        EXPECT_EQ(path.filename().string().substr(0, 3), "spf");
        EXPECT_EQ(path.extension(), ".TMP");
        // Only the owner may read and write: comparing against the full permission mask also fails
        // on a stray group, other or execute bit.
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
    // The set drops duplicates, so equal sizes mean that no two names were the same.
    EXPECT_EQ(names.size(), files.size());
    EXPECT_TRUE(fs::is_directory(jobs_));
}

TEST_F(TempFileTest, AFileShortOfSpaceMovesWithItsContentsAndPosition)
{
    FakeFreeSpace disks;
    // Writing the 500,000 byte head leaves 2,500,000, still above the 2,000,000 byte threshold, so
    // the file has no reason to move yet.
    disks.Set(jobs_.string(), 3000000);
    TempFile file = MakeIn(jobs_, u"rbp");
    ASSERT_GE(file.GetFileHandle(), 0);
    const std::u16string firstName = file.GetFileName();

    const std::vector<BYTE> head = Pattern(500000, 1);
    ASSERT_EQ(file.WriteTheFile(head.data(), static_cast<DWORD>(head.size())), head.size());
    // The disk fills meanwhile: the next write would leave less than the threshold.
    disks.Set(jobs_.string(), 2100000);
    const std::vector<BYTE> tail = Pattern(600000, 9);
    // 2,100,000 - 600,000 leaves 1,500,000, below the threshold, so this write has to move the
    // file before or while it stores the tail.
    ASSERT_EQ(file.WriteTheFile(tail.data(), static_cast<DWORD>(tail.size())), tail.size());

    const fs::path moved = Narrow(file.GetFileName());
    EXPECT_NE(moved.parent_path(), jobs_);
    EXPECT_EQ(moved.filename().string().substr(0, 3), "rbp");
    EXPECT_FALSE(fs::exists(Narrow(firstName)));
    // A move by 0 from the current position (method 1) reports the position: 500,000 + 600,000.
    EXPECT_EQ(file.SetPointer(0, 1), 1100000);
    std::vector<BYTE> expected = head;
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(Contents(moved), expected);
}

TEST_F(TempFileTest, WithNoRoomAnywhereTheFileStillGoesWhereAByteIsFree)
{
    FakeFreeSpace disks;
    // One figure for the root, under which jobs_ lies: too little for the normal threshold, but
    // more than one byte.
    disks.Set(qx::MachineRoot().string(), 1000000);
    TempFile file = MakeIn(jobs_);
    // No directory keeps 2,000,000 bytes and no dialog can ask: the threshold falls to one byte.
    ASSERT_GE(file.GetFileHandle(), 0);
    EXPECT_EQ(TempFile::dwLowSpaceThreshold, 1u);
    EXPECT_EQ(fs::path(Narrow(file.GetFileName())).parent_path(), jobs_);

    // The threshold is already down to one byte here, so a second file must open under the lowered
    // limit too.
    TempFile later = MakeIn(jobs_);
    EXPECT_GE(later.GetFileHandle(), 0);
}

TEST_F(TempFileTest, AnExistingFileIsOpenedForReading)
{
    TempFile made = MakeIn(jobs_);
    const std::vector<BYTE> bytes = Pattern(100, 3);
    ASSERT_EQ(made.WriteTheFile(bytes.data(), 100), 100u);
    made.CloseTheFile();

    // Opening needs only the name, which must still be available from the first object after its
    // file was closed.
    TempFile opened(kTempFileOpenMode, nullptr, nullptr, made.GetFileName());
    ASSERT_GE(opened.GetFileHandle(), 0);
    std::vector<BYTE> back(100);
    EXPECT_EQ(opened.ReadTheFile(back.data(), 100), 100u);
    EXPECT_EQ(back, bytes);
}

} // namespace
} // namespace qx::engine::test
