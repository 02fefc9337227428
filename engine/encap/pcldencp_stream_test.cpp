#include <gtest/gtest.h>

#include "engine/encap/encap_test_fixture.h"

namespace {

using namespace qx::encap::test;

std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (const int v : values) {
        out.push_back(static_cast<char>(v));
    }
    return out;
}

// `count` bytes counting up from `first`.
std::string Counting(int first, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        out.push_back(static_cast<char>(first + i));
    }
    return out;
}

std::string Times(int count, const std::string& part)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += part;
    }
    return out;
}

std::vector<BYTE> RowOf(const std::string& start)
{
    std::vector<BYTE> row(kRowBytes300);
    std::copy(start.begin(), start.end(), row.begin());
    return row;
}

// The start of a row padded with zeros to the row's full width.
std::string Whole(const std::string& start)
{
    return start + std::string(kRowBytes300 - start.size(), '\0');
}

class CompressedStream : public EncapsulatorJob {
protected:
    void SetUp() override
    {
        EncapsulatorJob::SetUp();
        AddDeviceFlags(0);
    }

    // One page of one plane: the rows given (empty: a blank row).
    std::string PrintRows(const std::vector<std::vector<BYTE>>& rows)
    {
        PUBLICPAGEDATA page = A4Page(1, 1);
        EXPECT_EQ(encap_->StartJob(&dc_), 0);
        EXPECT_EQ(encap_->StartPageLog(&dc_, &page), 0);
        EXPECT_EQ(encap_->StartPage(&dc_, &page, 0, 0, 300), 0);
        RASTERMODE mode{1, {{300, 300, 1}}};
        flagged_->Mark(&dc_, "[[raster]]");
        EXPECT_EQ(encap_->BeginRaster(&dc_, &page, &mode, 0), 0);
        for (auto row : rows) {
            const bool blank = row.empty();
            SHORT last = blank ? -1 : 0;
            EXPECT_EQ(encap_->StartRowBlock(&dc_, 1, 1, &last, 0), 0);
            row.resize(kRowBytes300);
            if (last == 0) {
                EXPECT_EQ(encap_->SendPlaneRow(&dc_, row.data(), static_cast<int>(row.size()), blank ? 0 : 1, 0), 0);
            }
        }
        EXPECT_EQ(encap_->EndPage(&dc_), 0);
        EXPECT_EQ(encap_->EndJob(&dc_, 0), 0);
        return FinishJob();
    }

    static std::string Raster(const std::string& job)
    {
        const size_t at = job.find("[[raster]]");
        return at == std::string::npos ? std::string{} : job.substr(at + 10);
    }
};

// Rows that make every encoder change its kind of command: a run of 130 equal bytes, nine
// bytes that differ from that row, three blank rows, eight different bytes after 15 unchanged
// ones, and that row again.
TEST_P(CompressedStream, EachMethodEncodesTheSameRowsAndTheyDecodeBack)
{
    const std::string runRow = std::string(130, '\x77');
    const std::string nineChanged = Counting(1, 9) + std::string(121, '\x77');
    const std::string offset15 = std::string(15, '\0') + Counting(0x10, 8);
    const std::vector<std::vector<BYTE>> rows{RowOf(runRow), RowOf(nineChanged), {}, {}, {}, RowOf(offset15),
                                              RowOf(offset15)};
    const std::string rasterStart = "\033*g8W\x02\x01\x01\x2C\x01\x2C\x00\x02"s + "\033*r1A";
    const std::string rasterEnd = "0Y\033*rC\x0C";
    struct Case {
        DWORD caps;
        std::string stream;
    };
    const Case cases[] = {
        // Method 9: a repeat of 130 (count 31 + 97); a literal of 9 (count 7 + 1); the first
        // blank row as one repeat of 488 zeros (31 + 255 + 200); a move over the other two; a
        // literal of 8 at offset 15 (both fields full, extensions 0); the same row is empty.
        {0x10, "\033*b9M\033*b"s + "3w" + Bytes({0x9F, 0x61, 0x77}) + "11w" + Bytes({0x07, 0x01}) + Counting(1, 9) +
                    "4w" + Bytes({0x9F, 0xFF, 0xC8, 0x00}) + "2y" + "11w" + Bytes({0x7F, 0x00, 0x00}) + Counting(0x10, 8) +
                    "0w"},
        // Method 3: replacements of 8 bytes at most; nine changed bytes are 8 and 1; the first
        // blank row clears 130 bytes; offset 15 fits the command byte.
        {0x08, "\033*b3M\033*b"s + "147w" + Times(16, "\xE0" + std::string(8, '\x77')) + Bytes({0x20, 0x77, 0x77}) +
                    "11w" + Bytes({0xE0}) + Counting(1, 8) + Bytes({0x00, 0x09}) + "147w" +
                    Times(16, "\xE0" + std::string(8, '\0')) + Bytes({0x20, 0x00, 0x00}) + "2y" + "9w" +
                    Bytes({0xEF}) + Counting(0x10, 8) + "0w"},
        // Method 2: 130 equal bytes are repeats of 128 and 2; nine single bytes one literal,
        // the run after them one repeat; trailing zeros are not coded; blank rows are one move.
        {0x04, "\033*b2M\033*b"s + "4w" + Bytes({0x81, 0x77, 0xFF, 0x77}) + "12w" + Bytes({0x08}) + Counting(1, 9) +
                    Bytes({0x88, 0x77}) + "3y" + Times(2, "11w" + Bytes({0xF2, 0x00, 0x07}) + Counting(0x10, 8))},
        // Unencoded: every row whole.
        {0x01, "\033*b0M\033*b"s + "488w" + Whole(runRow) + "488w" + Whole(nineChanged) + "3y" +
                    Times(2, "488w" + Whole(offset15))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caps);
        flagged_->SetCompressionCaps(c.caps);
        const std::string job = PrintRows(rows);
        EXPECT_EQ(Raster(job), rasterStart + c.stream + rasterEnd + JobTrailer());
        std::string unmarked = job;
        unmarked.erase(job.find("[[raster]]"), 10);
        const auto decoded = Decode(unmarked, kRowBytes300);
        ASSERT_EQ(decoded.pages.size(), 1u);
        ASSERT_EQ(decoded.pages[0].rowCount, rows.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::vector<uint8_t> expected = rows[r].empty() ? std::vector<uint8_t>(kRowBytes300) : rows[r];
            EXPECT_EQ(decoded.pages[0].planes[0].rows[r], expected) << "row " << r;
        }
        NextJob();
    }
}

