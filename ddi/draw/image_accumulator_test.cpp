/*
 * Checks the accumulator through the fixture's recording planes: a band given to AddBand must
 * cause no recorded call until a flush, and the calls recorded then show the pixels, source part
 * and destination each band was drawn with. Gradient makes the pixels and Call wraps them as the
 * image call that AddBand takes. The tests cover joining with one correction, pictures left
 * uncorrected, source offsets, and drawing failures with their effect on the job's error status.
 */
#include "ddi/draw/image_accumulator.h"

#include "ddi/draw/draw_fixture.h"
#include "ddi/draw/drawmode.h"
#include "ddi/draw/win16.h"
#include "tests/support/machine_root.h"

namespace ddi::draw::test {
namespace {

class Accumulator : public DrawFixture {
protected:
    Accumulator()
    {
        UsePlanes(false, true);
        accumulator_ = std::make_unique<ImageAccumulator>(&dc_);
    }

    // A band of 24-bit pixels with a gradient, 32 wide and `rows` high.
    struct Band {
        BITMAPINFO info{};
        std::vector<BYTE> bits;
    };
    // The bytes run from 100 to 99 + spread, so a spread of 60 gives 100 to 159. A row of 32
    // pixels is 96 bytes, already a multiple of 4, and needs no padding.
    static Band Gradient(int rows, int spread)
    {
        Band band;
        band.info.bmiHeader = {40, 32, rows, 1, 24, BI_RGB, static_cast<DWORD>(96 * rows), 0, 0, 0, 0};
        band.bits.resize(96 * rows);
        for (size_t i = 0; i < band.bits.size(); ++i)
            band.bits[i] = static_cast<BYTE>(100 + (i * 7) % spread);
        return band;
    }
    // The result points into the band and the mode, so both must stay alive and in place at least
    // until AddBand returns.
    ImageCall Call(const Band& band, SHORT y, DRAWMODE& mode) const
    {
        const auto rows = static_cast<WORD>(band.info.bmiHeader.biHeight);
        return {0, y, 32, static_cast<SHORT>(rows), 0, 0, 32, rows, band.bits.data(), &band.info, 0x00CC0020,
                nullptr, &mode, nullptr, 0, nullptr, 0};
    }

