/*
 * Exercises IPP images through real files: geometry, paging, saving, reading back, byte order and
 * refusal of damaged input. FillChannels writes a pattern that depends on column, row and channel,
 * and ExpectChannels recomputes it to find misplaced samples. The expected sizes rest on a 46-byte
 * header, 20 bytes per channel record, and rows padded to a multiple of 4 bytes.
 */
#include "engine/ipp/ipp_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win/machine_root.h"
#include "tests/support/fuzz_seed.h"

namespace {

namespace fs = std::filesystem;

std::string OutPath(const char* name)
{
    return (qx::MachineRoot() / name).string();
}

std::vector<BYTE> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The factors 7, 3 and 5 are odd, so with the 2, 4 or 256 levels used here one step in column, row
// or channel changes the value. With 4 levels, column 1, row 2, channel 1 gives 18 % 4 = 2.
DWORD SampleAt(DWORD x, DWORD y, DWORD channel, DWORD levels)
{
    return (x * 7 + y * 3 + channel * 5) % levels;
}

// Goes through all the rows of one channel before the next, so a small window has to page through
// the image once per channel. A failed ASSERT leaves just this helper, and the test goes on.
void FillChannels(IPPImage* image)
{
    const DWORD width = IPPGetWidth(image);
    std::vector<BYTE> row(width);
    for (DWORD c = 0; c < IPPGetChannelCount(image); ++c)
        for (DWORD y = 0; y < IPPGetHeight(image); ++y) {
            for (DWORD x = 0; x < width; ++x)
                row[x] = static_cast<BYTE>(SampleAt(x, y, c, IPPGetChannel(image, c)->levels));
            ASSERT_EQ(IPPWriteChannelRow(image, 0, y, c, width, row.data()), 1);
        }
}

void ExpectChannels(IPPImage* image)
{
    const DWORD width = IPPGetWidth(image);
    std::vector<BYTE> row(width);
    for (DWORD c = 0; c < IPPGetChannelCount(image); ++c)
        for (DWORD y = 0; y < IPPGetHeight(image); ++y) {
            ASSERT_EQ(IPPReadChannelRow(image, 0, y, c, width, row.data()), 1);
            for (DWORD x = 0; x < width; ++x)
                ASSERT_EQ(row[x], SampleAt(x, y, c, IPPGetChannel(image, c)->levels)) << c << "," << x << "," << y;
        }
}

TEST(IppImage, SavedInMemoryImageHoldsPrefixAndAllGroupsAndReadsBack)
{
    const IPPChannelRecord channels[4] = {
        {4, 300, 300, 4, 100}, {4, 300, 300, 5, 100}, {4, 300, 300, 6, 100}, {4, 300, 300, 7, 100}};
    const BYTE extra[3] = {9, 8, 7};
    const DWORD words[2] = {0x00112233, 0x00445566};
    for (DWORD layout : {kIppLayoutBitPlanes, kIppLayoutPacked, kIppLayoutInterleaved}) {
        IPPImageFile file(10, 6, layout, kIppTypeKcmy, 4, channels, 3, extra, 0, 2, words);
        ASSERT_NE(file.Image(), nullptr);
        FillChannels(file.Image());
        const std::string path = OutPath(("mem" + std::to_string(layout) + ".ipp").c_str());
        ASSERT_EQ(file.SaveAs(path.c_str()), 1);

        const std::vector<BYTE> bytes = FileBytes(path);
        // Counts 4 separate channel rows per group: 6 * 4 * 4 = 96 bytes when packed, and 192 in
        // bit planes, where 2 bits make 2 planes.
        const size_t groupBytes = size_t{IPPGetGroupCount(file.Image())} * 4 *
                                  IPPGetRowBytes(file.Image(), 0) * IPPGetPlanes(file.Image(), 0);
        // Interleaved channels share one row: 10 pixels of 8 bits are 10 bytes, padded to 12.
        const size_t expectedGroups = layout == kIppLayoutInterleaved ? 6 * 12 : groupBytes;
        EXPECT_EQ(bytes.size(), 46u + 80 + 3 + 8 + expectedGroups);
        EXPECT_EQ(bytes[0], 0xCD);
        EXPECT_EQ(bytes[1], 0xAB);
        // The extra bytes follow the header and 4 channel records, at 46 + 80 = 126; after these 3
        // bytes comes the first word, its low byte 0x33 at 129.
        EXPECT_EQ(bytes[126], 9);
        EXPECT_EQ(bytes[129], 0x33);
        // The saved images of every layout are the seeds of the image-file fuzz target.
        qx::test::WriteFuzzSeed("ipp_file_fuzz", "kcmy-layout" + std::to_string(layout), bytes);

        IPPImageFile back(path.c_str(), 0);
        ASSERT_NE(back.Image(), nullptr);
        EXPECT_EQ(IPPGetWordCount(back.Image()), 2u);
        EXPECT_EQ(IPPGetWord(back.Image(), 1), 0x00445566u);
        ExpectChannels(back.Image());
    }
}

TEST(IppImage, GeometryFollowsLevelsResolutionsAndLayout)
{
    const IPPChannelRecord mixed[4] = {
        {2, 600, 600, 4, 100}, {2, 300, 300, 5, 100}, {2, 600, 600, 6, 100}, {2, 300, 300, 7, 100}};
    IPPImageFile kcmy(64, 8, kIppLayoutBitPlanes, kIppTypeKcmy, 4, mixed, 0, nullptr, 0, 0, nullptr);
    ASSERT_NE(kcmy.Image(), nullptr);
    EXPECT_EQ(IPPGetVerticalRatio(kcmy.Image()), 2u);
    EXPECT_EQ(IPPGetGroupCount(kcmy.Image()), 4u);
    EXPECT_EQ(IPPGetRowsPerGroup(kcmy.Image(), 0), 2u);
    EXPECT_EQ(IPPGetRowsPerGroup(kcmy.Image(), 1), 1u);

    const IPPChannelRecord twoBit = {4, 300, 300, 4, 100};
    // 10 pixels of 2 bits are 20 bits, or 3 bytes, padded to 4.
    IPPImageFile narrow(10, 1, kIppLayoutPacked, kIppTypeBlack, 1, &twoBit, 0, nullptr, 0, 0, nullptr);
    EXPECT_EQ(IPPGetRowBytes(narrow.Image(), 0), 4u);

    const IPPChannelRecord fiveBits[3] = {{2, 300, 300, 1, 100}, {4, 300, 300, 2, 100}, {4, 300, 300, 3, 100}};
    // 1 + 2 + 2 = 5 bits take an 8-bit unit, so 100 pixels fill 100 bytes with no padding.
    IPPImageFile packed(100, 1, kIppLayoutInterleaved, kIppTypeRgb, 3, fiveBits, 0, nullptr, 0, 0, nullptr);
    EXPECT_EQ(IPPGetRowBytes(packed.Image(), 0), 100u);

    const std::vector<IPPChannelRecord> nine(9, IPPChannelRecord{16, 300, 300, 0, 100});
    // Nine 4-bit fields need 36 bits, more than the largest unit of 32.
    EXPECT_EQ(IPPCreate(8, 1, kIppLayoutInterleaved, kIppTypeFree, 9, nine.data(), 0, nullptr, 0, 0, nullptr), nullptr);
    const IPPChannelRecord unequal[2] = {{2, 600, 600, 4, 100}, {2, 300, 300, 5, 100}};
    EXPECT_EQ(IPPCreate(8, 2, kIppLayoutInterleaved, kIppTypeFree, 2, unequal, 0, nullptr, 0, 0, nullptr), nullptr);
    EXPECT_EQ(IPPCreate(8, 2, 4, kIppTypeBlack, 1, nullptr, 0, nullptr, 0, 0, nullptr), nullptr);
}

TEST(IppImage, PageSizedImagePagesThroughAPrivateTemporaryFile)
{
    const IPPChannelRecord channels[3] = {{256, 600, 600, 1, 100}, {256, 600, 600, 2, 100}, {256, 600, 600, 3, 100}};
    // One cached group out of 8400 forces the temporary file.
    IPPImageFile file(40, 8400, kIppLayoutPacked, kIppTypeRgb, 3, channels, 0, nullptr, 1, 0, nullptr);
    ASSERT_NE(file.Image(), nullptr);
    // A copy, since Close destroys the image along with its name.
    const fs::path temp = file.Image()->tempName;
    ASSERT_TRUE(fs::exists(temp));
    // The file has its full size before any row is written: 8400 groups of 3 rows of 40 bytes
    // behind a 106-byte prefix.
    EXPECT_EQ(fs::file_size(temp), 46u + 60 + 8400u * 3 * 40);
    EXPECT_EQ(fs::status(temp).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    FillChannels(file.Image());
    const std::string path = OutPath("paged.ipp");
    ASSERT_EQ(file.SaveAs(path.c_str()), 1);
    // Reads the saved file once through a window of one group and once with all groups in memory.
    for (int32_t cache : {1, 0}) {
        IPPImageFile back(path.c_str(), cache);
        ASSERT_NE(back.Image(), nullptr);
        ExpectChannels(back.Image());
    }
    file.Close();
    EXPECT_FALSE(fs::exists(temp));
}

// A later save replaces the file whole, through a temporary of its own that does not stay;
// a file that merely has the temporary's old fixed name in the way does not stop it.
TEST(IppImage, SavingReplacesAnExistingFileWhole)
{
    IPPImageFile file(8, 1, kIppLayoutPacked, kIppTypeBlack, 1, nullptr, 0, nullptr, 0, 0, nullptr);
    const std::string path = OutPath("taken.ipp");
    WriteBytes(path, {1, 2, 3});
    WriteBytes(path + ".part", {4});
    ASSERT_EQ(file.SaveAs(path.c_str()), 1);
    IPPImageFile back(path.c_str(), 0);
    ASSERT_NE(back.Image(), nullptr);
    EXPECT_EQ(IPPGetWidth(back.Image()), 8u);
    EXPECT_EQ((fs::status(path).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(qx::MachineRoot()))
        if (entry.path().filename().string().starts_with("taken.ipp"))
            names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted; a leftover temporary with this
    // prefix would lengthen the list and fail the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"taken.ipp", "taken.ipp.part"}));
}

// A save that cannot be placed leaves the older file as it was and no temporary behind.
TEST(IppImage, AFailedSaveKeepsTheOlderFile)
{
    IPPImageFile file(8, 1, kIppLayoutPacked, kIppTypeBlack, 1, nullptr, 0, nullptr, 0, 0, nullptr);
    // A directory that is not empty cannot be replaced by a file, so this save cannot succeed.
    const fs::path directory = OutPath("occupied");
    fs::create_directories(directory / "inside");
    EXPECT_EQ(file.SaveAs(directory.c_str()), 0);
    EXPECT_TRUE(fs::exists(directory / "inside"));
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(qx::MachineRoot()))
        entries += entry.path().filename().string().starts_with("occupied") ? 1 : 0;
    // The directory itself is the one entry; a leftover named after the target would make it 2.
    EXPECT_EQ(entries, 1u);
}

TEST(IppImage, ByteOrderComesFromTheMagic)
{
    IPPImageFile file(8, 2, kIppLayoutPacked, kIppTypeBlack, 1, nullptr, 0, nullptr, 0, 0, nullptr);
    FillChannels(file.Image());
    const std::string little = OutPath("little.ipp");
    ASSERT_EQ(file.SaveAs(little.c_str()), 1);

    // The same image with every header and record word swapped.
    std::vector<BYTE> bytes = FileBytes(little);
    // CD AB becomes AB CD, the mark of swapped words.
    std::swap(bytes[0], bytes[1]);
    // The prefix is 46 + 20 = 66 bytes, with 16 words after the magic; the raster behind it is
    // plain bytes and stays as it is.
    for (size_t at = 2; at + 4 <= 66; at += 4)
        std::swap(bytes[at], bytes[at + 3]), std::swap(bytes[at + 1], bytes[at + 2]);
    const std::string big = OutPath("big.ipp");
    WriteBytes(big, bytes);
    EXPECT_EQ(IPPIsImageFile(big.c_str()), 1);
    IPPImageFile back(big.c_str(), 0);
    ASSERT_NE(back.Image(), nullptr);
    EXPECT_EQ(IPPGetWidth(back.Image()), 8u);
    ExpectChannels(back.Image());

    const std::string again = OutPath("again.ipp");
    // Saving keeps the byte order the file was opened with, so the copy has to match byte for
    // byte.
    ASSERT_EQ(back.SaveAs(again.c_str()), 1);
    EXPECT_EQ(FileBytes(again), bytes);

    const std::string other = OutPath("other.ipp");
    WriteBytes(other, {0xAB, 0xAB, 0, 0});
    EXPECT_EQ(IPPIsImageFile(other.c_str()), 0);
    EXPECT_EQ(IPPOpen(other.c_str(), 0), nullptr);
}

TEST(IppImage, TruncatedOrDamagedFilesAreRefused)
{
    const DWORD words[1] = {5};
    IPPImageFile file(16, 4, kIppLayoutPacked, kIppTypeRgb, 3, nullptr, 0, nullptr, 0, 1, words);
    const std::string path = OutPath("whole.ipp");
    ASSERT_EQ(file.SaveAs(path.c_str()), 1);
    const std::vector<BYTE> whole = FileBytes(path);
    const std::string cut = OutPath("cut.ipp");
    // The whole file is 46 + 60 + 4 + 48 = 158 bytes, and each shorter length from 0 to 157 must
    // be refused, even one that lacks just the last byte.
    for (size_t size = 0; size < whole.size(); ++size) {
        WriteBytes(cut, std::vector<BYTE>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(size)));
        EXPECT_EQ(IPPOpen(cut.c_str(), 0), nullptr) << size;
    }
    // Each offset is the low byte of a stored word: 14 channel count, 18 header size, 22 layout,
    // 26 data offset, 38 word count, 42 word list offset, 46 and 50 the first channel's levels and
    // x resolution.
    struct Damage {
        size_t offset;
        BYTE value;
    } const damages[] = {{14, 0}, {14, 200}, {18, 0xFF}, {22, 7}, {26, 0xF0}, {38, 0xFF}, {42, 0xF0}, {46, 0}, {50, 0}};
    for (const Damage& d : damages) {
        std::vector<BYTE> bytes = whole;
        // Two bytes are set because a value such as the resolution 300 spans two: clearing just
        // one would leave it nonzero.
        bytes[d.offset] = d.value;
        bytes[d.offset + 1] = d.value;
        WriteBytes(cut, bytes);
        EXPECT_EQ(IPPOpen(cut.c_str(), 0), nullptr) << d.offset;
    }
}

} // namespace
