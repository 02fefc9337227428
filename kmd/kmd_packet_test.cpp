// Drawing calls as KM packets: the bytes of each group and where the writes fall.
#include <gtest/gtest.h>
#include <numeric>

#include "kmd/expected_packets.h"
#include "kmd/kmd_test_support.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/clip.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/path.h"

namespace kmdtest {
namespace {

using qx::gdi::Brush;
using qx::gdi::Clip;
using qx::gdi::Path;
using qx::gdi::PaletteSpec;
using qx::gdi::Surface;
using qx::gdi::Xlate;

// A MIX holds the foreground operation in its low byte and the background one in the next, so both
// are set to copy.
constexpr MIX kCopy = R2_COPYPEN | (R2_COPYPEN << 8);

// Path points are 28.4 fixed point, so 10 becomes 160.
constexpr POINTFIX Fix(LONG x, LONG y)
{
    return {LTOFX(x), LTOFX(y)};
}

// The target side of the colour translations in these tests.
PaletteSpec DevicePalette()
{
    PaletteSpec desc;
    desc.mode = PAL_BGR;
    return desc;
}

// A source palette given by channel masks, from which the driver has to work out the 16-bit pixel
// layout.
PaletteSpec BitFields(ULONG red, ULONG green, ULONG blue)
{
    PaletteSpec desc;
    desc.mode = PAL_BITFIELDS;
    desc.redMask = red;
    desc.greenMask = green;
    desc.blueMask = blue;
    return desc;
}

std::vector<size_t> SizesOf(const std::vector<std::vector<BYTE>>& writes)
{
    std::vector<size_t> sizes;
    for (const auto& write : writes)
        sizes.push_back(write.size());
    return sizes;
}

// The clip-line records the engine gives for the path, as the reference for path data.
std::vector<BYTE> ClipLineRecords(Path& path, CLIPOBJ* clip, SURFOBJ* target, DWORD& count)
{
    PATHOBJ_vEnumStartClipLines(&path, clip, target, nullptr);
    std::vector<BYTE> bytes;
    count = 0;
    BOOL more = TRUE;
    // The enumerator returns FALSE together with the last record, which is still valid, so the
    // record is stored before the result is tested.
    while (more) {
        alignas(CLIPLINE) BYTE record[4096];
        more = PATHOBJ_bEnumClipLines(&path, sizeof record, reinterpret_cast<CLIPLINE*>(record));
        // A CLIPLINE has 24 bytes ahead of its runs, made of two fixed-point points, the style
        // state and the run count, and each run takes 8. Only these bytes are kept, because the
        // rest of the buffer was not written.
        const size_t length = 24 + 8 * reinterpret_cast<CLIPLINE*>(record)->c;
        bytes.insert(bytes.end(), record, record + length);
        ++count;
    }
    return bytes;
}

std::unique_ptr<Path> Rectangle(LONG left, LONG top, LONG right, LONG bottom)
{
    auto path = std::make_unique<Path>();
    path->MoveTo(Fix(left, top));
    path->LineTo(Fix(right, top));
    path->LineTo(Fix(right, bottom));
    path->LineTo(Fix(left, bottom));
    // Closing the figure supplies the left edge, back from (left, bottom) to the start.
    path->CloseFigure();
    return path;
}

using DrawingPackets = PageTest;

TEST_F(DrawingPackets, LineToUnderARectangularClipIsOneMarkedWrite)
{
    auto clip = Clip::Rect({100, 200, 900, 800});
    // The two colours have red and blue swapped, so the comparison shows which one reaches the
    // packet: the second.
    auto brush = Brush::Solid(0x00112233, 0x00332211);
    RECTL bounds{10, 20, 301, 401};
    ASSERT_TRUE(Get<PFN_DrvLineTo>(INDEX_DrvLineTo)(Surface(), clip.get(), brush.get(), 10, 20, 300, 400, &bounds,
                                                    kCopy));
    const RECTL clipRect{100, 200, 900, 800};
    const Bytes expected = LineToPacket(true, Solid(0x00332211), {10, 20}, {300, 400}, &bounds, kCopy)
                               .Append(ClipChunk(*clip, {&clipRect, 1}))
                               .Complete();
    // The packet and its clip chunk share one write. The assertion is fatal because the next lines
    // index the list.
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Writes()[0].size(), 89u);
    EXPECT_EQ(Compare(Writes()[0], expected), "same");
}

TEST_F(DrawingPackets, PaintSendsEvenATrivialClip)
{
    auto clip = Clip::Trivial({0, 0, 2400, 3138});
    auto brush = Brush::Solid(0x000000FF, 0x00FF0000);
    POINTL origin{3, 4};
    ASSERT_TRUE(Get<PFN_DrvPaint>(INDEX_DrvPaint)(Surface(), clip.get(), brush.get(), &origin, kCopy));
    // The clip's own bounds are expected as its single rectangle, although a trivial clip cuts
    // nothing away.
    const RECTL bounds{0, 0, 2400, 3138};
    const Bytes expected =
        PaintPacket(true, Solid(0x00FF0000), &origin, kCopy).Append(ClipChunk(*clip, {&bounds, 1})).Complete();
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Compare(Writes()[0], expected), "same");
}

