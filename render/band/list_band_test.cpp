// Byte-exact recording: each case drives band 0 of a fresh page and compares the op bytes
// of its record (the band's closing op 20 included).
#include <functional>

#include <gtest/gtest.h>

#include "render/band/list_band.h"
#include "render/rpl_playback.h"
#include "render/test/rb_test_support.h"

namespace qx::render::test {
namespace {

// One recording and its expected bytes. The callback also receives the buffer because batch
// numbers are advanced there, not on the band.
struct OpCase {
    const char* name;
    std::function<void(RBListBand&, RenderBuffer&)> record;
    Bytes ops;
};

RBListBand& Band0(RenderBuffer& buffer)
{
    return *static_cast<RBListBand*>(buffer.GetBand(0));
}

Bytes Record(const OpCase& c)
{
    // The job is declared before the page so that it is destroyed after it.
    RenderJob job;
    RecordedPage page(job, Page(3, 100, 40));
    c.record(Band0(page.Buffer()), page.Buffer());
    // The page has to be closed before its bytes are read, since the end op 20 is written only
    // when the band finishes.
    page.Close();
    return BandOps(page.list, 0);
}

// Expected bytes read as an op number followed by its operands, with 16- and 32-bit operands low
// byte first: 0, 128, 0 is op 0 with the value 128.
const OpCase kCases[] = {
    {"move of 127 rows is short", [](RBListBand& b, RenderBuffer&) { b.MoveTo(127, 0); }, {1, 127, 20}},
    {"move of 128 rows is long", [](RBListBand& b, RenderBuffer&) { b.MoveTo(128, 0); }, {0, 128, 0, 20}},
    {"move to (127, -128) is two short ops", [](RBListBand& b, RenderBuffer&) { b.MoveTo(127, -128); },
     {1, 127, 3, 0x80, 20}},
    {"unchanged move writes nothing", [](RBListBand& b, RenderBuffer&) { b.MoveTo(0, 0); }, {20}},
    {"two spans of one batch share an op 50 (15 bytes)",
     [](RBListBand& b, RenderBuffer& buffer) {
         // Advancing before the first span gives both spans the same number. The shared op is 1
         // byte of code, 2 of count and 2 * 6 of coordinates, 15 in all.
         buffer.NextBatch();
         b.ScanLine(5, 10, 20);
         b.ScanLine(6, 11, 21);
     },
     {50, 2, 0, 5, 0, 10, 0, 20, 0, 6, 0, 11, 0, 21, 0, 20}},
    {"a new batch number starts a new op 50",
     [](RBListBand& b, RenderBuffer& buffer) {
         b.ScanLine(5, 10, 20);
         // Advancing between the spans closes the first op at a count of 1, although nothing else
         // was recorded in between.
         buffer.NextBatch();
         b.ScanLine(6, 11, 21);
     },
     {50, 1, 0, 5, 0, 10, 0, 20, 0, 50, 1, 0, 6, 0, 11, 0, 21, 0, 20}},
    {"brush id 0x10000 with a new ROP3 is op 21 then op 16",
     [](RBListBand& b, RenderBuffer&) { b.SetRopBrush(0xF0, 0x10000); }, {21, 0xF0, 16, 0, 0, 1, 0, 20}},
    {"a small brush id with a new ROP3 is op 25",
     [](RBListBand& b, RenderBuffer&) { b.SetRopBrush(0xF0, 0x123); }, {25, 0xF0, 0x23, 0x01, 20}},
    {"the same ROP3 and brush twice is written once",
     [](RBListBand& b, RenderBuffer&) {
         b.SetRopBrush(0xF0, 7);
         b.SetRopBrush(0xF0, 7);
     },
     {25, 0xF0, 7, 0, 20}},
    {"new colours make the brush be selected again",
     [](RBListBand& b, RenderBuffer&) {
         b.SetRopBrush(0xF0, 7);
         b.SetColors(2, 0x0000FF, 0xFFFFFF);
         // The colours reset the remembered brush but not the ROP, so this writes the 5-byte
         // select op 16 and not op 25 again.
         b.SetRopBrush(0xF0, 7);
     },
     {25, 0xF0, 7, 0, 27, 2, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 16, 7, 0, 0, 0, 20}},
    {"a 255 x 255 rectangle is op 64", [](RBListBand& b, RenderBuffer&) { b.FillRect(0, 0, 255, 255); },
     {64, 255, 255, 20}},
    {"a 256 x 1 rectangle is op 65", [](RBListBand& b, RenderBuffer&) { b.FillRect(0, 0, 1, 256); },
     {65, 1, 0, 0, 1, 20}},
    {"a short line is op 34 and moves the registers",
     [](RBListBand& b, RenderBuffer&) {
         b.LineTo(10, 2, 20, 7);
         // The line already ended at row 7, column 20, so this move must add no bytes.
         b.MoveTo(7, 20);
     },
     {1, 2, 3, 10, 34, 5, 10, 20}},
    {"a long line is op 32", [](RBListBand& b, RenderBuffer&) { b.LineTo(0, 0, 300, 1); },
     {32, 1, 0, 0x2C, 0x01, 20}},
    {"a blit selects its bitmap and gives the factor",
     [](RBListBand& b, RenderBuffer&) { b.BltBitmap(4, 0, 9, 1); }, {3, 4, 16, 9, 0, 0, 0, 81, 1, 0, 20}},
    {"style position is written every time",
     [](RBListBand& b, RenderBuffer&) {
         b.SetStyleState(3);
         b.SetStyleState(3);
     },
     {26, 3, 0, 26, 3, 0, 20}},
    {"a glyph run extends while the deltas fit a byte",
     [](RBListBand& b, RenderBuffer&) {
         b.PutGlyphRun(1, 40, {10, 0});
         b.PutGlyphRun(2, 40, {20, 0});
         // The step from 20 to 220 is 200, too large for a signed byte. The run closes at 2
         // glyphs, op 2 sets x to 220, and a new run starts with steps of 0. Glyph 3 is stored as
         // 2.
         b.PutGlyphRun(3, 40, {220, 0});
     },
     {16, 40, 0, 0, 0, 3, 10, 100, 2, 0, 0, 0, 0, 10, 1, 2, 220, 0, 100, 1, 0, 0, 2, 20}},
};

class ListBandOps : public testing::TestWithParam<OpCase> {};

TEST_P(ListBandOps, RecordsTheExpectedBytes)
{
    // The case name is printed on failure because the byte lists alone do not say which rule
    // broke.
    EXPECT_EQ(Record(GetParam()), GetParam().ops) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ListBandOps, testing::ValuesIn(kCases));

TEST(ListBand, ContinuesInANewRecordAtTheBudget)
{
    RenderJob job;
    RecordedPage page(job, Page(200, 10, 10));
    EXPECT_EQ(page.Buffer().OpBudget(), 2638);
    RBBand* band = page.Buffer().GetBand(3);
    const DWORD firstId = 1;
    // Alternating the left edge forces a register op each time, so a fill takes 5 bytes: 2 for the
    // move and 3 for the small rectangle. The first one moves y instead, from 0 to 30.
    for (int i = 0; i < 1000; ++i)
        band->FillRect(30, static_cast<SHORT>(i % 2), 31, 2);
    page.Close();

    const RPLBandEntry& entry = page.list.bands[3];
    RPLBandHeader header;
    std::memcpy(&header, entry.address, sizeof header);
    EXPECT_EQ(header.hdr.dwId, firstId);
    EXPECT_EQ(header.hdr.wType, kRPLBand);
    EXPECT_EQ(header.wFirstRow, 30);
    EXPECT_EQ(header.wLastRow, 39);
    EXPECT_LE(header.hdr.dwLength, 2638u);
    // The record ends by selecting its continuation, which carries the band on.
    const BYTE* tail = entry.address + header.hdr.dwLength - 5;
    // The last 5 bytes are the select op 16 and the 4-byte id of the next record.
    ASSERT_EQ(tail[0], 16);
    DWORD next;
    std::memcpy(&next, tail + 1, 4);
    BYTE* continuation = RLLockObject(&page.list, next);
    ASSERT_NE(continuation, nullptr);
    RPLBandHeader second;
    std::memcpy(&second, continuation, sizeof second);
    // The continuation has its own record type but repeats the band number and row range of the
    // first record.
    EXPECT_EQ(second.hdr.wType, kRPLBandContinuation);
    EXPECT_EQ(second.hdr.wBand, 3);
    EXPECT_EQ(second.wFirstRow, 30);
    EXPECT_EQ(second.wLastRow, 39);
    // Every op of the band is played, the last record ending with op 20.
    PlayedBand played = PlayAll(page.list)[3];
    // The fills alone make 5000 bytes, so the end op is enough to pass this bound; losing fills at
    // a record boundary would fail it.
    EXPECT_GT(played.records.size(), 1000 * 5u); // three records of 5-byte fills
    ASSERT_FALSE(played.records.empty());
    EXPECT_EQ(played.records.back(), 20);
}

TEST(ListBand, LastBandCoversTheRestOfThePage)
{
    RenderJob job;
    RecordedPage page(job, Page(3, 100, 40));
    RBBand* band = page.Buffer().GetBand(2);
    // Two bands of 100 rows come first, so the last one starts at 200 and its 40 rows end at 239.
    // Index 3 is past the end and gives null.
    EXPECT_EQ(band->FirstRow(), 200);
    EXPECT_EQ(band->LastRow(), 239);
    EXPECT_EQ(page.Buffer().GetBand(3), nullptr);
}

} // namespace
} // namespace qx::render::test
