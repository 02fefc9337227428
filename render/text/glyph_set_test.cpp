// Glyph sets: the bytes of their records, when a set is full and a new one begins, glyphs too
// large for any record, and the record written when the page closes.
#include <cstring>

#include <gtest/gtest.h>

#include "render/band/list_band.h"
#include "render/memory/rb_services.h"
#include "render/rpl_playback.h"
#include "render/test/rb_test_support.h"
#include "render/text/glyph_set.h"

namespace qx::render::test {
namespace {

// Adds a glyph whose rows are all `fill`, in its own general block as the text output makes them.
BYTE AddGlyph(RenderBuffer& buffer, WORD width, WORD height, BYTE fill)
{
    CSMemBlock* block = nullptr;
    void* address = nullptr;
    const DWORD bytes = RBGlyphSet::GlyphBytes(width, height);
    if (RBAllocate(buffer.Dc(), &block, &address, kMemGeneral, bytes) < 0)
        return 0;
    std::memset(address, fill, bytes);
    // The set owns the block from here on, even when it refuses the glyph, so nothing is freed
    // here. A 0 can thus mean a failed allocation or a refusal.
    return buffer.GlyphSet().Add(block, static_cast<const BYTE*>(address), width, height);
}

Bytes StoredRecord(RenderPrimitiveList& list, DWORD id)
{
    const BYTE* record = RLLockObject(&list, id);
    // An empty result stands for a record that was never stored, which the error test relies on.
    if (record == nullptr)
        return {};
    RPLRecordHeader header;
    std::memcpy(&header, record, sizeof header);
    // The bytes are copied out while the object is locked, with the length taken from the record's
    // own header.
    Bytes bytes(record, record + header.dwLength);
    RLUnlockObject(&list, id);
    return bytes;
}

void PutLE(Bytes& out, DWORD value, int width)
{
    // Low byte first: 40 with width 2 gives 40, 0.
    for (int i = 0; i < width; ++i)
        out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

TEST(GlyphSet, RecordHoldsCountOffsetsAndPaddedRows)
{
    RenderJob job;
    RecordedPage page(job, Page(3, 100, 40));
    EXPECT_EQ(AddGlyph(page.Buffer(), 8, 2, 0xA5), 1);  // 4 bytes a row
    EXPECT_EQ(AddGlyph(page.Buffer(), 40, 1, 0x3C), 2); // 8 bytes a row
    // Read before closing, because a reset sets the id back to 0.
    const DWORD id = page.Buffer().GlyphSet().Id();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(page.Close(), 0);

    Bytes expected;
    PutLE(expected, id, 4);
    PutLE(expected, kRPLGlyphSet, 2);
    PutLE(expected, 3, 2);                                 // band count of the page
    // The sum is 42: record header and glyph count 14, two offsets 4, and 12 for each glyph.
    PutLE(expected, 14 + 2 * 2 + (4 + 8) + (4 + 8), 4);    // length
    PutLE(expected, 2, 2);                                 // glyphs
    PutLE(expected, 0, 2);                                 // offsets of the bits
    // The second offset is 8 and not 12, since the 4-byte glyph header is left out.
    PutLE(expected, 8, 2);
    PutLE(expected, 2, 2);                                 // height, width, rows
    PutLE(expected, 8, 2);
    // Two rows of 4 bytes; the padding carries the fill too, as the whole block was filled.
    expected.insert(expected.end(), 8, 0xA5);
    PutLE(expected, 1, 2);
    PutLE(expected, 40, 2);
    expected.insert(expected.end(), 8, 0x3C);
    EXPECT_EQ(StoredRecord(page.list, id), expected);
}

TEST(GlyphSet, The256thGlyphStartsANewSet)
{
    RenderJob job;
    RecordedPage page(job, Page(3, 100, 40));
    for (int i = 1; i <= 255; ++i)
        ASSERT_EQ(AddGlyph(page.Buffer(), 1, 1, 0x80), i);
    const DWORD first = page.Buffer().GlyphSet().Id();
    // This call writes the full set, frees it and numbers its own glyph 1 under a new id.
    EXPECT_EQ(AddGlyph(page.Buffer(), 1, 1, 0x80), 1);
    const DWORD second = page.Buffer().GlyphSet().Id();
    EXPECT_NE(second, first);
    page.Close();

    const Bytes full = StoredRecord(page.list, first);
    // Each glyph costs 2 bytes of offset, 4 of header and 4 for its padded row, so the record has
    // 14 + 2550 = 2564 bytes.
    ASSERT_EQ(full.size(), 14u + 255 * (2 + 4 + 4));
    // The glyph count follows the 12-byte record header, low byte first.
    EXPECT_EQ(full[12] | full[13] << 8, 255);
    // The last of the 255 offsets belongs to glyph 255.
    EXPECT_EQ(full[14 + 2 * 254] | full[15 + 2 * 254] << 8, 254 * 4);
    EXPECT_EQ(StoredRecord(page.list, second).size(), 14u + 2 + 4 + 4);
}

TEST(GlyphSet, ASetStaysWithinTheBandRecordBudget)
{
    RenderJob job;
    RecordedPage page(job, Page(200, 10, 10)); // budget 2638
    std::vector<DWORD> sets;
    for (int i = 0; i < 20; ++i) {
        ASSERT_NE(AddGlyph(page.Buffer(), 32, 100, 0xFF), 0); // 400 bytes
        // The id is compared after each add, so a set opened by that very add is noticed.
        if (sets.empty() || sets.back() != page.Buffer().GlyphSet().Id())
            sets.push_back(page.Buffer().GlyphSet().Id());
    }
    page.Close();
    // Twenty glyphs split into 6 + 6 + 6 + 2.
    ASSERT_EQ(sets.size(), 4u); // 6 glyphs a set: 14 + 6 × 404 = 2438, a seventh passes 2638
    for (DWORD id : sets) {
        const Bytes record = StoredRecord(page.list, id);
        ASSERT_FALSE(record.empty());
        // A full set comes to 2438 + 12 = 2450 bytes, the 12 being its six offsets.
        EXPECT_LE(record.size(), 2638u + 2 * 6);
    }
}

TEST(GlyphSet, RefusesAGlyphNoRecordCanHold)
{
    RenderJob job;
    RecordedPage page(job, Page(200, 10, 10));
    // With 14 + 2 + 4 bytes around it the glyph needs 2820, above the budget of 2638 even in a set
    // of its own.
    EXPECT_EQ(AddGlyph(page.Buffer(), 32, 700, 0xFF), 0); // 2800 bytes
    EXPECT_EQ(page.Buffer().GlyphSet().Count(), 0);
    // Number 1 shows that the refused glyph used up no number.
    EXPECT_EQ(AddGlyph(page.Buffer(), 8, 8, 0xFF), 1);
    EXPECT_EQ(page.Close(), 0);
    // A refusal is no job error; the caller can still draw the glyph another way.
    EXPECT_EQ(job.dc.lLastError, 0);
}

TEST(GlyphSet, NothingIsWrittenAfterAJobError)
{
    RenderJob job;
    RecordedPage page(job, Page(3, 100, 40));
    AddGlyph(page.Buffer(), 8, 8, 0xFF);
    const DWORD id = page.Buffer().GlyphSet().Id();
    // The error is set once the glyph is pending and has its id, so closing must drop a glyph it
    // would otherwise write.
    job.dc.lLastError = -1612;
    EXPECT_EQ(page.Close(), -1612);
    EXPECT_TRUE(StoredRecord(page.list, id).empty());
}

TEST(GlyphSet, BandsPlayTheGlyphOpsAgainstTheirSet)
{
    RenderJob job;
    RecordedPage page(job, Page(3, 100, 40));
    const BYTE glyph = AddGlyph(page.Buffer(), 8, 2, 0x81);
    const DWORD id = page.Buffer().GlyphSet().Id();
    auto* band = static_cast<RBListBand*>(page.Buffer().GetBand(1));
    // The op names the set while its glyph is still pending; the record is written only
    // afterwards, when the page closes.
    band->PutGlyph(glyph, id, {30, 120});
    page.Close();

    const std::vector<PlayedBand> played = PlayAll(page.list);
    ASSERT_EQ(played.size(), 3u);
    // Playing band 1 must bring along the set its op names, byte for byte as stored.
    ASSERT_EQ(played[1].objects.count(id), 1u);
    EXPECT_EQ(played[1].objects.at(id), StoredRecord(page.list, id));
    // The band header is skipped so that only ops are decoded.
    const Bytes ops(played[1].records.begin() + sizeof(RPLBandHeader), played[1].records.end());
    EXPECT_EQ(OpCodes(ops), (Bytes{16, 1, 3, 96, 20}));
}

} // namespace
} // namespace qx::render::test