// 1,000,000 bytes of bits: the packet, then the surface head announcing four pieces, then the
// pieces of at most 256 KB.
TEST_F(DrawingPackets, BitBltOfAMegabyteSourceGoesInBulkPieces)
{
    // 8000 pixels at one bit each make rows of 1000 bytes, and 1000 rows make the million. The
    // fill wraps round after 255.
    std::vector<BYTE> bits(1000000);
    std::iota(bits.begin(), bits.end(), BYTE{0});
    auto source = Surface::Create({{8000, 1000}, 1000, BMF_1BPP, true}, bits.data());
    const PaletteSpec twoColours{PAL_INDEXED, {0x000000, 0xFFFFFF}};
    Xlate xlate(twoColours, DevicePalette());
    RECTL target{0, 0, 8000, 1000};
    POINTL sourceOrigin{0, 0};
    ASSERT_TRUE(Get<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(Surface(), source.get(), nullptr, nullptr, &xlate, &target,
                                                    &sourceOrigin, nullptr, nullptr, nullptr, ROP4_SRCCOPY));
    // 88 bytes of packet and 50 of surface head, then three full pieces of 262144 bytes. These
    // make 786432, so 213568 are left for the fourth.
    EXPECT_EQ(SizesOf(Writes()), (std::vector<size_t>{88, 50, 262144, 262144, 262144, 213568}));
    BitBltFields fields;
    fields.source = true;
    fields.target = &target;
    fields.sourceOrigin = &sourceOrigin;
    fields.rop4 = ROP4_SRCCOPY;
    // The packet is expected without Complete() and the surface head with it, so the closing mark
    // sits on the head and the pieces after it are bare bits.
    EXPECT_EQ(Compare(Writes()[0], BitBltPacket(fields)), "same");
    const ULONG palette[] = {0x000000, 0xFFFFFF};
    EXPECT_EQ(Compare(Writes()[1], SurfaceHead(*source, palette).Complete()), "same");
    std::vector<BYTE> pieces;
    // Writes 0 and 1 are the packet and the head; joined in order, the others have to give back
    // the source bits exactly.
    for (size_t i = 2; i < Writes().size(); ++i)
        pieces.insert(pieces.end(), Writes()[i].begin(), Writes()[i].end());
    EXPECT_EQ(pieces, bits);
    // All six writes count as one group, whose type comes from the first.
    ASSERT_EQ(Log().groups.size(), 1u);
    EXPECT_EQ(Log().groups[0].type, KM_BITBLT);
}

