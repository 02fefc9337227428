// What the media rows and their quality words answer.
#include <gtest/gtest.h>

#include <array>

#include "capdb/capdb_test_support.h"

namespace qx::capdb::test {
namespace {

// Checks the answers the capability object gives about media: row index, default quality, reported
// resolution, scan and banding modes, and which media share a resolution. The TEST_F cases use the
// fixture's object, built anew for each test. The finest-resolution test does without the fixture
// because it edits a table row first and opens its own object afterwards. Quality numbers run from
// 0 to 2, and 3 serves as the first one out of range.
class MediaQueriesTest : public testing::Test {
protected:
    Capabilities qx7_{kQx7Model};
};

TEST_F(MediaQueriesTest, RowIndexOfAMedia)
{
    EXPECT_EQ(qx7_->GetMediaIndex(0x0C00), 0);
    EXPECT_EQ(qx7_->GetMediaIndex(0x1111), 5);
    EXPECT_EQ(qx7_->GetMediaIndex(0x000C), 6);
    EXPECT_EQ(qx7_->GetMediaIndex(0x7777), 0); // unknown: the first row
}

TEST_F(MediaQueriesTest, QualityWordsPerMedia)
{
    struct Case {
        WORD media;
        WORD defaultQuality;
        WORD cooldot;
        std::array<DWORD, 3> reported;
        std::array<DWORD, 3> scanMode;
        std::array<DWORD, 3> banding;
    };
    // Each array is indexed by quality. A media that lacks quality 2 reports 256 there with
    // banding 0, as 0x0001 does, while 0x0C00 reports 17 for all three.
    const Case cases[] = {
        {0x0C00, 1, 0, {17, 17, 17}, {0x800800, 0x804000, 0x804000}, {0x400, 0x400, 0x400}},
        {0x0001, 0, 10, {17, 17, 256}, {0x804000, 0x800800, 0x800}, {0x400, 0x400, 0}},
        {0xD00B, 0, 11, {17, 17, 256}, {0x800800, 0x800800, 0x800}, {0x400, 0x400, 0}},
        {0x1111, 1, 9, {17, 17, 17}, {0x804000, 0x804000, 0x804000}, {0x400, 0x400, 0x400}},
        {0x000C, 1, 15, {17, 17, 256}, {0x804000, 0x800800, 0x800}, {0x400, 0x400, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.media);
        EXPECT_EQ(qx7_->GetDefaultPQ(c.media), c.defaultQuality);
        EXPECT_EQ(qx7_->GetMediaCooldotID(c.media), c.cooldot);
        DWORD reported[3] = {};
        ASSERT_EQ(qx7_->GetReportedRes(c.media, reported), 0);
        for (WORD quality = 0; quality < 3; ++quality) {
            EXPECT_EQ(reported[quality], c.reported[quality]);
            EXPECT_EQ(qx7_->GetPageScanMode(c.media, quality), c.scanMode[quality]);
            EXPECT_EQ(qx7_->GetBandingMode(c.media, quality), c.banding[quality]);
        }
    }
}

TEST_F(MediaQueriesTest, QualityOutOfRangeGetsTheFallbacks)
{
    EXPECT_EQ(qx7_->GetPageScanMode(0x0C00, 3), 2048u);
    // A quality out of range gets 1024 (0x400), not the 0 that a quality merely not offered gets
    // in the table above.
    EXPECT_EQ(qx7_->GetBandingMode(0x0C00, 3), 1024u);
    EXPECT_EQ(qx7_->GetReportedRes(0x0C00, nullptr), kMissing);
}

TEST_F(MediaQueriesTest, AQualityNotOfferedBecomesTheDefaultOne)
{
    // Media 0x0001 lacks quality 2, so the call writes back its default, 0; media 0x0C00 has it
    // and leaves the value alone.
    WORD quality = 2;
    EXPECT_EQ(qx7_->IsValidMediaType(0x0001, &quality), 1);
    EXPECT_EQ(quality, 0);
    quality = 2;
    EXPECT_EQ(qx7_->IsValidMediaType(0x0C00, &quality), 1);
    EXPECT_EQ(quality, 2);
    quality = 3;
    EXPECT_EQ(qx7_->IsValidMediaType(0x0C00, &quality), 0);
    EXPECT_EQ(qx7_->IsValidMediaType(0x0C00, nullptr), 0);
}

TEST_F(MediaQueriesTest, PossibleMediaAtTheResolutionOfAQuality)
{
    struct Case {
        WORD media;
        WORD quality;
        // Bit q of a row is set when that media reports, at quality q, the resolution asked about.
        // Media 0x0C00 at quality 0 reports 17; row 1 reports 17, 17, 256, so it gets bits 0 and
        // 1, which is 0x03.
        std::array<BYTE, 7> bits;
    };
    const Case cases[] = {
        {0x0C00, 0, {0x07, 0x03, 0x03, 0x03, 0x07, 0x07, 0x03}},
        {0xD00B, 2, {0x00, 0x04, 0x04, 0x04, 0x00, 0x00, 0x04}}, // not offered: 256
    };
    constexpr WORD kMediaIds[] = {0x0C00, 0x0001, 0x040D, 0xD00B, 0x1104, 0x1111, 0x000C};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.media << " q" << c.quality);
        PaperTypeandPQ possible[7] = {};
        SHORT count = 0;
        ASSERT_EQ(qx7_->GetPossiblePaperTypeandPQ(c.media, c.quality, possible, &count), 0);
        ASSERT_EQ(count, 7);
        for (size_t row = 0; row < 7; ++row) {
            // Media ids are compared as signed 16-bit values, so 0xD00B is expected as -12277.
            EXPECT_EQ(+possible[row].sMediaId, static_cast<SHORT>(kMediaIds[row]));
            EXPECT_EQ(+possible[row].bQualityBits, c.bits[row]) << "row " << row;
        }
    }
    PaperTypeandPQ untouched[7] = {};
    SHORT count = -1;
    EXPECT_EQ(qx7_->GetPossiblePaperTypeandPQ(0x0C00, 3, untouched, &count), kMissing);
    EXPECT_EQ(count, -1);
}

TEST(MediaFinestResolutionTest, Quality2At1200DpiIsMarkedApart)
{
    ReplacedTables tables;
    tables.EditRow<MEDIAENTRY>(kQx7Base + kCapSubMedia, 0, [](MEDIAENTRY& media) {
        media.dwQuality[0] = 51;
        media.dwQuality[2] = 51;
    });
    // The object is created after the edit so that it works on the changed row.
    Capabilities qx7(kQx7Model);
    PaperTypeandPQ possible[7] = {};
    SHORT count = 0;
    ASSERT_EQ(qx7->GetPossiblePaperTypeandPQ(0x0C00, 0, possible, &count), 0);
    // Quality 0 sets 0x01 as usual, but quality 2 shows up as 0x10 instead of 0x04, which makes
    // 0x11.
    EXPECT_EQ(+possible[0].bQualityBits, 0x11);
}

TEST_F(MediaQueriesTest, MediaTableIsCopiedOnlyWithTheRightCount)
{
    WORD count = 0;
    ASSERT_EQ(qx7_->GetMediaEntries(&count), 0);
    EXPECT_EQ(count, 7);
    // One element more than the seven rows, so that the zero id at index 7 shows the copy stopped
    // in time.
    MEDIATABLE table[8] = {};
    EXPECT_EQ(qx7_->FillMediaTable(6, table), kMissing);
    EXPECT_EQ(qx7_->FillMediaTable(0, table), kMissing);
    ASSERT_EQ(qx7_->FillMediaTable(7, table), 0);
    EXPECT_EQ(+table[3].wMediaId, 0xD00B);
    EXPECT_EQ(+table[3].wStringId, 299);
    EXPECT_EQ(+table[3].wMediaGroup, 2);
    EXPECT_EQ(+table[6].dwQuality[1], 0x00800E11u);
    EXPECT_EQ(+table[7].wMediaId, 0);
}

} // namespace
} // namespace qx::capdb::test
