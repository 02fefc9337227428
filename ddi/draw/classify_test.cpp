/*
 * Checks how colours enter the page palette, when palette collection stops, and which drawing
 * turns a light page heavy. The tests call the classifier directly on a fixture page whose palette
 * is partly filled, then read the outcome from page_, job_ and the page-scan map. Primitives and
 * images are registered by passing a null area with scanPass set, while a non-null area asks the
 * map instead. Calls within a test build on each other's state, so their order matters.
 */
#include "ddi/draw/classify.h"

#include <functional>

#include "ddi/draw/draw_fixture.h"
#include "ddi/draw/win16.h"

namespace ddi::draw::test {
namespace {

// Colours enter in pairs, one from the low end and its complement from the high end. With both
// ends filled here, slots 3 to 252 stay free: 250 slots, room for 125 colours.
class Palette : public DrawFixture {
protected:
    Palette()
    {
        // 0xFFFFFFFF marks a free slot. It cannot be confused with white, which is 0x00FFFFFF in
        // slot 255.
        std::fill(std::begin(page_->pageData.palette), std::end(page_->pageData.palette), 0xFFFFFFFFu);
        for (unsigned index : {0u, 1u, 2u, 253u, 254u, 255u})
            page_->pageData.palette[index] = index * 0x010101u;
        // Matches the last slot filled at the low end, so the first colour entered gets slot 3.
        page_->paletteMark = 2;
        job_.colourPlaneCode = 3;
        page_->colour.format = 10;
    }
};

TEST_F(Palette, ColoursAndTheirComplements)
{
    // 0x7F7F7F and 0x808080 add up to 0xFFFFFF, so entering the first also supplies the second, at
    // 255 - 3 = 252.
    const DWORD first = DDIColorToPhysical(&dc_, 0x7F7F7F);
    EXPECT_EQ(first, kPaletteIndex | 3u);
    EXPECT_EQ(DDIColorToPhysical(&dc_, 0x808080), kPaletteIndex | 252u);
    EXPECT_EQ(DDIColorToPhysical(&dc_, 0x7F7F7F), first);
    // Black and white come back as plain colours without the index tag, although slots 0 and 255
    // hold them.
    EXPECT_EQ(DDIColorToPhysical(&dc_, 0), 0u);
    EXPECT_EQ(DDIColorToPhysical(&dc_, 0xFFFFFF), 0xFFFFFFu);
    EXPECT_EQ(DDIColorPlaneIndex(&dc_, 0x808080), kPaletteIndex | 252u);
    // A miss takes the nearest entry, never black.
    EXPECT_EQ(DDIColorPlaneIndex(&dc_, 0x7E7F7F), kPaletteIndex | 3u);
}

TEST_F(Palette, TheHundredAndTwentySixthColourTurnsThePaletteOff)
{
    // The run ends at 0x100000 + 124 * 0x10 = 0x1007C0. No two of its colours are complements, so
    // each takes its own pair and together they use up the 250 free slots.
    for (DWORD i = 0; i < 125; ++i)
        ASSERT_NE(DDIColorToPhysical(&dc_, 0x100000 + i * 0x10), kPaletteFull) << i;
    EXPECT_EQ(DDIColorToPhysical(&dc_, 0x300000), kPaletteFull);
    EXPECT_EQ(job_.paletteCollection, 0u);
    EXPECT_EQ(DDIColorToPhysical(&dc_, 0x300010), kPaletteFull);
    // Entries stay sorted: every colour entered is found again.
    EXPECT_NE(DDIColorToPhysical(&dc_, 0x100000 + 60 * 0x10), kPaletteFull);
}

TEST_F(Palette, NonCopyOperationsAndImagesRefuseThePalette)
{
    job_.scanPass = 1;
    DDIBrush brush;
    const LogBrush red{kBrushSolidStyle, 0x0000FF, 0, 0, nullptr};
    RealizeObject(&dc_, kObjectBrush, &red, &brush);
    DRAWMODE mode{};
    // Rop2 7 is R2_XORPEN, which combines with what is on the page.
    mode.Rop2 = 7;
    KVPOINT corners[2] = {{0, 0}, {10, 10}};
    DDIClassifyOutput(page_.get(), &dc_, 6, 2, corners, nullptr, &brush, &mode, nullptr, nullptr, nullptr);
    EXPECT_EQ(page_->paletteWord, 1u);
    PSIAREA area{0, 0, 10, 10, {}};
    PSIGetAreaInfo(page_->pageScan, &area, &dc_, &page_->pageData);
    EXPECT_EQ(area.dwClass[kAreaNonCopy], 1u);
    EXPECT_EQ(area.dwClass[kAreaColour], 1u);
    // The XOR fill is noted in paletteWord and in the map, yet collection stays on; the image
    // below is what ends it.
    EXPECT_EQ(job_.paletteCollection, 1u);

    BITMAPINFO info{};
    info.bmiHeader = {40, 4, 4, 1, 24, BI_RGB, 48, 0, 0, 0, 0};
    const ImageCall image{0, 0, 4, 4, 0, 0, 4, 4, nullptr, &info, 0x00CC0020, nullptr, nullptr, nullptr, 0, nullptr, 0};
    DDIClassifyImage(page_.get(), &dc_, image, nullptr);
    EXPECT_EQ(job_.paletteCollection, 0u);
    RealizeObject(&dc_, kDeleteBrush, &brush, nullptr);
}

TEST_F(Palette, EightBitTablesAreClassifiedOnceWhileTheyRepeat)
{
    job_.scanPass = 1;
    // Room for a full 256-entry table, although the header declares two colours in use.
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 4 * 256, 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    info->bmiHeader = {40, 4, 4, 1, 8, BI_RGB, 16, 0, 0, 2, 0};
    // RGBQUAD runs blue, green, red, so entry 0 is pure red; the zeroed entries are black.
    info->bmiColors[0] = {0, 0, 0xFF, 0};
    const ImageCall image{0, 0, 4, 4, 0, 0, 4, 4, nullptr, info, 0x00CC0020, nullptr, nullptr, nullptr, 0, nullptr, 0};
    DDIClassifyImage(page_.get(), &dc_, image, nullptr);
    const WORD entries = page_->paletteMark;
    info->bmiColors[1] = {0, 0xFF, 0, 0};
    page_->paletteMark = entries;
    job_.cachedClassification[3] = 1;
    // The same table again: nothing new enters the palette.
    info->bmiColors[1] = {0, 0, 0, 0};
    DDIClassifyImage(page_.get(), &dc_, image, nullptr);
    EXPECT_EQ(page_->paletteMark, entries);
}

// The page stays light through lines and text; area fills of either rule and images make it
// heavy. The scan pass notes that the page has objects.
TEST_F(Palette, AreaFillsAndImagesMakeThePageHeavy)
{
    job_.scanPass = 1;
    DRAWMODE mode{};
    mode.Rop2 = 13;
    KVPOINT points[4] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    BITMAPINFO info{};
    info.bmiHeader = {40, 4, 4, 1, 24, BI_RGB, 48, 0, 0, 0, 0};
    const ImageCall image{0, 0, 4, 4, 0, 0, 4, 4, nullptr, &info, 0x00CC0020, nullptr, nullptr, nullptr, 0, nullptr, 0};
    // The style is captured by value because the parameter is gone by the time the returned
    // closure runs; the other captures refer to locals that outlive the loop.
    const auto outputOf = [&](WORD style) {
        return [&, style] { DDIClassifyOutput(page_.get(), &dc_, style, 4, points, nullptr, nullptr, &mode, nullptr, nullptr, nullptr); };
    };
    const struct {
        const char* what;
        std::function<void()> classify;
        WORD light;
    } cases[] = {
        {"polyline", outputOf(kStylePolyline), 1},
        {"wide polyline", outputOf(kStyleWidePolyline), 1},
        {"rectangle", outputOf(kStyleRectangle), 0},
        {"scanlines", outputOf(kStyleScanlines), 0},
        {"alternate polygon", outputOf(kStyleAlternatePolygon), 0},
        {"winding polygon", outputOf(kStyleWindingPolygon), 0},
        {"image", [&] { DDIClassifyImage(page_.get(), &dc_, image, nullptr); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both flags are set again for each case, since the case before may have cleared them.
        SetLightPage(page_->pageData, true);
        job_.noObjectYet = 1;
        c.classify();
        EXPECT_EQ(PageBackEndOf(page_->pageData).lightPage, c.light);
        EXPECT_EQ(job_.noObjectYet, 0u);
    }
    // Asking the map in the marking pass clears the flag too, and leaves the scan-pass note alone.
    SetLightPage(page_->pageData, true);
    job_.noObjectYet = 1;
    // scanPass is still 1 here; the non-null area is what makes the call a query.
    PSIAREA area{};
    DDIClassifyOutput(page_.get(), &dc_, kStyleRectangle, 2, points, nullptr, nullptr, &mode, nullptr, nullptr, &area);
    EXPECT_EQ(PageBackEndOf(page_->pageData).lightPage, 0);
    EXPECT_EQ(job_.noObjectYet, 1u);
}

} // namespace
} // namespace ddi::draw::test
