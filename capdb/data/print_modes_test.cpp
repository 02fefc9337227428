// The print-mode table: the twenty kinds placed by media group, quality and selectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "capdb/data/capdata_test_support.h"

namespace qx::capdata::test {
namespace {

constexpr size_t kRowBytes = 130;
// Five media groups, three qualities, three first selectors and two second selectors.
constexpr size_t kRows = 90;

// Kind of every row: per group, quality 0..2, each "first selector 10..12 with second 20, then 21".
constexpr std::string_view kKindOfRow = "ABBABC" "DEEFGH" "IJJKKH"
                                        "LMMLMN" "DEEDEN" "OOOOOO"
                                        "PQQPQQ" "RSSRSS" "PQQPQQ"
                                        "DEEDET" "DEEDET" "DEEKTH"
                                        "DEEDET" "DEEDET" "OOOOOO";

// The first selector varies fastest and the media group slowest. RowIndex(2, 1, 10, 21) is 36 + 6
// + 3 + 0 = 45, an R in kKindOfRow. First must be 10 to 12 and second 20 or 21, since smaller
// values wrap around in the unsigned subtraction.
size_t RowIndex(size_t group, size_t quality, size_t first, size_t second)
{
    return 18 * group + 6 * quality + 3 * (second - 20) + (first - 10);
}

struct PrintModeRows {
    std::span<const uint8_t> bytes;