std::string BigEndian(WORD value)
{
    return Bytes({value >> 8, value & 0xFF});
}

// One Configure Raster Data component: x and y big-endian, 00, the level code.
std::string Component(WORD x, WORD y, BYTE level)
{
    return BigEndian(x) + BigEndian(y) + Bytes({0x00, level});
}

// The plain-paper print modes of the three qualities: best has black at 600 dpi and two-bit
// colour at 300; normal four two-bit planes at 300; draft four one-bit planes at 300.
struct QualityModes {
    WORD quality;
    RASTERMODE mode;
    std::string crd;
    WORD blackResolution;
};

const QualityModes kQualityModes[] = {
    {0, {4, {{600, 600, 1}, {300, 300, 32}, {300, 300, 32}, {300, 300, 32}}},
     "\033*g26W\x02\x04"s + Component(600, 600, 2) + Times(3, Component(300, 300, 4)), 600},
    {1, {4, {{300, 300, 32}, {300, 300, 32}, {300, 300, 32}, {300, 300, 32}}},
     "\033*g26W\x02\x04"s + Times(4, Component(300, 300, 4)), 300},
    {2, {4, {{300, 300, 1}, {300, 300, 1}, {300, 300, 1}, {300, 300, 1}}},
     "\033*g26W\x02\x04"s + Times(4, Component(300, 300, 2)), 300},
};

TEST_P(CompressedStream, EachQualityConfiguresItsRasterAtItsResolutions)
{
    for (const QualityModes& q : kQualityModes) {
        SCOPED_TRACE(q.quality);
        PUBLICPAGEDATA page = A4Page(q.quality, 4);
        ASSERT_EQ(encap_->StartJob(&dc_), 0);
        ASSERT_EQ(encap_->StartPageLog(&dc_, &page), 0);
        ASSERT_EQ(encap_->StartPage(&dc_, &page, 0, 0, 300), 0);
        RASTERMODE mode = q.mode;
        flagged_->Mark(&dc_, "[[raster]]");
        ASSERT_EQ(encap_->BeginRaster(&dc_, &page, &mode, 0), 0);
        const WORD b = q.blackResolution;
        flagged_->Mark(&dc_, "[[configure]]");
        for (const auto& [black, colour] : {std::pair{1, 1}, {1, 0}, {1, 0}, {0, 1}, {0, 0}}) {
            ASSERT_EQ(encap_->ConfigureRasterData(&dc_, black, colour, b, b, 300, 300), 0);
        }
        flagged_->Mark(&dc_, "[[/configure]]");
        ASSERT_EQ(encap_->EndPage(&dc_), 0);
        ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
        const std::string job = FinishJob();

        EXPECT_EQ(Between(job, "[[raster]]", "[[configure]]"), q.crd + "\033*r1A\033*b9M");
        const std::string blackPart = BigEndian(b) + BigEndian(b) + Bytes({0x09, 0x00, 0x01, 0x01});
        const std::string colourPart = BigEndian(300) + BigEndian(300) + Bytes({0x0A, 0x01, 0x20, 0x01});
        const std::string both = "\033*g20W\x06\x1F\x00\x02"s + blackPart + colourPart;
        const std::string restart = "\033*r1A\033*b";
        const std::string next = "0Y\033*rC";
        // Black and colour; black alone; the same again (nothing); colour alone; neither is
        // configured as both.
        const std::string expected = both + restart + next + "\033*g12W\x06\x1F\x00\x01"s + blackPart + restart +
                                     next + "\033*g12W\x06\x07\x00\x01"s + colourPart + restart + next + both +
                                     restart;
        EXPECT_EQ(Between(job, "[[configure]]", "[[/configure]]"), expected);
        NextJob();
    }
}

INSTANTIATE_TEST_SUITE_P(Models, CompressedStream, ::testing::Values(kQx7Model, kQx5Model));

} // namespace
