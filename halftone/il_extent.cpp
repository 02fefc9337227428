/*
 * Fetches an input row through the client's callback and finds the stretch of it that needs ink.
 * ILFetchInputRow fills the band's row descriptors; ILFindExtent must come after it, as it checks
 * those descriptors, trims white off both ends and stores the result in band.extent. White is 255
 * in each colour channel for RGB input, but zero ink for palette and plane input. The stored run
 * is widened to groups of eight pixels, cut at the read limit, or marked blank.
 */
#include "halftone/il_extent.h"

#include <algorithm>
#include <cstring>

namespace {

using InputCallback = int32_t (*)(ILInputRow* rows, void* user);

// Null can mean an unknown format or a callback the client never set; ILFetchInputRow tells the
// two apart.
InputCallback CallbackFor(const HTCB& htcb, uint32_t format)
{
    switch (format) {
    case kInputChunkyRow:
        return htcb.GetInputRasterChunkyRow;
    case kInputRgb32:
        return htcb.GetInputRaster32;
    case kInputIndex8:
        return htcb.GetInputRasterIndex8;
    case kInputRgb24:
        return htcb.GetInputRaster24;
    case kInputBgr24:
        return htcb.GetInputRasterBGR24;
    case kInputPlanes:
        return htcb.GetInputRasterPlanes;
    default:
        return nullptr;
    }
}

int DescriptorCount(uint32_t format)
{
    return format == kInputChunkyRow ? 3 : format == kInputPlanes ? 4 : 1;
}

// The least distance allowed between pixels. A row may use a larger step, since all reading goes
// by the step.
uint32_t PixelSize(uint32_t format)
{
    switch (format) {
    case kInputRgb32:
        return 4;
    case kInputRgb24: case kInputBgr24:
        return 3;
    default:
        return 1;
    }
}

// A row's present pixels must lie inside it, with bytes behind them.
bool Coherent(const ILInputRow& row, uint32_t format)
{
    // An empty row passes before its other fields are looked at, so its pointer may be null.
    if (row.pixelCount == 0)
        return true;
    return row.pixels != nullptr && row.firstPixel + row.pixelCount <= row.width && row.step >= PixelSize(format);
}

struct Run {
    int32_t first;
    int32_t end; // exclusive; first == end for a white row
};

// Trims the pixels `white` tells white off both ends of [first, end).
template <class White>
Run Trim(int32_t first, int32_t end, White white)
{
    // If all is white, the first loop reaches the end and the run is empty. White between two
    // inked pixels stays in the run.
    while (first < end && white(first))
        ++first;
    while (end > first && white(end - 1))
        --end;
    return {first, end};
}

uint64_t Word(const uint8_t* at)
{
    // Copied because a row may start at any address. Byte order does not matter, since the word is
    // only compared with all ones.
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Three channel rows of a byte per pixel: the white margins, most of a page, pass eight
// pixels at a time.
Run TrimChunky(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int32_t first, int32_t end)
{
    const auto whiteOctet = [&](int32_t x) { return (Word(red + x) & Word(green + x) & Word(blue + x)) == UINT64_MAX; };
    // The length test keeps the eight-byte reads inside the run. From 3 to 30 with the first ink
    // at 21, the octets at 3 and 11 pass, the one at 19 does not, and Trim walks the last two
    // pixels.
    while (end - first >= 8 && whiteOctet(first))
        first += 8;
    while (end - first >= 8 && whiteOctet(end - 8))
        end -= 8;
    return Trim(first, end, [&](int32_t x) { return (red[x] & green[x] & blue[x]) == 255; });
}

// The format is settled once for the row, not at every pixel.
Run NonWhite(const ILWorld& world, const ILInputRow& row, int32_t limit)
{
    const int32_t first = row.firstPixel;
    // A limit left of the first pixel gives an end before the start, which ILFindExtent takes as a
    // blank row.
    const int32_t end = std::min<int32_t>(row.firstPixel + row.pixelCount, limit);
    const uint8_t* pixels = row.pixels;
    const size_t step = row.step;
    switch (world.config.inputFormat) {
    case kInputChunkyRow: {
        const uint8_t* red = world.band.input[0].pixels;
        const uint8_t* green = world.band.input[1].pixels;
        const uint8_t* blue = world.band.input[2].pixels;
        // Reading eight pixels as one word works only when their bytes lie side by side.
        if (step == 1)
            return TrimChunky(red, green, blue, first, end);
        return Trim(first, end, [&](int32_t x) {
            const size_t at = static_cast<size_t>(x) * step;
            return red[at] == 255 && green[at] == 255 && blue[at] == 255;
        });
    }
    case kInputRgb32:
        return Trim(first, end, [&](int32_t x) {
            const uint8_t* p = pixels + static_cast<size_t>(x) * step;
            // The colours are in bytes 1 to 3; byte 0 has no say in whether a pixel is white.
            return p[1] == 255 && p[2] == 255 && p[3] == 255;
        });
    case kInputIndex8: {
        const uint32_t* palette = world.band.palette;
        // With six inks, two palette values leave the paper white: 0 and all ones. With any other
        // count all ones is ink and must stay in the run.
        const bool sixInks = world.config.planeCount == 6;
        return Trim(first, end, [&](int32_t x) {
            const uint32_t ink = palette[pixels[static_cast<size_t>(x) * step]];
            return ink == 0 || (sixInks && ink == 0xFFFFFFFF);
        });
    }
    case kInputPlanes:
        return Trim(first, end, [&](int32_t x) { return pixels[static_cast<size_t>(x) * step] == 0; });
    default:
        return Trim(first, end, [&](int32_t x) {
            const uint8_t* p = pixels + static_cast<size_t>(x) * step;
            return p[0] == 255 && p[1] == 255 && p[2] == 255;
        });
    }
}

// The green and blue rows of format 0 are read wherever the red row announces pixels.
bool ChannelsPresent(const ILWorld& world)
{
    // Needed besides Coherent, which accepts a row without pixels and with a null pointer, while
    // the trimming reads all three rows over the run of the first.
    const ILInputRow* rows = world.band.input;
    return rows[0].pixelCount == 0 || (rows[1].pixels != nullptr && rows[2].pixels != nullptr);
}

// Pixels may be read up to the configured row width and the narrowest row handed over.
int32_t ReadLimit(const ILWorld& world)
{
    const uint32_t format = world.config.inputFormat;
    int32_t limit = world.config.rowWidth;
    // Plane rows are measured against their own widths in PlanesRun, because the black one may
    // have several positions per input pixel and its width is no measure of the others.
    if (format == kInputPlanes)
        return limit;
    for (int d = 0; d < DescriptorCount(format); ++d)
        limit = std::min<int32_t>(limit, world.band.input[d].width);
    return limit;
}

// Format 5: the union of the planes' runs, K positions in input pixels.
Run PlanesRun(const ILWorld& world)
{
    // Starts as an inside-out run, so the first plane with ink sets both ends through min and max.
    // If no plane has any, the last line turns it into an empty run.
    Run run{INT32_MAX, 0};
    for (int plane = 0; plane < 4; ++plane) {
        const ILInputRow& row = world.band.input[plane];
        if (row.pixelCount == 0)
            continue;
        // A factor of 0 counts as 1, which keeps the divisions below defined.
        const int32_t factor = plane == 0 ? std::max<int32_t>(world.geometry.kXFactor, 1) : 1;
        const Run own = NonWhite(world, row, row.width);
        if (own.first == own.end)
            continue;
        // The start rounds down and the end up, so no black dot falls outside: positions 5 to 11
        // at a factor of 2 become pixels 2 to 6.
        run.first = std::min(run.first, own.first / factor);
        run.end = std::max(run.end, (own.end + factor - 1) / factor);
    }
    return run.first < run.end ? run : Run{0, 0};
}

} // namespace

int32_t ILFetchInputRow(ILWorld& world, void* user)
{
    const uint32_t format = world.config.inputFormat;
    const InputCallback callback = CallbackFor(world.htcb, format);
    // An unknown format is refused, while a known one whose callback is missing is a fault.
    if (format > kInputPlanes)
        return kILRefused;
    if (callback == nullptr)
        return kILFault;
    // Fields the callback leaves alone then read as zero, so a row it does not describe counts as
    // empty and not as the row before.
    std::memset(world.band.input, 0, sizeof world.band.input);
    return callback(world.band.input, user);
}

int32_t ILFindExtent(ILWorld& world)
{
    const uint32_t format = world.config.inputFormat;
    for (int d = 0; d < DescriptorCount(format); ++d) {
        if (!Coherent(world.band.input[d], format))
            return kILRefused;
    }
    if (format == kInputChunkyRow && !ChannelsPresent(world))
        return kILRefused;
    const ILInputRow& row = world.band.input[0];
    const int32_t limit = ReadLimit(world);
    const Run run = format == kInputPlanes ? PlanesRun(world) : NonWhite(world, row, limit);
    ILExtent& extent = world.band.extent;
    if (run.first >= run.end) {
        extent = {0, 0, 0, 1};
        return kILOk;
    }
    // A run of 13 to 30 becomes 8 to 32, giving {8, 24, 24, 0} at 3 bytes per pixel. With a limit
    // of 30 the end stays at 30 and the width is 22, so a width need not be a multiple of eight.
    const int32_t first = run.first & ~7;
    const int32_t end = std::min((run.end + 7) & ~7, limit);
    extent = {first, end - first, first * static_cast<int32_t>(row.step), 0};
    return kILOk;
}