// Clip rectangles go in chunks of at most 20, all of them before the surfaces.
TEST_F(DrawingPackets, ComplexClipGoesInBatchesBeforeTheSurfaces)
{
    std::vector<RECTL> rects;
    // Each rectangle is 5 wide and the next starts 10 further on, so they do not touch and stay 45
    // separate rectangles.
    for (LONG i = 0; i < 45; ++i)
        rects.push_back({10 * i, 0, 10 * i + 5, 100});
    auto clip = Clip::Region(rects);
    // 32 rows of 2 bytes, small enough to go out as a single piece.
    std::vector<BYTE> bits(64, 0x5A);
    auto source = Surface::Create({{16, 32}, 2, BMF_1BPP, true}, bits.data());
    RECTL target{0, 0, 450, 100};
    ASSERT_TRUE(Get<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(Surface(), source.get(), nullptr, clip.get(), nullptr, &target,
                                                    nullptr, nullptr, nullptr, nullptr, ROP4_SRCCOPY));
    BitBltFields fields;
    fields.source = true;
    fields.clip = true;
    fields.target = &target;
    fields.rop4 = ROP4_SRCCOPY;
    // The 45 rectangles split into 20, 20 and 5. Complete() is left out because the surface head
    // still follows in this group.
    const Bytes expected = BitBltPacket(fields)
                               .Append(ClipChunk(*clip, std::span(rects).subspan(0, 20)))
                               .Append(ClipChunk(*clip, std::span(rects).subspan(20, 20)))
                               .Append(ClipChunk(*clip, std::span(rects).subspan(40, 5)));
    // A chunk of n rectangles takes 17 + 16n bytes: 337 for 20 and 97 for 5. With the 88-byte
    // packet the first write is 859 bytes, and the surface head starts a write of its own.
    EXPECT_EQ(SizesOf(Writes()), (std::vector<size_t>{88 + 337 + 337 + 97, 50, 64}));
    EXPECT_EQ(Compare(Writes()[0], expected), "same");
    EXPECT_EQ(Compare(Writes()[1], SurfaceHead(*source, {}).Complete()), "same");
}

TEST_F(DrawingPackets, PaintUnderA45RectangleClipIsOneWrite)
{
    std::vector<RECTL> rects;
    for (LONG i = 0; i < 45; ++i)
        rects.push_back({0, 20 * i, 1000, 20 * i + 10});
    auto clip = Clip::Region(rects);
    auto brush = Brush::Solid(0x00804020, 0x00204080);
    ASSERT_TRUE(Get<PFN_DrvPaint>(INDEX_DrvPaint)(Surface(), clip.get(), brush.get(), nullptr, kCopy));
    // The three clip chunks come to 771 bytes and fit in the buffer behind the packet. No surface
    // follows, so the mark belongs to this one write.
    const Bytes expected = PaintPacket(true, Solid(0x00204080), nullptr, kCopy)
                               .Append(ClipChunk(*clip, std::span(rects).subspan(0, 20)))
                               .Append(ClipChunk(*clip, std::span(rects).subspan(20, 20)))
                               .Append(ClipChunk(*clip, std::span(rects).subspan(40, 5)))
                               .Complete();
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Compare(Writes()[0], expected), "same");
}

TEST_F(DrawingPackets, FillPathSendsItsClippedLinesThenTheClip)
{
    // The clip cuts the rectangle at the top, right and bottom, while the left edge at x = 100
    // stays inside, so the path data depends on the clip.
    auto clip = Clip::Rect({50, 50, 600, 700});
    auto path = Rectangle(100, 0, 900, 900);
    auto brush = Brush::Solid(0x00804020, 0x00204080);
    POINTL brushOrigin{1, 2};
    DWORD records = 0;
    // The reference is taken with the same path, clip and surface as the call, because all three
    // decide the records.
    const std::vector<BYTE> recordBytes = ClipLineRecords(*path, clip.get(), Surface(), records);
    ASSERT_TRUE(Get<PFN_DrvFillPath>(INDEX_DrvFillPath)(Surface(), path.get(), clip.get(), brush.get(), &brushOrigin,
                                                        kCopy, FP_WINDINGMODE));
    const RECTL clipRect{50, 50, 600, 700};
    // The path data comes ahead of the clip chunk, and the mark is set once for the whole group.
    const Bytes expected = FillPathPacket(true, true, Solid(0x00204080), &brushOrigin, kCopy, FP_WINDINGMODE)
                               .Append(PathDataChunk(records, recordBytes))
                               .Append(ClipChunk(*clip, {&clipRect, 1}))
                               .Complete();
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Compare(Writes()[0], expected), "same");
}

// A path the engine should break up first: its clipped lines do not join.
TEST_F(DrawingPackets, FillOfDisjointFiguresIsLeftToTheEngine)
{
    auto path = Rectangle(0, 0, 10, 10);
    // The second figure starts at (50, 50), well away from the closed square that ends at (10,
    // 10).
    path->MoveTo(Fix(50, 50));
    path->LineTo(Fix(60, 50));
    path->LineTo(Fix(60, 60));
    auto brush = Brush::Solid(0, 0);
    EXPECT_FALSE(Get<PFN_DrvFillPath>(INDEX_DrvFillPath)(Surface(), path.get(), nullptr, brush.get(), nullptr, kCopy,
                                                         FP_ALTERNATEMODE));
    EXPECT_TRUE(Writes().empty());
    // A refusal must not stop later drawing. This line is sent as usual, unlike the one after the
    // missing source in CopyBitsWithoutSourceReportsAMissingObject.
    EXPECT_TRUE(Get<PFN_DrvLineTo>(INDEX_DrvLineTo)(Surface(), nullptr, brush.get(), 0, 0, 1, 1, nullptr, kCopy));
    EXPECT_EQ(Writes().size(), 1u) << "no error flag";
}

