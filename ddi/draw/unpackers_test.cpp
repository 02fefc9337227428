/*
 * Builds drawing groups byte by byte, runs them through the unpackers and checks the result, the
 * calls that reach the plane recorder and the job's brush list. The builders lay out packets at
 * the offsets the unpackers read, and Group hands the finished chunks to the job state with the
 * reader at the start. Refusal tests also require that nothing was drawn, so a group that fails
 * late, after part of its work, is caught too.
 */
#include "ddi/draw/unpackers.h"

#include <array>
#include <functional>

#include "ddi/draw/draw_fixture.h"
#include "ddi/draw/group_reader.h"
#include "inc/km_packets.h"

namespace ddi::draw::test {
namespace {

class Unpackers : public DrawFixture {
protected:
    // With one plane in use, a filled rectangle shows up as a single recorded call, which the
    // counts below rely on.
    Unpackers() { UsePlanes(true, false); }

    static Bytes Paint(DWORD clip, DWORD brushKind, DWORD brushValue)
    {
        // 32 bytes in all: four DWORDs, 12 bytes of zeros, and the raster operation at offset 28.
        Bytes b;
        return b.Put<DWORD>(KM_PAINT).Put<DWORD>(clip).Put<DWORD>(brushKind).Put<DWORD>(brushValue).Zeros(12)
            .Put<DWORD>(0x0D0D);
    }
    static Bytes RealizeBrush(DWORD hatch, DWORD foreground, DWORD background)
    {
        Bytes b;
        return b.Put<DWORD>(KM_REALIZEBRUSH).Put<DWORD>(hatch).Put<DWORD>(foreground).Put<DWORD>(background)
            .Put<DWORD>(0);
    }
    static Bytes LineAttrs(const std::vector<DWORD>& values)
    {
        Bytes b;
        b.Put<DWORD>(KM_LINEATTRS).Put<DWORD>(0).Put<DWORD>(static_cast<DWORD>(values.size())).Put<DWORD>(0);
        for (DWORD v : values)
            b.Put<DWORD>(v);
        // At least one value slot is present even when none is used: 0 or 1 values make 20 bytes,
        // 3 make 28. The test on the size also keeps the unsigned 1 - size from wrapping.
        if (values.size() < 2)
            b.Zeros(4 * (1 - values.size()));
        return b;
    }
    static Bytes PathData(const std::vector<std::array<LONG, 4>>& segments)
    {
        Bytes b;
        // The third field is the sub-packet's whole length: 12 bytes of header and 24 for each
        // segment, so 36 for one.
        b.Put<DWORD>(KM_PATHDATA).Put<DWORD>(static_cast<DWORD>(segments.size()))
            .Put<DWORD>(static_cast<DWORD>(12 + 24 * segments.size()));
        for (const auto& s : segments)
            b.Put<LONG>(s[0]).Put<LONG>(s[1]).Put<LONG>(s[2]).Put<LONG>(s[3]).Put<DWORD>(0).Put<DWORD>(0);
        return b;
    }
    size_t Drawn() const { return planes_.calls.size(); }
};

std::vector<std::array<LONG, 4>> Rects(int n)
{
    // The rectangles are 5 wide and start 10 apart, at 0..5, 10..15, 20..25, so no two touch and
    // each can be counted on its own.
    std::vector<std::array<LONG, 4>> rects;
    for (int i = 0; i < n; ++i)
        rects.push_back({10 * i, 0, 10 * i + 5, 5});
    return rects;
}

TEST_F(Unpackers, ClipRegionInSeveralSubPacketsIsOneRecord)
{
    Bytes group = Paint(1, kKMBrushSolid, 0);
    group.Append(ClipPacket(Rects(20))).Append(ClipPacket(Rects(20))).Append(ClipPacket(Rects(5)));
    Group({group.data});
    GroupReader reader(*state_);
    // Steps over the 32-byte paint packet, so that the reader stands at the first clip sub-packet.
    ASSERT_EQ(reader.Read(32), kReadInGroup);
    ClipRecord clip;
    ASSERT_TRUE(reader.ReadClip(clip));
    EXPECT_EQ(clip.total, 45u);
    // Each sub-packet stays a run of its own: 20 + 20 + 5 rectangles in 3 runs.
    EXPECT_EQ(clip.runs.size(), 3u);
    EXPECT_TRUE(reader.Ended());

    // The same group is set again because the reader above has used it up; this time the unpacker
    // does the reading, and each of the 45 rectangles is one draw.
    Group({group.data});
    EXPECT_TRUE(KMUnpackPaint(&dc_));
    EXPECT_EQ(Drawn(), 45u);
}

TEST_F(Unpackers, RefusedGroups)
{
    struct Case {
        const char* what;
        std::vector<std::vector<BYTE>> chunks;
        DWORD type;
    };
    Bytes badCount = Paint(1, kKMBrushSolid, 0);
    badCount.Append(ClipPacket(Rects(2))).At<DWORD>(32 + 13, 3); // n no longer matches the length
    Bytes shortPaint = Paint(0, kKMBrushSolid, 0);
    // Cuts off the last field, the raster operation at 28, so the chunk is four bytes short of the
    // packet.
    shortPaint.data.resize(28);
    Bytes fillWithPathForClip;
    fillWithPathForClip.Put<DWORD>(KM_FILLPATH).Put<DWORD>(0).Put<DWORD>(1).Put<DWORD>(1).Zeros(24)
        .Append(PathData({{0, 0, 16, 16}}));
    Bytes strokeWithoutAttrs;
    strokeWithoutAttrs.Put<DWORD>(KM_STROKEPATH).Put<DWORD>(1).Put<DWORD>(0).Put<DWORD>(1).Zeros(16).Put<DWORD>(1)
        .Put<DWORD>(0x0D0D).Append(PathData({{0, 0, 16, 16}}));
    Bytes pathOverrun;
    pathOverrun.Put<DWORD>(KM_FILLPATH).Put<DWORD>(1).Put<DWORD>(0).Put<DWORD>(1).Zeros(24)
        .Append(PathData({{0, 0, 16, 16}})).At<DWORD>(40 + 4, 5); // five records announced, one there
    Bytes copyWithoutSurface;
    // The packet is complete, but the group ends where the surface, which has no flag in this
    // packet, should start.
    copyWithoutSurface.Put<DWORD>(KM_COPYBITS).Put<DWORD>(0).Put<DWORD>(1).Zeros(16).Put<DWORD>(1).Zeros(8);
    Bytes copyBadStride;
    copyBadStride.Put<DWORD>(KM_COPYBITS).Put<DWORD>(0).Put<DWORD>(1).Zeros(16).Put<DWORD>(1).Zeros(8)
        .Append(SurfaceHeader(4, 4, 16, 12, 5)); // 12 × 4 rows > 16 bytes
    // The brush list is still empty at this point, so number 1 names nothing.
    Bytes namesMissingBrush = Paint(0, kKMBrushRealized, 1);
    Bytes textBadOffsets;
    // Only the positions are wrong. Two glyphs at 140 end exactly at the length of 144 and the
    // face name at 140 is ended by a zero, but positions at 9000 would run to 9016.
    textBadOffsets.Put<DWORD>(KM_TEXTOUT).Put<DWORD>(144).Put<DWORD>(1).Zeros(80).Put<DWORD>(2).Zeros(32)
        .Put<DWORD>(140).Put<DWORD>(140).Put<DWORD>(9000).Put<DWORD>(0);
    const Case cases[] = {
        {"clip count against length", {badCount.data}, KM_PAINT},
        {"main packet overruns its chunk", {shortPaint.data}, KM_PAINT},
        {"clip announced, path found", {fillWithPathForClip.data}, KM_FILLPATH},
        {"line attributes announced, path found", {strokeWithoutAttrs.data}, KM_STROKEPATH},
        {"path records past the sub-packet", {pathOverrun.data}, KM_FILLPATH},
        {"copy without a surface", {copyWithoutSurface.data}, KM_COPYBITS},
        {"stride × height past the bits", {copyBadStride.data, std::vector<BYTE>(16)}, KM_COPYBITS},
        {"brush number not in the list", {namesMissingBrush.data}, KM_PAINT},
        {"text positions past the packet", {textBadOffsets.data}, KM_TEXTOUT},
    };
    // The draw count is checked once, after all cases, since each of them must leave it at 0.
    for (const Case& c : cases) {
        Group(c.chunks);
        EXPECT_FALSE(KMUnpack(&dc_, c.type)) << c.what;
    }
    EXPECT_EQ(Drawn(), 0u);
}

// Every packet that carries a surface, with the surface under test in the slot named.
struct SurfaceSlot {
    const char* reader;
    DWORD type;
    // Builds the chunks of a whole group around the surface under test: its header as the argument
    // says, followed by its bits in a chunk of their own.
    std::function<std::vector<std::vector<BYTE>>(const Bytes& header, const std::vector<BYTE>& bits)> group;
};

std::vector<SurfaceSlot> SurfaceSlots()
{
    // A sound 4 × 4 surface with a stride of 4, so its rows fill the 16 bytes exactly. It takes
    // the other slot in groups that carry two surfaces.
    const Bytes good = SurfaceHeader(4, 4, 16, 4, 3);
    const std::vector<BYTE> goodBits(16, 0x5A);
    auto bitBlt = [](DWORD mask) {
        Bytes b;
        // The brush kind is left 0, so the blit has no brush, and no clip is announced. The source
        // is always there; only the mask flag varies.
        return b.Put<DWORD>(KM_BITBLT).Put<DWORD>(1).Put<DWORD>(mask).Put<DWORD>(0).Put<DWORD>(1).Put<LONG>(0)
            .Put<LONG>(0).Put<LONG>(4).Put<LONG>(4).Put<DWORD>(1).Zeros(8).Zeros(32).Put<DWORD>(0xCCCC).Zeros(4);
    };
    auto stretchBlt = [](DWORD mask) {
        Bytes b;
        // Each rectangle has its flag first, at 56 and 76; only right and bottom are set, which
        // gives 0, 0, 4, 4 for both.
        b.Put<DWORD>(KM_STRETCHBLT).Put<DWORD>(1).Put<DWORD>(mask).Zeros(44).At<DWORD>(56, 1).At<LONG>(68, 4)
            .At<LONG>(72, 4).At<DWORD>(76, 1).At<LONG>(88, 4).At<LONG>(92, 4).Zeros(16);
        return b;
    };
    Bytes copyBits;
    copyBits.Put<DWORD>(KM_COPYBITS).Put<DWORD>(0).Put<DWORD>(1).Put<LONG>(0).Put<LONG>(0).Put<LONG>(4).Put<LONG>(4)
        .Put<DWORD>(1).Zeros(8);
    Bytes pattern;
    // 6 is the lowest hatch number that makes the unpacker read a pattern surface.
    pattern.Put<DWORD>(KM_REALIZEBRUSH).Put<DWORD>(6).Zeros(12);
    Bytes patternAndMask;
    patternAndMask.Put<DWORD>(KM_REALIZEBRUSH).Put<DWORD>(6).Zeros(8).Put<DWORD>(1);
    // The packet and the first surface's header share a chunk; each surface's bits come next.
    auto one = [](Bytes packet) {
        return [packet](const Bytes& header, const std::vector<BYTE>& bits) {
            return std::vector<std::vector<BYTE>>{Bytes(packet).Append(header).data, bits};
        };
    };
    // For surfaces read second. The sound one in front must be accepted, so the reader has gone
    // through a header and its bits before it meets the one under test.
    auto second = [good, goodBits](Bytes packet) {
        return [packet, good, goodBits](const Bytes& header, const std::vector<BYTE>& bits) {
            return std::vector<std::vector<BYTE>>{Bytes(packet).Append(good).data, goodBits, header.data, bits};
        };
    };
    // For surfaces read first, with the sound one after them. BitBlt needs this for its mask,
    // which it reads before the source, whereas StretchBlt reads its mask last.
    auto first = [good, goodBits](Bytes packet) {
        return [packet, good, goodBits](const Bytes& header, const std::vector<BYTE>& bits) {
            return std::vector<std::vector<BYTE>>{Bytes(packet).Append(header).data, bits, good.data, goodBits};
        };
    };
    return {
        {"bitblt source", KM_BITBLT, one(bitBlt(0))},
        {"bitblt mask", KM_BITBLT, first(bitBlt(1))},
        {"bitblt source after a mask", KM_BITBLT, second(bitBlt(1))},
        {"stretchblt source", KM_STRETCHBLT, one(stretchBlt(0))},
        {"stretchblt mask", KM_STRETCHBLT, second(stretchBlt(1))},
        {"copybits source", KM_COPYBITS, one(copyBits)},
        {"brush pattern", KM_REALIZEBRUSH, one(pattern)},
        {"brush mask", KM_REALIZEBRUSH, second(patternAndMask)},
    };
}

TEST_F(Unpackers, EverySurfaceReaderRefusesUnknownFormatsAndRowsPastTheBits)
{
    // The width 0 cases have no pixels to exceed a row, so only stride times height can refuse
    // them: 16 × 4 = 64 bytes against 1, and 4 × 8 = 32 against 4. The last case is the reverse:
    // its rows take 8 of the 16 bytes, but 5 pixels do not fit a stride of 4.
    const struct {
        const char* what;
        Bytes header;
        size_t bits;
    } surfaces[] = {
        {"format 0", SurfaceHeader(4, 4, 16, 4, 0), 16},
        {"format 9", SurfaceHeader(4, 4, 16, 4, 9), 16},
        {"format far outside", SurfaceHeader(0, 4, 1, 1 << 24, 0x5B320000), 1},
        {"24-bit of width 0, rows past the bits", SurfaceHeader(0, 4, 1, 16, 5), 1},
        {"1-bit of width 0, rows past the bits", SurfaceHeader(0, 8, 4, 4, 1), 4},
        {"8-bit rows longer than the stride", SurfaceHeader(5, 2, 16, 4, 3), 16},
    };
    for (const SurfaceSlot& slot : SurfaceSlots()) {
        // The sound surface goes first through every slot. It shows that the packet around it is
        // accepted, so the refusals that follow come from the surface alone.
        Group(slot.group(SurfaceHeader(4, 4, 16, 4, 3), std::vector<BYTE>(16, 0x5A)));
        EXPECT_TRUE(KMUnpack(&dc_, slot.type)) << slot.reader << ": a sound surface";
        for (const auto& s : surfaces) {
            // Both counts are taken before each case. Realizing a brush draws nothing, so for
            // those slots it is the list that shows whether a refused brush was kept.
            const int brushes = brushes_.Count();
            const size_t drawn = Drawn();
            Group(slot.group(s.header, std::vector<BYTE>(s.bits, 0x5A)));
            EXPECT_FALSE(KMUnpack(&dc_, slot.type)) << slot.reader << ": " << s.what;
            EXPECT_EQ(Drawn(), drawn) << slot.reader << ": " << s.what;
            EXPECT_EQ(brushes_.Count(), brushes) << slot.reader << ": " << s.what;
        }
    }
}

TEST_F(Unpackers, RunLengthBitsAreNeverFlippedAsRows)
{
    const std::vector<BYTE> bits = {2, 7, 0, 0, 0, 1}; // RLE8: a run, the end of a line, the end of the bitmap
    Bytes copy;
    // The surface is marked top-down, with a stride of 2 and 4 rows, which would normally call for
    // a flip. Reversing 2-byte rows would put the end-of-bitmap code at the front.
    copy.Put<DWORD>(KM_COPYBITS).Put<DWORD>(0).Put<DWORD>(1).Put<LONG>(0).Put<LONG>(0).Put<LONG>(2).Put<LONG>(4)
        .Put<DWORD>(1).Zeros(8).Append(SurfaceHeader(2, 4, 6, 2, 8, 1, kSurfaceTopDown));
    Group({copy.data, bits});
    EXPECT_TRUE(KMUnpack(&dc_, KM_COPYBITS));
    // The surface's bits are used where they lie in the chunk, so a flip in place would show here.
    EXPECT_EQ(chunks_[1], bits);
}

TEST_F(Unpackers, LineAttributeAndSurfaceHeaderLengths)
{
    const struct {
        std::vector<DWORD> values;
        DWORD length;
    } attrs[] = {{{}, 20}, {{4}, 20}, {{4, 2, 6}, 28}};
    for (const auto& a : attrs) {
        Bytes b = LineAttrs(a.values);
        // An extra DWORD behind the sub-packet lets the test see that the reader stops right at
        // its end and does not run on to the end of the chunk.
        b.Put<DWORD>(0xAB);
        Group({b.data});
        GroupReader reader(*state_);
        draw::LineAttrs read;
        ASSERT_TRUE(reader.ReadLineAttrs(read));
        EXPECT_EQ(reader.Here() - chunks_[0].data(), static_cast<ptrdiff_t>(a.length));
    }
    const struct {
        size_t entries;
        size_t length;
    } headers[] = {{0, 50}, {1, 50}, {2, 50}, {256, 1066}};
    // The palette takes up two entries at the least: 42 + 4 × 2 = 50 bytes for 0, 1 or 2 entries,
    // and 42 + 4 × 256 = 1066 for 256. The count read back is still the real one.
    for (const auto& h : headers) {
        Bytes header = SurfaceHeader(2, 2, 8, 4, 3, 1, 0, std::vector<DWORD>(h.entries, 0x123456));
        EXPECT_EQ(header.data.size(), h.length);
        Group({header.data, std::vector<BYTE>(8, 7)});
        GroupReader reader(*state_);
        SurfaceHolder surface;
        ASSERT_TRUE(reader.ReadSurface(surface, false));
        EXPECT_EQ(surface.surface.paletteCount, h.entries);
        // Read without a copy, the surface points straight into the chunk.
        EXPECT_EQ(surface.surface.bits, chunks_[1].data());
        EXPECT_TRUE(reader.Ended());
    }
}

TEST_F(Unpackers, RealizedBrushesAreNumberedAndKeptWithRedAndBlueSwapped)
{
    Group({RealizeBrush(2, 0x112233, 0x445566).data});
    ASSERT_TRUE(KMUnpack(&dc_, KM_REALIZEBRUSH));
    ASSERT_EQ(brushes_.Count(), 1);
    const auto* brush = static_cast<const KMBrush*>(brushes_.Peek(0));
    EXPECT_EQ(brush->kind, kKMBrushHatched);
    EXPECT_EQ(brush->foreground, 0x332211u);
    EXPECT_EQ(brush->background, 0x665544u);

    // A pattern brush keeps its own copy of the pattern, palette first colours.
    Bytes pattern = RealizeBrush(6, 0, 0);
    // The packet's own colours are 0, so the foreground expected below can only come from palette
    // entry 0x0000FF, swapped to 0xFF0000.
    pattern.Append(SurfaceHeader(8, 8, 32, 4, 1, 1, 0, {0x0000FF, 0xFFFFFF}));
    Group({pattern.data, std::vector<BYTE>(32, 0xAA)});
    ASSERT_TRUE(KMUnpack(&dc_, KM_REALIZEBRUSH));
    const auto* second = static_cast<const KMBrush*>(brushes_.Peek(1));
    EXPECT_EQ(second->kind, kKMBrushPattern);
    EXPECT_EQ(second->foreground, 0xFF0000u);
    ASSERT_NE(second->pattern, nullptr);
    // The brush outlives its group, so its pattern may not point into a chunk that the next group
    // replaces.
    EXPECT_NE(second->pattern->bits, chunks_[1].data());
    EXPECT_EQ(second->pattern->bits[31], 0xAA);

    // The two brushes above have the numbers 0 and 1; 2 equals the count and is the first number
    // refused.
    Group({Paint(0, kKMBrushRealized, 1).data});
    EXPECT_TRUE(KMUnpack(&dc_, KM_PAINT));
    Group({Paint(0, kKMBrushRealized, 2).data});
    EXPECT_FALSE(KMUnpack(&dc_, KM_PAINT));
}

TEST_F(Unpackers, TextThatCannotBeDrawnStillSucceeds)
{
    Bytes text;
    // Kind 0 takes the bitmap path, and the rectangle 0, 0, 8, 0 has no height. One byte follows
    // the 140-byte header, so the packet itself is valid and only the drawing is skipped.
    text.Put<DWORD>(KM_TEXTOUT).Put<DWORD>(141).Put<DWORD>(0).Zeros(4).Put<DWORD>(0).Put<LONG>(0).Put<LONG>(0)
        .Put<LONG>(8).Put<LONG>(0).Zeros(141 - 36); // a bitmap of no height
    Group({text.data});
    EXPECT_TRUE(KMUnpack(&dc_, KM_TEXTOUT));
    EXPECT_EQ(Drawn(), 0u);
}

} // namespace
} // namespace ddi::draw::test

namespace ddi::draw::test {
namespace {

TEST_F(Unpackers, PatternBlitWithAClipFillsEachClipRectangle)
{
    Bytes blit;
    // No source and no mask are announced: the blit fills 5, 5, 13, 13 with the solid brush found
    // at offset 60.
    blit.Put<DWORD>(KM_BITBLT).Put<DWORD>(0).Put<DWORD>(0).Put<DWORD>(1).Put<DWORD>(1).Put<LONG>(5).Put<LONG>(5)
        .Put<LONG>(13).Put<LONG>(13).Zeros(24).Put<DWORD>(kKMBrushSolid).Put<DWORD>(0xFF).Zeros(12)
        .Put<DWORD>(0xF0F0).Put<DWORD>(0).Append(ClipPacket(Rects(5)));
    Group({blit.data});
    EXPECT_TRUE(KMUnpack(&dc_, KM_BITBLT));
    // One draw is expected for each of the five clip rectangles, including those that start right
    // of the destination's edge at 13, such as 20..25.
    EXPECT_EQ(Drawn(), 5u);
    EXPECT_EQ(dc_.lLastError, 0);
}

} // namespace
} // namespace ddi::draw::test
