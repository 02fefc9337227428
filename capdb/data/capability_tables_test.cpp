// The generated capability resources of both models: directory, header, sizes and values.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "capdb/data/capdata_test_support.h"

namespace qx::capdata::test {
namespace {

// Sub id 9 is left out because base id + 9 is the picture, a bitmap that the first test looks up
// on its own. Sub id 1 is the header, and the other eleven each have a row in kHeaderPairs.
constexpr WORD kTableSubIds[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13};

TEST(CapabilityResources, EveryModelHasEachTableOnceInUSEnglish)
{
    // The set alone would hide a repeated id, so the loop also checks the result of insert, whose
    // second member is false when the id was already present.
    std::set<WORD> capabilityIds;
    for (const QxResourceEntry& entry : std::span(kCapabilityResources.entries, kCapabilityResources.entryCount)) {
        EXPECT_EQ(entry.language, 1033);
        ASSERT_EQ(entry.type.name, nullptr);
        if (entry.type.id == kCapResourceType) {
            EXPECT_TRUE(capabilityIds.insert(entry.id.id).second) << "duplicate id " << entry.id.id;
        }
    }
    std::set<WORD> expected;
    for (const Model& model : kModels) {
        for (const WORD sub : kTableSubIds) {
            expected.insert(static_cast<WORD>(model.baseId + sub));
        }
        // The picture is stored under another resource type, so the loop above never collects it.
        // Its ids are 10309 and 10809.
        const QxResourceEntry* picture = FindResource(kBitmapType, static_cast<WORD>(model.baseId + 9));
        EXPECT_NE(picture, nullptr) << model.name;
    }
    // Comparing whole sets fails on a missing table as well as on an extra one. The expected ids
    // are 10301 to 10313 without 10309, and 10801 to 10813 without 10809.
    EXPECT_EQ(capabilityIds, expected);
}

TEST(CapabilityResources, ModelNamesAreTheOnlyStrings)
{
    const auto strings = std::span(kCapabilityResources.strings, kCapabilityResources.stringCount);
    // This has to stop the test on a wrong count, because the lines below index both strings
    // without a check.
    ASSERT_EQ(strings.size(), 2u);
    EXPECT_EQ(strings[0].id, 10300);
    EXPECT_EQ(std::u16string(strings[0].text), u"KV QX7 Series Printer");
    EXPECT_EQ(strings[1].id, 10800);
    EXPECT_EQ(std::u16string(strings[1].text), u"KV QX5 Printer");
}

// One entry of the header: a 16-bit row count at headerOffset, followed by a 16-bit byte size two
// bytes later. Eleven such pairs at offsets 4 to 44 fill the 48-byte header behind its first two
// words.
struct HeaderPair {
    const char* table;
    WORD subId;
    size_t headerOffset;
    size_t rowBytes; // 0: one blob
    WORD qx7Count;
    WORD qx7Bytes;
    WORD qx5Count;
    WORD qx5Bytes;
};

// The rows follow the header offsets, not the sub ids, so papers (5) stand before media (4). Only
// the paper table and the escape blob differ between the models: 17 papers of 36 bytes make 612
// for QX7, and 20 make 720 for QX5.
constexpr HeaderPair kHeaderPairs[] = {
    {"device record", 2, 4, 1054, 1, 1054, 1, 1054},
    {"print modes", 3, 8, 130, 90, 11700, 90, 11700},
    {"paper table", 5, 12, 36, 17, 612, 20, 720},
    {"media table", 4, 16, 20, 7, 140, 7, 140},
    {"escape table", 7, 20, 4, 112, 448, 112, 448},
    {"escape blob", 8, 24, 0, 1, 509, 1, 428},
    {"UI settings", 6, 28, 60, 1, 60, 1, 60},
    {"hidden menu", 10, 32, 84, 9, 756, 9, 756},
    {"tray paper sizes", 11, 36, 3, 1, 3, 1, 3},
    {"tray paper types", 12, 40, 3, 1, 3, 1, 3},
    {"binary resources", 13, 44, 6, 1, 6, 1, 6},
};

TEST(CapabilityHeader, AnnouncesTheSizeOfEveryStoredTable)
{
    for (const Model& model : kModels) {
        const auto header = Table(model, kCapSubHeader);
        // ReadLE throws past the end, so a header of the wrong size ends the test here with the
        // model's name instead of an exception.
        ASSERT_EQ(header.size(), 48u) << model.name;
        EXPECT_EQ(ReadLE(header, 0, 2), 15u) << model.name;
        // The second word is the header's own size in bytes and must agree with the size asserted
        // above.
        EXPECT_EQ(ReadLE(header, 2, 2), 48u) << model.name;
        for (const HeaderPair& pair : kHeaderPairs) {
            SCOPED_TRACE(std::string(model.name) + " " + pair.table);
            const bool qx7 = model.baseId == kQx7.baseId;
            const uint64_t count = ReadLE(header, pair.headerOffset, 2);
            const uint64_t bytes = ReadLE(header, pair.headerOffset + 2, 2);
            EXPECT_EQ(count, qx7 ? pair.qx7Count : pair.qx5Count);
            EXPECT_EQ(bytes, qx7 ? pair.qx7Bytes : pair.qx5Bytes);
            // This ties the announced size to the stored resource. A missing table comes back as
            // an empty span, so it fails here as size 0.
            EXPECT_EQ(Table(model, pair.subId).size(), bytes);
            // Count times row size must give the byte size, as in 112 escape rows of 4 bytes
            // making 448. The escape blob has no fixed row size and is skipped.
            if (pair.rowBytes != 0) {
                EXPECT_EQ(count * pair.rowBytes, bytes);
            }
        }
    }
}

// A value at a byte offset of a table; nullopt where the model has no such value.
struct Spot {
    const char* what;
    WORD subId;
    size_t offset;
    // At most 8, since ReadLE returns 64 bits. A wide read may cover several adjacent fields, and
    // the first of them then sits in the lowest bits of the value.
    size_t width;
    std::optional<uint64_t> qx7;
    std::optional<uint64_t> qx5;
};

// Bin rows are 8 bytes each from offset 102, so row 2 starts at 118 and its string id lies at 124.
// In a value such as 0x0166'0001'20000000 the dword 0x20000000 is stored first, then the word 1,
// then string id 358.
constexpr Spot kDeviceSpots[] = {
    {"leading magic", 2, 0, 4, 0x87654321, 0x87654321},
    {"basic word 1", 2, 4, 2, 2, 2},
    {"basic word 2", 2, 6, 2, 1, 1},
    {"device kind", 2, 8, 4, 4, 4},
    {"basic dword 4", 2, 12, 4, 3, 3},
    {"basic dword 5", 2, 16, 4, 3, 3},
    {"basic block 1", 2, 20, 8, 72, 72},
    {"basic block 2", 2, 36, 8, 77, 77},
    {"default print-mode selector", 2, 52, 4, 20, 20},
    {"encapsulator kind", 2, 56, 4, 1, 1},
    {"encapsulator word 1", 2, 60, 4, 8, 8},
    {"encapsulator word 2", 2, 64, 4, 2, 2},
    {"cooldot index", 2, 68, 2, 20, 20},
    {"compression caps", 2, 70, 4, 0x17, 0x17},
    {"command caps", 2, 74, 4, 0x35, 0x35},
    {"device flags", 2, 78, 4, 0x040C0632, 0x041C0632},
    {"encapsulator word 6", 2, 82, 4, 15, 15},
    {"data-path words", 2, 86, 8, 0x100000A38, 0x100000A38},
    {"bin mask", 2, 94, 4, 0xF0800000, 0xB0800000},
    {"default bin", 2, 98, 4, 0x80000000, 0x80000000},
    {"bin row 0", 2, 102, 8, 0x0166'0001'20000000, 0x016A'0001'20000000},
    {"bin row 2 string", 2, 124, 2, 355, 365},
    {"bin row 3", 2, 126, 8, 0x0168'0007'80000000, 0x0168'0007'80000000},
    {"bin row 7", 2, 158, 8, 0x0162'000A'04000000, 0x0162'000A'04000000},
    {"bin row 8 ends the list", 2, 166, 8, 0xFFFF'FFFF'0000FFFF, 0xFFFF'FFFF'0000FFFF},
    {"bin row 15 ends the list", 2, 222, 8, 0xFFFF'FFFF'0000FFFF, 0xFFFF'FFFF'0000FFFF},
    {"custom width minimum", 2, 230, 2, 9449, 7200},
    {"custom width maximum", 2, 232, 2, 31200, 20400},
    {"custom height minimum", 2, 234, 4, 13984, 12000},
    {"custom height maximum", 2, 238, 4, 45600, 33600},
    {"reserved", 2, 402, 4, 0, 0},
    {"first video id ends the table", 2, 434, 4, 0, 0},
    {"drop volume id", 2, 1046, 2, 1, 1},
    {"gray code supported", 2, 1048, 2, 1, 1},
    {"trailing magic", 2, 1050, 4, 0x12345678, 0x12345678},
};

// Offsets are row number times row size: 20 bytes for media, 36 for papers and 84 for the hidden
// menu. Media row 3 thus starts at 60, and its first eight bytes give id 0xD00B, string 299,
// cooldot 11 and group 2, read from the right end of the constant.
constexpr Spot kTableSpots[] = {
    {"media row 0 id", 4, 0, 2, 0x0C00, 0x0C00},
    {"media row 0 string", 4, 2, 2, 288, 288},
    {"media row 3 id, string, cooldot, group", 4, 60, 8, 0x0002'000B'012B'D00B, 0x0002'000B'012B'D00B},
    {"media row 3 quality words 0, 1", 4, 68, 8, 0x00801411'00801611, 0x00801411'00801611},
    {"media row 3 quality word 2", 4, 76, 4, 0x122, 0x122},
    {"media row 6 quality word 1", 4, 132, 4, 0x00800E11, 0x00800E11},
    {"paper row 0 ids", 5, 0, 6, 0x01A0'0001'0000, 0x01A0'0001'0000},
    {"paper row 0 size", 5, 6, 8, 0x6720'00004FB0, 0x6720'00004FB0},
    {"paper row 0 minimum left, right, top", 5, 14, 6, 0x0118'0258'0258, 0x0060'0258'0258},
    {"paper row 0 margins top, bottom", 5, 26, 4, 0x04B0'0118, 0x04B0'0060},
    {"paper row 0 rotations", 5, 30, 4, 90u << 16, 90u << 16},
    {"paper row 0 render-list scale", 5, 34, 2, 10, 10},
    {"paper row 1 id", 5, 36, 2, 20, 3},
    {"paper row 1 height", 5, 46, 4, 40800, 28064},
    {"QX5 envelope landscape rotation", 5, 12 * 36 + 32, 2, 90, 270},
    {"QX7 user-defined size: ids", 5, 16 * 36, 4, 0x012F'0023, std::nullopt},
    {"QX7 user-defined size: no width or height", 5, 16 * 36 + 6, 8, 0, std::nullopt},
    {"QX7 user-defined size: minimum left", 5, 16 * 36 + 14, 2, 480, std::nullopt},
    {"QX5 user-defined size: ids", 5, 19 * 36, 4, std::nullopt, 0x012F'0023},
    {"QX5 user-defined size: no width or height", 5, 19 * 36 + 6, 8, std::nullopt, 0},
    {"QX5 user-defined size: minimum left", 5, 19 * 36 + 14, 2, std::nullopt, 600},
    {"UI page templates", 6, 0, 8, 0x0E74'0E10'0D49'0CE4, 0x0E74'0E10'0D49'0CE4},
    {"UI template list end, dialog template", 6, 8, 4, 4101u << 16, 4101u << 16},
    {"UI flags", 6, 12, 4, 0x006FF1D1, 0x00EFF0D1},
    {"UI word at 16", 6, 16, 4, 0x00010001, 0x00010001},
    {"device-setting flags", 6, 20, 4, 0xC000C000, 0xC000C000},
    {"personality", 6, 24, 8, 0x0000'004C'0043'0050, 0x0000'004C'0043'0050},
    {"print rate, N-up", 6, 40, 8, 0x6'0000000C, 0x6'0000000C},
    {"staple, collate", 6, 48, 8, 0x1'00000000, 0x1'00000000},
    {"colour", 6, 56, 4, 1, 1},
    {"hidden menu row 0", 10, 0, 2, 1300, 1300},
    {"hidden menu row 0 settings", 10, 82, 2, 0xFF01, 0xFF01},
    {"hidden menu row 6 settings", 10, 6 * 84 + 82, 2, 0x01FF, 0x01FF},
    {"hidden menu row 8", 10, 8 * 84, 2, 1322, 1322},
    {"tray paper sizes", 11, 0, 3, 0x10'0000, 0x10'0000},
    {"tray paper types", 12, 0, 3, 0x10'0C00, 0x10'0C00},
    {"binary-resource directory", 13, 0, 6, 0, 0},
};

// Fetches the table afresh for each spot, so one list can mix sub ids. A wrong value is recorded
// and the loop goes on, but a spot outside its table makes ReadLE throw and ends the test.
void CheckSpots(std::span<const Spot> spots)
{
    for (const Model& model : kModels) {
        for (const Spot& spot : spots) {
            const auto expected = model.baseId == kQx7.baseId ? spot.qx7 : spot.qx5;
            // This tests whether a value is present, not whether it is nonzero, so an expected 0
            // such as the width and height of the user-defined size is still compared.
            if (!expected) {
                continue;
            }
            EXPECT_EQ(ReadLE(Table(model, spot.subId), spot.offset, spot.width), *expected)
                << model.name << ": " << spot.what;
        }
    }
}

TEST(CapabilityValues, DeviceRecord)
{
    CheckSpots(kDeviceSpots);
}

TEST(CapabilityValues, PapersMediaSettingsMenuAndTrays)
{
    CheckSpots(kTableSpots);
}

TEST(CapabilityValues, WideNames)
{
    // The order is the row order of the hidden menu. Each row is a 2-byte id, a name of 40 wide
    // characters at offset 2 and a settings word at 82, which makes 84 bytes.
    const char16_t* const hackerNames[] = {u"JumboTechnology", u"Rectangles",   u"ScaleHatch",
                                           u"ImageSharpening", u"TreatBlack",   u"OptimizeBest",
                                           u"UserModeText",    u"16BitExtTextOut", u"ManDuplexBooklet"};
    for (const Model& model : kModels) {
        const auto device = Table(model, kCapSubDeviceInfo);
        // Each name field holds 40 two-byte characters, so the first runs from 242 to 321 and the
        // second from 322 to 401.
        EXPECT_EQ(ReadWide(device, 242, 40), u"QELTADRV.HLP") << model.name;
        EXPECT_EQ(ReadWide(device, 322, 40), u"QELTADRV.HLP") << model.name;
        const auto menu = Table(model, kCapSubHackerMenu);
        for (size_t row = 0; row < std::size(hackerNames); ++row) {
            EXPECT_EQ(ReadWide(menu, row * 84 + 2, 40), hackerNames[row]) << model.name << " row " << row;
        }
    }
}

std::vector<uint64_t> PaperIds(const Model& model)
{
    const auto papers = Table(model, kCapSubPapers);
    std::vector<uint64_t> ids;
    // Only whole 36-byte rows are read. An empty table gives an empty list, which then fails the
    // comparison instead of throwing.
    for (size_t offset = 0; offset + 36 <= papers.size(); offset += 36) {
        ids.push_back(ReadLE(papers, offset, 2));
    }
    return ids;
}

TEST(CapabilityValues, PaperIdsInStoredOrder)
{
    // The order counts as well as the ids, because kTableSpots addresses papers by row number: id
    // 35, the user-defined size, is row 16 here and row 19 for QX5.
    EXPECT_EQ(PaperIds(kQx7), (std::vector<uint64_t>{0, 20, 3, 21, 4, 22, 5, 27, 2, 1, 23, 13, 11, 12, 29, 30, 35}));
    EXPECT_EQ(PaperIds(kQx5),
              (std::vector<uint64_t>{0, 3, 4, 5, 27, 2, 1, 13, 10, 11, 12, 14, 8, 33, 9, 7, 6, 32, 31, 35}));
}

TEST(CapabilityValues, EveryPaperRowHasRenderScale10AndPortraitRotation0)
{
    for (const Model& model : kModels) {
        const auto papers = Table(model, kCapSubPapers);
        for (size_t offset = 0; offset + 36 <= papers.size(); offset += 36) {
            EXPECT_EQ(ReadLE(papers, offset + 34, 2), 10u) << model.name << " at " << offset;
            // Only the portrait word at offset 30 is the same in all rows. The landscape word
            // after it varies, for example 270 in row 12 of QX5.
            EXPECT_EQ(ReadLE(papers, offset + 30, 2), 0u) << model.name << " at " << offset;
        }
    }
}

} // namespace
} // namespace qx::capdata::test