// A path of curves is cancelled behind its packet; the engine calls again with lines.
TEST_F(DrawingPackets, BezierStrokeIsCancelledThenRetriedFlattened)
{
    Path curve;
    curve.MoveTo(Fix(100, 100));
    curve.BezierTo(Fix(200, 0), Fix(300, 200), Fix(400, 100));
    auto clip = Clip::Rect({0, 0, 500, 500});
    auto brush = Brush::Solid(0, 0);
    LINEATTRS attrs{};
    auto* strokePath = Get<PFN_DrvStrokePath>(INDEX_DrvStrokePath);
    // FALSE asks the engine to try again with simpler input; it is not reported as an error.
    EXPECT_EQ(strokePath(Surface(), &curve, clip.get(), nullptr, brush.get(), nullptr, &attrs, kCopy), FALSE);
    // The head and the line attributes have already gone out without the mark when the curve is
    // refused, so a cancel notice has to follow them.
    const Bytes head = StrokePathPacket(true, true, Solid(0), nullptr, true, kCopy).Append(LineAttrsChunk(attrs));
    ASSERT_EQ(Writes().size(), 2u);
    EXPECT_EQ(Compare(Writes()[0], head), "same");
    EXPECT_EQ(Compare(Writes()[1], Bytes().U32(0x80100000)), "same");
    // The cancel notice belongs to the group it ends and does not open a second one.
    ASSERT_EQ(Log().groups.size(), 1u);
    EXPECT_TRUE(Log().groups[0].cancelled);

    // Emptied so that the retry can be checked as write 0.
    ClearLog();
    const std::unique_ptr<Path> lines = curve.Flattened();
    DWORD records = 0;
    // The records come from the flattened path, since that is the one the second call receives.
    const std::vector<BYTE> recordBytes = ClipLineRecords(*lines, clip.get(), Surface(), records);
    EXPECT_EQ(strokePath(Surface(), lines.get(), clip.get(), nullptr, brush.get(), nullptr, &attrs, kCopy), TRUE);
    const RECTL clipRect{0, 0, 500, 500};
    const Bytes retry = StrokePathPacket(true, true, Solid(0), nullptr, true, kCopy)
                            .Append(LineAttrsChunk(attrs))
                            .Append(PathDataChunk(records, recordBytes))
                            .Append(ClipChunk(*clip, {&clipRect, 1}))
                            .Complete();
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Compare(Writes()[0], retry), "same");
}

// A stroke of one straight line whose style array sets the group's size.
class StyledStroke {
public:
    // Each style entry takes 4 bytes, so the count sets the size of the group in steps of 4. The
    // vector gets its full size here and is not resized later, which keeps pstyle valid.
    explicit StyledStroke(ULONG styles) : styles_(styles)
    {
        path_.MoveTo(Fix(10, 10));
        path_.LineTo(Fix(20, 10));
        for (ULONG i = 0; i < styles; ++i)
            styles_[i].l = static_cast<LONG>(i + 1);
        // Without the geometric flag the style lengths are integers, which is why the loop fills
        // the l member.
        attrs_.fl = LA_STYLED;
        attrs_.cstyle = styles;
        attrs_.pstyle = styles_.data();
    }

    BOOL Draw(PFN_DrvStrokePath strokePath, SURFOBJ* target)
    {
        return strokePath(target, &path_, nullptr, nullptr, brush_.get(), nullptr, &attrs_, kCopy);
    }

