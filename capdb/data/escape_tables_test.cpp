// Escape table and blob of both models: running offsets, sizes and the snippets themselves.
#include <gtest/gtest.h>

#include <string_view>

#include "capdb/data/capdata_test_support.h"

namespace qx::capdata::test {
namespace {

using namespace std::string_view_literals;

// Each table row is 4 bytes, a 16-bit offset into the blob followed by a 16-bit length. Both spans
// only view the stored resources, so a copy of this struct is cheap.
struct Escapes {
    std::span<const uint8_t> table;
    std::span<const uint8_t> blob;

    uint64_t Offset(size_t row) const { return ReadLE(table, row * 4, 2); }
    uint64_t Length(size_t row) const { return ReadLE(table, row * 4 + 2, 2); }
    std::string_view Snippet(size_t row) const
    {
        // The span's subspan does no range check of its own, so row, offset and length must lie
        // within the table and the blob. The first test below checks exactly that for all 112
        // rows.
        const auto bytes = blob.subspan(Offset(row), Length(row));
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }
};

Escapes EscapesOf(const Model& model)
{
    return {Table(model, kCapSubEscapeTable), Table(model, kCapSubEscapeBlob)};
}

TEST(EscapeTables, OffsetsAreRunningSumsCoveringTheWholeBlob)
{
    for (const Model& model : kModels) {
        const Escapes escapes = EscapesOf(model);
        ASSERT_EQ(escapes.table.size(), 112u * 4) << model.name;
        // Each row must start where the lengths of the rows before it end. Together with the final
        // comparison to the blob size this rules out gaps, overlaps and unused bytes at the end.
        uint64_t expectedOffset = 0;
        for (size_t row = 0; row < 112; ++row) {
            EXPECT_EQ(escapes.Offset(row), expectedOffset) << model.name << " row " << row;
            expectedOffset += escapes.Length(row);
        }
        EXPECT_EQ(expectedOffset, escapes.blob.size()) << model.name;
    }
    EXPECT_EQ(EscapesOf(kQx7).blob.size(), 509u);
    EXPECT_EQ(EscapesOf(kQx5).blob.size(), 428u);
}

TEST(EscapeTables, EmptyRowsShareTheOffsetOfTheNextFilledRow)
{
    const Escapes qx7 = EscapesOf(kQx7);
    EXPECT_EQ(qx7.Length(16), 0u);
    EXPECT_EQ(qx7.Offset(16), qx7.Offset(15) + qx7.Length(15));
    // Row 16 adds no bytes, so row 17 starts at the same offset. Only the length tells an empty
    // row from a filled one.
    EXPECT_EQ(qx7.Offset(16), qx7.Offset(17));
}

struct SnippetCase {
    size_t row;
    std::string_view bytes;
};

// The sv suffix is needed because several snippets contain zero bytes. It takes the length from
// the literal, so row 2 keeps all ten bytes, where a view built from a plain pointer would stop at
// the first zero.
constexpr SnippetCase kSharedSnippets[] = {
    {0, "@PJL ENTER LANGUAGE=PCL3GUI\n"sv},
    {1, "\033%-12345X"sv},
    {2, "\033*o5W\x04\x09\x00\x00\x00"sv},
    {5, ""sv},
    {6, "\x0C"sv},
    {15, "\033&l-81a0L"sv},
    {25, "\033&l110a0L\033*p108X"sv},
    {33, "\033&l-1H"sv},
    {53, "\033&l2M\x00"sv},
    {54, ""sv},
    {77, "\033*r1A"sv},
    {78, "\033*rC"sv},
    {91, "\033*o8W\x0B\x84\x00\x00\x01\x00\x00\x00"sv},
    {94, "\033*o5W\x0A\x01\x00\x00\x00"sv},
    {103, ""sv},
    {111, ""sv},
};

TEST(EscapeTables, SnippetsBothModelsSend)
{
    for (const Model& model : kModels) {
        const Escapes escapes = EscapesOf(model);
        for (const SnippetCase& snippet : kSharedSnippets) {
            EXPECT_EQ(escapes.Snippet(snippet.row), snippet.bytes) << model.name << " row " << snippet.row;
        }
    }
    // The lengths count each escape sequence as the single byte it stands for: row 25 is 9 bytes
    // up to the first L and 7 more for the second command.
    EXPECT_EQ(EscapesOf(kQx7).Length(0), 28u);
    EXPECT_EQ(EscapesOf(kQx7).Length(25), 16u);
}

TEST(EscapeTables, ConfigurationRows96To106AreQx7Only)
{
    const Escapes qx7 = EscapesOf(kQx7);
    EXPECT_EQ(qx7.Snippet(96), "\033*o5W\x0A\x0A\x00\x00\x01"sv);
    EXPECT_EQ(qx7.Snippet(101), "\033*o5W\x0A\x0C\x00\x00\x01"sv);
    EXPECT_EQ(qx7.Snippet(105), "\033*o5W\x08\x02\x00\x00\x00"sv);
    EXPECT_EQ(qx7.Snippet(106), "\033*o13W\x0B\x80\x00\x00\x00"sv);
    for (const size_t row : {102, 103, 104}) {
        EXPECT_EQ(qx7.Length(row), 0u) << row;
    }
    // Empty rows keep their place in the QX5 table, so a row number means the same in both models.
    const Escapes qx5 = EscapesOf(kQx5);
    for (size_t row = 96; row <= 106; ++row) {
        EXPECT_EQ(qx5.Length(row), 0u) << row;
    }
}

// The PCL snippets run their parameters together; only the two PJL lines (rows 0 and 4) hold spaces.
TEST(EscapeTables, OnlyThePjlLinesHoldSpaces)
{
    for (const Model& model : kModels) {
        const Escapes escapes = EscapesOf(model);
        EXPECT_EQ(escapes.Snippet(4), "@PJL EOJ\n"sv) << model.name;
        for (size_t row = 0; row < 112; ++row) {
            const bool pjl = row == 0 || row == 4;
            // The comparison works both ways: a space slipping into a PCL row fails, and so does a
            // PJL line that lost its spaces. The search runs over the full length and does not
            // stop at zero bytes.
            EXPECT_EQ(escapes.Snippet(row).find(' ') != std::string_view::npos, pjl) << model.name << " row " << row;
        }
    }
}

} // namespace
} // namespace qx::capdata::test
