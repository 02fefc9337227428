/*
 * Plays recorded pages into pixels the tests can inspect, and builds the text packets they feed
 * in. PlayMono opens the page, renders its list band by band into one reused one-bit buffer,
 * copies each band into a raster of one byte per pixel, and closes the page. The raster's counting
 * and bounding methods then work on that copy alone. TextPacket lays out a single block: the
 * header first, then the face name, the string and the glyph positions, each found through an
 * offset stored in the header.
 */
#include "render/text/text_test_support.h"

#include <algorithm>
#include <cstring>

#include "inc/km_packets.h"
#include "render/engine/render_engine.h"
#include "render/rpl_playback.h"

namespace qx::render::test {

int PageRaster::Count() const
{
    return static_cast<int>(std::count(ink.begin(), ink.end(), BYTE{1}));
}

KVRECT PageRaster::Bounds() const
{
    // Left and top start at the largest SHORT and right and bottom at 0, so the first inked pixel
    // replaces all four: ink at (3, 5) alone gives 3, 5, 4, 6. A page without ink returns these
    // start values, with left greater than right.
    KVRECT box{SHORT{0x7FFF}, SHORT{0x7FFF}, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (Ink(x, y))
                box = {std::min<SHORT>(box.left, static_cast<SHORT>(x)), std::min<SHORT>(box.top, static_cast<SHORT>(y)),
                       std::max<SHORT>(box.right, static_cast<SHORT>(x + 1)),
                       std::max<SHORT>(box.bottom, static_cast<SHORT>(y + 1))};
    return box;
}

PageRaster PlayMono(RecordedPage& recorded)
{
    PAGESTUFFtag& page = recorded.page;
    PageRaster raster{page.sWidth, page.wRows, {}};
    raster.ink.assign(static_cast<size_t>(raster.width) * raster.height, 0);
    // A page that fails to open comes back at full size with no ink, so a test notices it by its
    // count of 0.
    if (REOpenPage(&recorded.list, nullptr, kModeMono0, nullptr, &recorded.job.dc, &page, 0) != 0)
        return raster;
    BITMAP_DESC band{};
    band.bmWidth = page.sWidth;
    band.bmHeight = page.wBandHeight;
    // Rows are padded to whole 32-bit units: a width of 100 gives 131 / 32 = 4 units, or 16 bytes.
    band.bmWidthBytes = static_cast<WORD>((page.sWidth + 31) / 32 * 4);
    band.bmPlanes = 1;
    band.bmBitsPixel = 1;
    std::vector<BYTE> rows(static_cast<size_t>(band.bmWidthBytes) * band.bmHeight);
    band.bmBits = rows.data();
    for (WORD b = 0; b < page.wBands; ++b) {
        // Ink is a 0 bit, so paper is all ones. The buffer serves each band in turn, and without
        // the refill ink of the band before would show again.
        std::fill(rows.begin(), rows.end(), 0xFF);
        // The list counts bands from 1, while b counts from 0 to place the rows on the page.
        RLRenderRPL(&recorded.list, static_cast<WORD>(b + 1), &band, 0, 0xFFFF);
        const int first = b * page.wBandHeight;
        // The last band may reach below the page: with 100 rows and bands of 64, the second one
        // contributes 36.
        const int count = std::min<int>(page.wBandHeight, raster.height - first);
        for (int r = 0; r < count; ++r)
            for (int x = 0; x < raster.width; ++x)
                raster.ink[static_cast<size_t>(first + r) * raster.width + x] =
                    (rows[static_cast<size_t>(r) * band.bmWidthBytes + x / 8] & (0x80 >> (x % 8))) == 0 ? 1 : 0;
    }
    REClosePage(RLEngineHolder(&recorded.list));
    return raster;
}

std::vector<BYTE> TextPacket(std::u16string_view face, std::u16string_view text, LONG em, LONG x, LONG y, LONG advance,
                             const RECTL& ink, DWORD colour, DWORD style)
{
    constexpr LONG kUnitsPerEm = 2048;
    KM_TEXTOUT_PACKET head{};
    head.dwType = KM_TEXTOUT;
    head.rclText = ink;
    head.fwdUnitsPerEm = kUnitsPerEm;
    head.fsSelection = style;
    // Glyph units shrink to pixels by em / 2048, so an em of 512 gives a scale of 0.25 on both
    // axes.
    const FLOAT scale = static_cast<FLOAT>(em) / kUnitsPerEm;
    const FLOAT xform[6] = {scale, 0, 0, scale, 0, 0};
    std::memcpy(head.xform, xform, sizeof xform);
    head.cGlyphs = static_cast<DWORD>(text.size());
    head.crForeground = colour;
    head.dpFamilyName = sizeof head;
    // The extra character is a terminating zero. It is never copied; it stays from the zero-filled
    // packet.
    head.dpString = head.dpFamilyName + static_cast<DWORD>((face.size() + 1) * 2);
    head.dpGlyphPositions = head.dpString + static_cast<DWORD>((text.size() + 1) * 2);
    head.cjSize = head.dpGlyphPositions + static_cast<DWORD>(8 * text.size());
    std::vector<BYTE> packet(head.cjSize, 0);
    std::memcpy(packet.data(), &head, sizeof head);
    std::memcpy(packet.data() + head.dpFamilyName, face.data(), 2 * face.size());
    std::memcpy(packet.data() + head.dpString, text.data(), 2 * text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const POINTL at{x + static_cast<LONG>(i) * advance, y};
        std::memcpy(packet.data() + head.dpGlyphPositions + 8 * i, &at, sizeof at);
    }
    return packet;
}

} // namespace qx::render::test