    // The expected bytes without the closing mark, which callers add where the last write falls.
    // Draw passes no clip, so no clip chunk is built.
    Bytes Group(SURFOBJ* target)
    {
        DWORD records = 0;
        const std::vector<BYTE> recordBytes = ClipLineRecords(path_, nullptr, target, records);
        return StrokePathPacket(true, false, Solid(0), nullptr, true, kCopy)
            .Append(LineAttrsChunk(attrs_))
            .Append(PathDataChunk(records, recordBytes));
    }

private:
    Path path_;
    std::vector<FLOAT_LONG> styles_;
    LINEATTRS attrs_{};
    std::unique_ptr<Brush> brush_ = Brush::Solid(0, 0);
};

TEST_F(DrawingPackets, GroupOfExactly4096BytesIsOneWrite)
{
    // The 40-byte packet, 16 + 4 * 999 = 4012 bytes of attributes and 44 of path data make 4096,
    // which just fills the buffer.
    StyledStroke stroke(999);
    ASSERT_TRUE(stroke.Draw(Get<PFN_DrvStrokePath>(INDEX_DrvStrokePath), Surface()));
    const Bytes expected = stroke.Group(Surface()).Complete();
    ASSERT_EQ(expected.Size(), 4096u);
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Compare(Writes()[0], expected), "same");
}

// A chunk larger than the buffer goes alone after what the buffer held, never split.
TEST_F(DrawingPackets, ChunkLargerThanTheBufferGoesAlone)
{
    StyledStroke stroke(1100);
    ASSERT_TRUE(stroke.Draw(Get<PFN_DrvStrokePath>(INDEX_DrvStrokePath), Surface()));
    // The attributes now take 4416 bytes, more than the 4096 of the buffer. The 40 bytes waiting
    // there are sent first, which keeps the order, then the attributes on their own, then the path
    // data.
    EXPECT_EQ(SizesOf(Writes()), (std::vector<size_t>{40, 16 + 4 * 1100, 44}));
    const std::vector<BYTE> group = stroke.Group(Surface());
    // Only the last 44 bytes, the path data, are compared, with the mark set on that chunk because
    // it closes the group. They are 12 bytes of chunk head and one 32-byte record with a single
    // run.
    EXPECT_EQ(Compare(Writes()[2], Bytes().Append(std::vector<BYTE>(group.end() - 44, group.end())).Complete()),
              "same");
}

// 16-bit sources tell the back end how their pixels are laid out.
TEST_F(DrawingPackets, SixteenBitSourceCarriesItsPixelLayout)
{
    struct Case {
        ULONG red, green, blue;
        WORD layout;
    };
    // Five bits for each channel give layout 1; six bits of green give layout 3.
    for (const Case& c : {Case{0x7C00, 0x03E0, 0x001F, 1}, Case{0xF800, 0x07E0, 0x001F, 3}}) {
        // Each case reads its writes from index 0, so those of the case before have to go.
        ClearLog();
        std::vector<BYTE> bits(8 * 2 * 4);
        auto source = Surface::Create({{8, 4}, 16, BMF_16BPP, true}, bits.data());
        Xlate xlate(BitFields(c.red, c.green, c.blue), DevicePalette());
        RECTL target{0, 0, 8, 4};
        ASSERT_TRUE(Get<PFN_DrvCopyBits>(INDEX_DrvCopyBits)(Surface(), source.get(), nullptr, &xlate, &target,
                                                            nullptr));
        // The packet, the surface head and the 64 bytes of pixels; the layout is carried in the
        // head, write 1.
        ASSERT_EQ(Writes().size(), 3u);
        EXPECT_EQ(Compare(Writes()[1], SurfaceHead(*source, {}, c.layout).Complete()), "same") << c.layout;
    }
}

TEST_F(DrawingPackets, CopyBitsWithoutSourceReportsAMissingObject)
{
    RECTL target{0, 0, 8, 4};
    // The call fails and the only write is the notice with code -16; no packet is started.
    EXPECT_FALSE(Get<PFN_DrvCopyBits>(INDEX_DrvCopyBits)(Surface(), nullptr, nullptr, nullptr, &target, nullptr));
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Compare(Writes()[0], ErrorNotice(-16)), "same");
    auto brush = Brush::Solid(0, 0);
    // After the error the hook still answers TRUE but sends nothing, so the write count stays at
    // 1.
    EXPECT_TRUE(Get<PFN_DrvLineTo>(INDEX_DrvLineTo)(Surface(), nullptr, brush.get(), 0, 0, 1, 1, nullptr, kCopy));
    EXPECT_EQ(Writes().size(), 1u) << "the job draws no more";
}

} // namespace
} // namespace kmdtest
