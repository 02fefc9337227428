// Driver enable, the device description the engine receives, and the banding surface.
#include <gtest/gtest.h>

#include "kmd/default_record.h"
#include "kmd/kmd_test_support.h"

namespace kmdtest {
namespace {

// The query type and the buffer size are refused with different errors. A buffer of 3 bytes fails
// but still reports the 4 bytes needed, so a caller can retry with the right size.
TEST(DriverEntry, QueryDriverInfoAnswersUserMode)
{
    Driver driver;
    auto* query = driver.Module().Export<BOOL(DWORD, PVOID, DWORD, PDWORD)>("DrvQueryDriverInfo");
    DWORD answer = 0;
    DWORD needed = 0;
    EXPECT_FALSE(query(2, &answer, sizeof answer, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(query(DRVQUERY_USERMODE, &answer, 3, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(needed, 4u);
    EXPECT_TRUE(query(DRVQUERY_USERMODE, &answer, sizeof answer, &needed));
    EXPECT_EQ(answer, static_cast<DWORD>(TRUE));
}

// The order of the table is pinned along with its contents. The count is asserted first, because
// the loop indexes the driver's table by the length of the expected list.
TEST(DriverEntry, EnableDriverHandsOutTheHookTableInOrder)
{
    Driver driver;
    const DRVENABLEDATA& data = driver.EnableData();
    EXPECT_EQ(data.iDriverVersion, DDI_DRIVER_VERSION_NT5);
    const std::vector<ULONG> order{0, 1, 7, 2, 3, 4, 57, 58, 35, 34, 33, 32, 18, 20, 19, 31, 17, 14, 15, 16, 12, 23, 24};
    ASSERT_EQ(data.c, order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(data.pdrvfn[i].iFunc, order[i]) << i;
        EXPECT_NE(data.pdrvfn[i].pfn, nullptr) << i;
    }
}

// Each call spoils one argument and keeps the others good, so the error can be tied to it: a
// version below the NT5 one, a record of 8 bytes, then no record at all.
TEST(DriverEntry, EnableDriverRefusesOldEnginesAndShortRecords)
{
    Driver driver;
    auto* enable = driver.Module().Export<BOOL(ULONG, ULONG, DRVENABLEDATA*)>("DrvEnableDriver");
    DRVENABLEDATA data{};
    EXPECT_FALSE(enable(0x10000, sizeof data, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_DRIVER_LEVEL));
    EXPECT_FALSE(enable(DDI_DRIVER_VERSION_NT5, 8, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(enable(DDI_DRIVER_VERSION_NT5, sizeof data, nullptr));
}

TEST(DeviceDescription, DevInfoOffersHalftoningOn24Bits)
{
    Driver driver;
    Device device(driver, nullptr);
    EXPECT_EQ(device.DevInfo().flGraphicsCaps, GCAPS_HALFTONE);
    EXPECT_EQ(device.DevInfo().iDitherFormat, BMF_24BPP);
    EXPECT_NE(device.DevInfo().hpalDefault, nullptr);
    EXPECT_EQ(device.DevInfo().cFonts, 0u);
}

// The sizes in millimetres are cut, not rounded: 2400 dots at 300 dpi are 8 inches or 203.2 mm,
// giving 203, and 3138 dots are 265.7 mm, giving 265. The physical page is 8.5 by 11 inches at 300
// dpi, and the offset of 75 leaves equal side margins: 75 + 2400 + 75 = 2550.
TEST(DeviceDescription, GdiInfoOfTheDefaultLetterPage)
{
    Driver driver;
    Device device(driver, nullptr);
    const GDIINFO& info = device.GdiInfo();
    EXPECT_EQ(info.ulVersion, 0x4008u);
    EXPECT_EQ(info.ulTechnology, DT_RASPRINTER);
    EXPECT_EQ(info.ulHorzSize, 203u);
    EXPECT_EQ(info.ulVertSize, 265u);
    EXPECT_EQ(info.ulHorzRes, 2400u);
    EXPECT_EQ(info.ulVertRes, 3138u);
    EXPECT_EQ(info.ptlPhysOffset.x, 75);
    EXPECT_EQ(info.ptlPhysOffset.y, 12);
    EXPECT_EQ(info.szlPhysSize.cx, 2550);
    EXPECT_EQ(info.szlPhysSize.cy, 3300);
    EXPECT_EQ(info.ulLogPixelsX, 300u);
    EXPECT_EQ(info.cBitsPixel, 24u);
    EXPECT_EQ(info.ulNumColors, 1000u);
    EXPECT_EQ(info.ulPrimaryOrder, PRIMARY_ORDER_CBA);
    EXPECT_EQ(info.ulHTPatternSize, HT_PATSIZE_SUPERCELL_M);
    EXPECT_EQ(info.ulHTOutputFormat, HT_FORMAT_24BPP);
    EXPECT_EQ(info.flHTFlags, 0x102u);
}

// A resolution in dpi and the aspect values the engine should be given for it.
struct AspectCase {
    WORD xDpi;
    WORD yDpi;
    ULONG aspectX;
    ULONG aspectY;
    ULONG aspectXY;
    LONG denStyleStep;
};

class AspectTest : public testing::TestWithParam<AspectCase> {};

// Both axes are halved the same number of times, which keeps their ratio: 2400 by 1200 becomes
// 1200 by 600, then 600 by 300. The diagonal value follows the x aspect alone, about 1.414 times
// it and cut to a whole number, so 600 gives 848. The style denominator is the x aspect divided by
// 25, so 600 gives 24. A zero y resolution leaves x unhalved at 2400.
TEST_P(AspectTest, FollowsTheResolutionHalvedBelow1000)
{
    const AspectCase& c = GetParam();
    PRIVDEVMODE record = LetterRecord();
    record.pdmXRes = c.xDpi;
    record.pdmYRes = c.yDpi;
    Driver driver;
    Device device(driver, &record);
    EXPECT_EQ(device.GdiInfo().ulAspectX, c.aspectX);
    EXPECT_EQ(device.GdiInfo().ulAspectY, c.aspectY);
    EXPECT_EQ(device.GdiInfo().ulAspectXY, c.aspectXY);
    EXPECT_EQ(device.GdiInfo().denStyleStep, c.denStyleStep);
    EXPECT_EQ(device.GdiInfo().xStyleStep, 1);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, AspectTest,
                         testing::Values(AspectCase{300, 300, 300, 300, 424, 12},
                                         AspectCase{2400, 1200, 600, 300, 848, 24},
                                         AspectCase{600, 2400, 150, 600, 212, 6},
                                         AspectCase{2400, 0, 2400, 0, 3393, 96}));

// Size in pixels and row length in bytes, with the stride held as a positive number.
struct Geometry {
    LONG width;
    LONG height;
    LONG stride;
};

// The values are copied out because the device, and the surface with it, ends when this function
// returns. A bottom-up bitmap has a negative lDelta, so it is negated to give the plain row
// length.
Geometry SurfaceOf(const PRIVDEVMODE& record)
{
    Driver driver;
    Device device(driver, &record);
    const SURFOBJ* surface = device.Surface();
    EXPECT_EQ(surface->iBitmapFormat, BMF_1BPP);
    EXPECT_EQ(surface->fjBitmap & BMF_TOPDOWN, 0) << "the band is bottom-up";
    return {surface->sizlBitmap.cx, surface->sizlBitmap.cy, -surface->lDelta};
}

// Gives the record a logical page of the stated size beside the Letter page's own 2400 by 3138, so
// the size of the surface shows which of the two geometries the driver chose.
PRIVDEVMODE LaidOut(WORD layout, WORD width, WORD height)
{
    PRIVDEVMODE record = LetterRecord();
    record.pdmLayout = layout;
    SetLogicalPage(record, PAGEGEOMETRY{100, 150, width, height, 10, 20, 2600, 3400});
    record.pdmLogXRes = 600;
    record.pdmLogYRes = 600;
    return record;
}

// At one bit per pixel, 2400 pixels fill exactly 300 bytes, already a multiple of four. One pixel
// more needs 301 bytes, which is padded to 304.
TEST(BandingSurface, RowsArePaddedToFourBytes)
{
    PRIVDEVMODE record = LetterRecord();
    const Geometry letter = SurfaceOf(record);
    EXPECT_EQ(letter.width, 2400);
    EXPECT_EQ(letter.height, 3138);
    EXPECT_EQ(letter.stride, 300);
    record.pdmPrintableWidth = 2401;
    EXPECT_EQ(SurfaceOf(record).stride, 304);
}

// A poster of size 3 divides both sides by three and drops the remainder: 4000 becomes 1333 and
// 5000 becomes 1666.
TEST(BandingSurface, CoversOneTileOfATiledLayout)
{
    PRIVDEVMODE poster = LaidOut(kLayoutPoster, 4000, 5000);
    poster.pdmPosterSize = 3;
    EXPECT_EQ(SurfaceOf(poster).width, 1333);
    EXPECT_EQ(SurfaceOf(poster).height, 1666);

    // For a half page the tile axis picks the side to divide: 1 halves the height to 2500, 0
    // halves the width to 2000.
    PRIVDEVMODE halves = LaidOut(kLayoutSecondHalf, 4000, 5000);
    halves.pdmTileAxis = 1;
    EXPECT_EQ(SurfaceOf(halves).width, 4000);
    EXPECT_EQ(SurfaceOf(halves).height, 2500);
    halves.pdmTileAxis = 0;
    EXPECT_EQ(SurfaceOf(halves).width, 2000);
    EXPECT_EQ(SurfaceOf(halves).height, 5000);

    // Layout 16 takes the laid-out page too, but undivided.
    EXPECT_EQ(SurfaceOf(LaidOut(16, 4000, 5000)).width, 4000);
}

// A poster size outside 1..5 prints the page as a normal one, in the normal page's geometry.
TEST(BandingSurface, PosterOfUnusableSizeIsANormalPage)
{
    // The values lie just below the usable range, just above it and at the top of a WORD. The
    // expected 2400 by 3138 is the Letter page, not the 4000 by 5000 that LaidOut asked for.
    for (WORD size : {0, 6, 0xFFFF}) {
        PRIVDEVMODE poster = LaidOut(kLayoutPoster, 4000, 5000);
        poster.pdmPosterSize = size;
        const Geometry geometry = SurfaceOf(poster);
        EXPECT_EQ(geometry.width, 2400) << size;
        EXPECT_EQ(geometry.height, 3138) << size;
        // The engine has to be told the same width as the surface has, or it would draw for a page
        // that does not match the band.
        Driver driver;
        Device device(driver, &poster);
        EXPECT_EQ(device.GdiInfo().ulHorzRes, 2400u) << size;
    }
}

// The laid-out geometry asked for by the job flags reaches the engine and the surface alike.
TEST(BandingSurface, LaidOutGeometryOfJobFlagsIsTheSurfaces)
{
    // The layout is the normal one here, so the flag alone switches the geometry. The width of 100
    // mm matches the first value LaidOut puts in the page geometry; it is not worked out from the
    // dots, since 3000 at 600 dpi would be 127 mm.
    PRIVDEVMODE record = LaidOut(kLayoutNormal, 3000, 4000);
    record.pdmFlags |= kJobFlagLaidOutGeometry;
    Driver driver;
    Device device(driver, &record);
    EXPECT_EQ(device.GdiInfo().ulHorzRes, 3000u);
    EXPECT_EQ(device.GdiInfo().ulVertRes, 4000u);
    EXPECT_EQ(device.GdiInfo().ulHorzSize, 100u);
    EXPECT_EQ(device.GdiInfo().ulLogPixelsX, 600u);
    EXPECT_EQ(device.Surface()->sizlBitmap.cx, 3000);
    EXPECT_EQ(device.Surface()->sizlBitmap.cy, 4000);
}

// The effect is read from the record inside the start packet, not from the device description. A
// word of 600 goes out as dmPrintQuality, while a zero y word goes out as -1 in dmYResolution.
TEST(BandingSurface, EngineResolutionWordsReplaceTheJobs)
{
    PRIVDEVMODE record = LetterRecord();
    record.pdmGdiXRes = 600;
    record.pdmGdiYRes = 0;
    Driver driver;
    BackEnd backEnd;
    Device device(driver, &record);
    const std::vector<BYTE> sent = RecordSentBy(device, backEnd);
    PRIVDEVMODE fields;
    std::memcpy(&fields, sent.data(), sizeof fields);
    EXPECT_EQ(fields.dm.dmPrintQuality, 600);
    EXPECT_EQ(fields.dm.dmYResolution, -1);
}

// Every hook finds its PDEV through the surface and checks both magic words.
TEST(DeviceChecks, HooksRefuseASurfaceWithoutOurPdev)
{
    Driver driver;
    BackEnd backEnd;
    // Empties the log, so that the last check sees only writes made by the refused calls.
    backEnd.Reset();
    Device device(driver, nullptr);
    // The false PDEV is real memory filled with one byte value, so the driver can read it and has
    // to refuse it by its contents.
    std::vector<BYTE> notAPdev(4096, 0x6B);
    // A copy of a good surface with only its dhpdev replaced, so a refusal can come from nothing
    // else in it.
    SURFOBJ stranger = *device.Surface();
    stranger.dhpdev = reinterpret_cast<DHPDEV>(notAPdev.data());
    POINTL origin{};
    RECTL rect{0, 0, 10, 10};
    SetLastError(0);
    EXPECT_FALSE(driver.Get<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(&stranger, nullptr, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(driver.Get<PFN_DrvStartBanding>(INDEX_DrvStartBanding)(&stranger, &origin));
    EXPECT_FALSE(driver.Get<PFN_DrvLineTo>(INDEX_DrvLineTo)(&stranger, nullptr, nullptr, 0, 0, 1, 1, &rect, 0));
    EXPECT_FALSE(driver.Get<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(&stranger, nullptr, nullptr, nullptr, nullptr, &rect,
                                                            nullptr, nullptr, nullptr, nullptr, 0xF0F0));
    // The refusal takes the form of each hook's return type: zero from the escape, a null handle
    // from DrvEnableSurface and FALSE from the rest.
    EXPECT_EQ(driver.Get<PFN_DrvEscape>(INDEX_DrvEscape)(&stranger, 5000, 0, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(driver.Get<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(stranger.dhpdev), nullptr);
    // The second PDEV is a good one, so it is the first argument that gets the call refused.
    EXPECT_FALSE(driver.Get<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV)(stranger.dhpdev, device.Pdev()));
    EXPECT_TRUE(backEnd.Log().writes.empty());
}

} // namespace
} // namespace kmdtest