    // A member of the derived fixture, so it is destroyed before the dc_ it points to.
    std::unique_ptr<ImageAccumulator> accumulator_;
};

TEST_F(Accumulator, AdjoiningBandsGetOneAnalysis)
{
    qx::test::ScopedMachineRoot root;
    DRAWMODE mode = MakeDrawMode(kRop2CopyPen, kOpaque, kWhite, 0);
    std::vector<Band> bands;
    // All bands are built before the first call, because a growing vector would move the info that
    // a call points to.
    for (int i = 0; i < 20; ++i)
        bands.push_back(Gradient(4, 60));
    // Each band starts where the one before it ends: 0, 4, 8 and so on to 76.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(accumulator_->AddBand(Call(bands[i], static_cast<SHORT>(4 * i), mode)));
    EXPECT_TRUE(planes_.calls.empty());
    accumulator_->Finish();
    // Twenty bands count as one flushed picture, although each is still drawn by a call of its
    // own.
    EXPECT_EQ(accumulator_->Flushed(), 1u);
    EXPECT_EQ(accumulator_->Corrected(), 1u);
    ASSERT_EQ(planes_.calls.size(), 20u);
    // One set of tables for all bands: equal bands come out equal, and corrected.
    for (const RecordedCall& call : planes_.calls)
        EXPECT_EQ(call.bits, planes_.calls[0].bits);
    EXPECT_NE(planes_.calls[0].bits, bands[0].bits);
    EXPECT_EQ(dc_.adwBackEnd1549[0], 1u);
}

TEST_F(Accumulator, SmallOrBusyPicturesAndOtherBandsAreLeftAlone)
{
    qx::test::ScopedMachineRoot root;
    DRAWMODE mode = MakeDrawMode(kRop2CopyPen, kOpaque, kWhite, 0);
    Band tiny = Gradient(1, 60); // 32 pixels
    tiny.info.bmiHeader.biWidth = 32;
    ASSERT_TRUE(accumulator_->AddBand(Call(tiny, 0, mode)));
    accumulator_->Flush();
    ASSERT_EQ(planes_.calls.size(), 1u);
    EXPECT_EQ(planes_.calls[0].bits, tiny.bits);

    planes_.calls.clear();
    // 32 by 8 is 256 pixels, well past the minimum of 64, so only the deviation can rule this
    // picture out.
    Band busy = Gradient(8, 256);
    // i / 3 is the pixel number: black and white pixels alternate, which puts the mean midway and
    // every pixel about 127 from it.
    for (size_t i = 0; i < busy.bits.size(); ++i)
        busy.bits[i] = (i / 3) % 2 == 0 ? 0 : 255; // luminance deviation far above 70
    ASSERT_TRUE(accumulator_->AddBand(Call(busy, 0, mode)));
    accumulator_->Flush();
    ASSERT_EQ(planes_.calls.size(), 1u);
    EXPECT_EQ(planes_.calls[0].bits, busy.bits);
    EXPECT_EQ(accumulator_->Corrected(), 0u);

    // Stretch mode 3 is not a band: it is refused and flushes what was pending.
    Band band = Gradient(4, 60);
    ASSERT_TRUE(accumulator_->AddBand(Call(band, 0, mode)));
    DRAWMODE halftone = mode;
    SetDrawModeField<WORD>(halftone, kStretchBltModeAt, 3);
    planes_.calls.clear();
    // The band adjoins the pending one at row 4 and differs from it only in the stretch mode, so
    // the mode alone causes the refusal.
    EXPECT_FALSE(accumulator_->AddBand(Call(band, 4, halftone)));
    EXPECT_EQ(planes_.calls.size(), 1u);
    EXPECT_EQ(accumulator_->Pending(), 0u);
}

// A band taken from a part of a wider bitmap is drawn from that part, at every source x.
TEST_F(Accumulator, ABandIsDrawnFromItsOwnSourceColumns)
{
    qx::test::ScopedMachineRoot root;
    DRAWMODE mode = MakeDrawMode(kRop2CopyPen, kOpaque, kWhite, 0);
    const Band band = Gradient(4, 60);
    for (const WORD srcX : {WORD{0}, WORD{5}, WORD{16}}) {
        SCOPED_TRACE(srcX);
        planes_.calls.clear();
        // The part reaches to the right edge of the bitmap: 32, 27 and 16 columns for the three
        // offsets.
        const auto width = static_cast<WORD>(32 - srcX);
        const ImageCall call{10, 20, static_cast<SHORT>(width), 4, srcX, 0, width, 4, band.bits.data(), &band.info,
                             0x00CC0020, nullptr, &mode, nullptr, 0, nullptr, 0};
        ASSERT_TRUE(accumulator_->AddBand(call));
        EXPECT_EQ(accumulator_->Flush(), 0);
        ASSERT_EQ(planes_.calls.size(), 1u);
        EXPECT_EQ(planes_.calls[0].srcX, srcX);
        EXPECT_EQ(planes_.calls[0].srcY, 0);
        EXPECT_EQ(planes_.calls[0].srcWidth, width);
        EXPECT_EQ(planes_.calls[0].destX, 10);
        EXPECT_EQ(planes_.calls[0].destY, 20);
    }
}

// A held picture whose drawing fails fails the flush and the job, as drawing it at once would.
TEST_F(Accumulator, APictureThatCannotBeDrawnFailsTheJob)
{
    qx::test::ScopedMachineRoot root;
    DRAWMODE mode = MakeDrawMode(kRop2CopyPen, kOpaque, kWhite, 0);
    const Band first = Gradient(4, 60);
    const Band second = Gradient(4, 60);
    ASSERT_TRUE(accumulator_->AddBand(Call(first, 0, mode)));
    ASSERT_TRUE(accumulator_->AddBand(Call(second, 4, mode)));
    planes_.failImages = true;
    EXPECT_EQ(accumulator_->Flush(), kDDIFault);
    EXPECT_EQ(dc_.lLastError, kDDIFault);
    // The bands are dropped even though drawing failed, so a later flush does not try them again.
    EXPECT_EQ(accumulator_->Pending(), 0u);
    // A failure already recorded keeps its own status.
    dc_.lLastError = kDDICancelled;
    ASSERT_TRUE(accumulator_->AddBand(Call(first, 0, mode)));
    // The planes still fail, so Flush returns its own status while the earlier one stays in the
    // device context.
    EXPECT_EQ(accumulator_->Flush(), kDDIFault);
    EXPECT_EQ(dc_.lLastError, kDDICancelled);
}

} // namespace
} // namespace ddi::draw::test