    // Subspan does not check its range, so the row must be below 90 and the table complete. This
    // is why tests assert the byte size before they walk the rows.
    std::span<const uint8_t> Row(size_t row) const { return bytes.subspan(row * kRowBytes, kRowBytes); }
    uint64_t Field(size_t row, size_t offset, size_t width) const { return ReadLE(Row(row), offset, width); }
    // Both fields are needed: kind D has no black-primary flag but band format 64, while kind T
    // has the flag and band format 0. Only the undefined kind O has zero in both.
    bool Defined(size_t row) const { return Field(row, 8, 2) != 0 || Field(row, 14, 2) != 0; }
};

PrintModeRows RowsOf(const Model& model)
{
    return {Table(model, kCapSubPrintModes)};
}

TEST(PrintModes, BothModelsHoldTheSameNinetyRowsWithMagics)
{
    const PrintModeRows qx7 = RowsOf(kQx7);
    ASSERT_EQ(qx7.bytes.size(), kRows * kRowBytes);
    // Since the two tables are equal byte for byte, the tests below read only the QX7 rows.
    EXPECT_TRUE(std::ranges::equal(qx7.bytes, RowsOf(kQx5).bytes));
    for (size_t row = 0; row < kRows; ++row) {
        EXPECT_EQ(qx7.Field(row, 0, 4), 0x87654321u) << row;
        EXPECT_EQ(qx7.Field(row, 126, 4), 0x12345678u) << row;
    }
}

TEST(PrintModes, RowsOfOneKindAreIdenticalAndKindsDiffer)
{
    const PrintModeRows rows = RowsOf(kQx7);
    ASSERT_EQ(rows.bytes.size(), kRows * kRowBytes);
    for (size_t a = 0; a < kRows; ++a) {
        for (size_t b = a + 1; b < kRows; ++b) {
            // All pairs are compared, and in both directions: equal letters demand equal bytes,
            // and different letters demand at least one different byte.
            EXPECT_EQ(std::ranges::equal(rows.Row(a), rows.Row(b)), kKindOfRow[a] == kKindOfRow[b])
                << "rows " << a << " (" << kKindOfRow[a] << ") and " << b << " (" << kKindOfRow[b] << ")";
        }
    }
}

TEST(PrintModes, OnlyQuality2OfMediaGroups1And4IsUndefined)
{
    const PrintModeRows rows = RowsOf(kQx7);
    ASSERT_EQ(rows.bytes.size(), kRows * kRowBytes);
    for (size_t row = 0; row < kRows; ++row) {
        // Quality 2 starts 12 rows into a group of 18, which gives 18 + 12 = 30 for group 1 and 72
        // + 12 = 84 for group 4.
        const bool undefined = (row >= 30 && row < 36) || (row >= 84 && row < 90);
        EXPECT_EQ(rows.Defined(row), !undefined) << row;
        if (undefined) {
            // The 122 bytes between the two magics, offsets 4 to 125. An undefined row still
            // carries both magics, so they cannot serve to tell whether a mode exists.
            const auto body = rows.Row(row).subspan(4, 122);
            EXPECT_TRUE(std::ranges::all_of(body, [](uint8_t byte) { return byte == 0; })) << row;
        } else {
            EXPECT_EQ(rows.Field(row, 26, 2), 1u) << "word D of row " << row;
        }
    }
}

TEST(PrintModes, PlaneSlotsMatchThePlaneCount)
{
    const PrintModeRows rows = RowsOf(kQx7);
    for (size_t row = 0; row < kRows; ++row) {
        if (!rows.Defined(row)) {
            continue;
        }
        // The plane count is followed by six slots of 10 bytes from offset 44, each a 4-byte code,
        // an x and y resolution and a 2-byte format.
        const uint64_t count = rows.Field(row, 42, 2);
        ASSERT_TRUE(count == 1 || count == 4) << row;
        for (size_t slot = 0; slot < 6; ++slot) {
            const uint64_t code = rows.Field(row, 44 + 10 * slot, 4);
            // Used slots hold the codes 0, 2, 4 and 6 in order, and unused ones hold 8. A
            // one-plane row therefore reads 0, 8, 8, 8, 8, 8.
            EXPECT_EQ(code, slot < count ? 2 * slot : 8u) << "row " << row << " slot " << slot;
        }
    }
}

// An x and y resolution pair as one 32-bit read.
constexpr uint64_t Res(uint64_t dpi) { return dpi << 16 | dpi; }

TEST(PrintModes, TellingRows)
{
    const PrintModeRows rows = RowsOf(kQx7);
    struct Case {
        const char* kind;
        size_t row;
        uint64_t black;
        uint64_t blackPrimary;
        uint64_t colour;
        uint64_t bandFormat;
        uint64_t wordC;
        uint64_t planeCount;
        uint64_t plane0Resolution;
        uint64_t plane0Format;
        uint64_t flags;
    };
    // RowIndex picks one place where each kind is stored, for instance row 10 for G and row 59 for
    // T, so the values also confirm the row order.
    const Case cases[] = {
        {"A: media 0x0C00, quality 0", RowIndex(0, 0, 10, 20), 600, 1, 300, 64, 50, 4, 600, 1, 0},
        {"C: black only", RowIndex(0, 0, 12, 21), 600, 1, 0, 0, 10, 1, 600, 1, 0},
        {"G", RowIndex(0, 1, 11, 21), 300, 0, 300, 2, 30, 1, 300, 32, 0},
        {"N", RowIndex(1, 0, 12, 21), 600, 1, 0, 0, 30, 1, 600, 1, 0},
        {"P", RowIndex(2, 0, 10, 20), 600, 0, 600, 64, 50, 4, 600, 1, 0x20000},
        {"R: 600 dpi black plane", RowIndex(2, 1, 10, 21), 300, 0, 300, 64, 50, 4, 600, 1, 0x20000},
        {"T", RowIndex(3, 0, 12, 21), 300, 1, 300, 0, 30, 1, 300, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // One 4-byte read checks x and y together, with 300 dpi expected as 0x012C012C. A mode
        // without colour has 0 in both halves of its colour pair.
        EXPECT_EQ(rows.Field(c.row, 4, 4), Res(c.black));
        EXPECT_EQ(rows.Field(c.row, 8, 2), c.blackPrimary);
        EXPECT_EQ(rows.Field(c.row, 10, 4), Res(c.colour));
        EXPECT_EQ(rows.Field(c.row, 14, 2), c.bandFormat);
        EXPECT_EQ(rows.Field(c.row, 16, 2), c.wordC);
        EXPECT_EQ(rows.Field(c.row, 18, 8), 0u); // black-filter mode, quality-escape selector
        EXPECT_EQ(rows.Field(c.row, 42, 2), c.planeCount);
        EXPECT_EQ(rows.Field(c.row, 48, 4), Res(c.plane0Resolution));
        EXPECT_EQ(rows.Field(c.row, 52, 2), c.plane0Format);
        EXPECT_EQ(rows.Field(c.row, 106, 4), c.flags);
    }
    // The colour planes of kind A: 300 dpi, format 32.
    for (size_t slot = 1; slot < 4; ++slot) {
        // Row 0 is kind A. Slot 1 starts at 54, so its resolution is read at 58 and its format at
        // 62.
        EXPECT_EQ(rows.Field(0, 44 + 10 * slot + 4, 4), Res(300)) << slot;
        EXPECT_EQ(rows.Field(0, 44 + 10 * slot + 8, 2), 32u) << slot;
    }
}

} // namespace
} // namespace qx::capdata::test
