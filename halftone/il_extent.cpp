#include "halftone/il_extent.h"

#include <algorithm>
#include <cstring>

namespace {

using InputCallback = int32_t (*)(ILInputRow* rows, void* user);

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
    if (row.pixelCount == 0)
        return true;
    return row.pixels != nullptr && row.firstPixel + row.pixelCount <= row.width && row.step >= PixelSize(format);
}

class WhiteTest {
public:
    WhiteTest(const ILWorld& world, const ILInputRow& row) : world_(world), row_(row) {}
    bool operator()(int32_t x) const
    {
        const uint8_t* p = row_.pixels + static_cast<size_t>(x) * row_.step;
        switch (world_.config.inputFormat) {
        case kInputChunkyRow: {
            const size_t at = static_cast<size_t>(x) * row_.step;
            return world_.band.input[0].pixels[at] == 255 && world_.band.input[1].pixels[at] == 255 &&
                   world_.band.input[2].pixels[at] == 255;
        }
        case kInputRgb32:
            return p[1] == 255 && p[2] == 255 && p[3] == 255;
        case kInputIndex8: {
            const uint32_t ink = world_.band.palette[p[0]];
            return ink == 0 || (world_.config.planeCount == 6 && ink == 0xFFFFFFFF);
        }
        case kInputPlanes:
            return p[0] == 0;
        default:
            return p[0] == 255 && p[1] == 255 && p[2] == 255;
        }
    }

private:
    const ILWorld& world_;
    const ILInputRow& row_;
};

struct Run {
    int32_t first;
    int32_t end; // exclusive; first == end for a white row
};

Run NonWhite(const ILWorld& world, const ILInputRow& row, int32_t limit)
{
    const WhiteTest white(world, row);
    int32_t first = row.firstPixel;
    int32_t end = std::min<int32_t>(row.firstPixel + row.pixelCount, limit);
    while (first < end && white(first))
        ++first;
    while (end > first && white(end - 1))
        --end;
    return {first, end};
}

// The green and blue rows of format 0 are read wherever the red row announces pixels.
bool ChannelsPresent(const ILWorld& world)
{
    const ILInputRow* rows = world.band.input;
    return rows[0].pixelCount == 0 || (rows[1].pixels != nullptr && rows[2].pixels != nullptr);
}

// Pixels may be read up to the configured row width and the narrowest row handed over.
int32_t ReadLimit(const ILWorld& world)
{
    const uint32_t format = world.config.inputFormat;
    int32_t limit = world.config.rowWidth;
    if (format == kInputPlanes)
        return limit;
    for (int d = 0; d < DescriptorCount(format); ++d)
        limit = std::min<int32_t>(limit, world.band.input[d].width);
    return limit;
}

// Format 5: the union of the planes' runs, K positions in input pixels.
Run PlanesRun(const ILWorld& world)
{
    Run run{INT32_MAX, 0};
    for (int plane = 0; plane < 4; ++plane) {
        const ILInputRow& row = world.band.input[plane];
        if (row.pixelCount == 0)
            continue;
        const int32_t factor = plane == 0 ? std::max<int32_t>(world.geometry.kXFactor, 1) : 1;
        const Run own = NonWhite(world, row, row.width);
        if (own.first == own.end)
            continue;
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
    if (format > kInputPlanes)
        return kILRefused;
    if (callback == nullptr)
        return kILFault;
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
    const int32_t first = run.first & ~7;
    const int32_t end = std::min((run.end + 7) & ~7, limit);
    extent = {first, end - first, first * static_cast<int32_t>(row.step), 0};
    return kILOk;
}
