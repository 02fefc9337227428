/*
 * Builds a configuration's own ink table over a 17 x 17 x 17 grid of colours. ILBuildColorTable
 * gathers the wanted adjustments in a NodeSteps, copies the shipped table into a block of the
 * world and, when there is something to fold in, recomputes each node by way of a second,
 * unchanged load of that table. NodeSteps only borrows its pointers, so the tables and objects
 * behind them have to live until the rewrite is done. The mode record must be in the world
 * beforehand, and so must the converter, or no cache is made.
 */
#include "halftone/il_color_table.h"

#include "engine/imaging/color_adjuster.h"
#include "engine/imaging/plat_memory.h"
#include "engine/imaging/plat_resources.h"
#include "halftone/il_blocks.h"
#include "halftone/il_converter.h"
#include "halftone/il_ink_compensation.h"
#include "halftone/il_resources.h"

#include <cstring>

namespace {

constexpr uint32_t kCacheBytes = 4096 * 8;
constexpr uint32_t kCacheEmptyKey = 0xFFFFFFFF;

bool IsCurveCode(uint32_t code)
{
    return (code >= 1 && code <= 4) || (code >= 11 && code <= 14);
}

uint8_t GreyLevel(uint32_t r, uint32_t g, uint32_t b)
{
    // The weights add up to 100 and the 50 rounds to nearest, so the result stays in 0 to 255:
    // (200, 100, 50) gives (12450 + 50) / 100 = 125.
    return static_cast<uint8_t>((30 * r + 59 * g + 11 * b + 50) / 100);
}

uint8_t NodeColour(int node)
{
    // Spreads nodes 0 to 16 over 0 to 255: node 1 gives 15, node 8 gives 127 and node 16 gives
    // 255.
    return static_cast<uint8_t>((node * 255) >> 4);
}

uint32_t InkWord(uint8_t k, uint8_t c, uint8_t m, uint8_t y)
{
    return uint32_t{k} | (uint32_t{c} << 8) | (uint32_t{m} << 16) | (uint32_t{y} << 24);
}

// Everything that may be folded into the nodes.
struct NodeSteps {
    const uint8_t* tone = nullptr;
    const uint8_t* kCurve = nullptr;
    bool tint = false;
    const ColorAdjuster* adjuster = nullptr;
    const uint8_t* gains = nullptr; // C, M, Y, K
    const ILInkCompensation* compensation = nullptr;
    bool grey = false;
    bool blackOnly = false;

    uint8_t Tone(uint8_t v) const { return tone != nullptr ? tone[v] : v; }
    // grey is left out, so the caller has to test it as well: grey output needs a rewrite even
    // with nothing else set.
    bool Any() const { return tone != nullptr || tint || adjuster != nullptr || gains != nullptr || compensation != nullptr; }
};

uint32_t WithGains(uint32_t ink, const uint8_t* gains)
{
    const uint8_t k = ILApplyGain(static_cast<uint8_t>(ink), gains[3]);
    const uint8_t c = ILApplyGain(static_cast<uint8_t>(ink >> 8), gains[0]);
    const uint8_t m = ILApplyGain(static_cast<uint8_t>(ink >> 16), gains[1]);
    const uint8_t y = ILApplyGain(static_cast<uint8_t>(ink >> 24), gains[2]);
    return InkWord(k, c, m, y);
}

// The order matters: the tone curve first, then the tint, which reduces the colour to its grey
// level and replaces it from the ramp, then the adjuster on that result. The ink lookup comes
// last.
uint32_t ColourNode(const NodeSteps& s, const uint8_t* table, const uint8_t* nodes, uint8_t r, uint8_t g, uint8_t b)
{
    r = s.Tone(r);
    g = s.Tone(g);
    b = s.Tone(b);
    if (s.tint) {
        const uint8_t* warm = kTintRamp[GreyLevel(r, g, b)];
        r = warm[0];
        g = warm[1];
        b = warm[2];
    }
    if (s.adjuster != nullptr)
        s.adjuster->Apply(&r, &g, &b);
    return ILLookupInk(table, nodes, r, g, b);
}

// Tint and adjuster are not consulted for grey output. With black alone there is no ink lookup and
// kCurve must be set: the level is inverted, so white (255) reads kCurve[0] and level 0 reads
// kCurve[255].
uint32_t GreyNode(const NodeSteps& s, const uint8_t* table, const uint8_t* nodes, uint8_t r, uint8_t g, uint8_t b)
{
    const uint8_t level = s.Tone(GreyLevel(r, g, b));
    if (s.blackOnly)
        return InkWord(s.kCurve[255 - level], 0, 0, 0);
    return ILLookupInk(table, nodes, level, level, level);
}

void RewriteNodes(const NodeSteps& s, const uint8_t* untouched, const uint8_t* nodes, uint8_t* table)
{
    for (int i = 0; i <= 16; ++i) {
        for (int j = 0; j <= 16; ++j) {
            for (int k = 0; k <= 16; ++k) {
                const uint8_t r = NodeColour(i);
                const uint8_t g = NodeColour(j);
                const uint8_t b = NodeColour(k);
                uint32_t ink = s.grey ? GreyNode(s, untouched, nodes, r, g, b) : ColourNode(s, untouched, nodes, r, g, b);
                if (s.gains != nullptr)
                    ink = WithGains(ink, s.gains);
                if (s.compensation != nullptr)
                    ink = s.compensation->Apply(ink);
                // Blue varies fastest: node (1, 2, 3) is entry (1 * 17 + 2) * 17 + 3 = 326, at
                // byte 1304. Reading from the separate untouched table keeps nodes already written
                // here from feeding into later lookups.
                std::memcpy(table + ((i * 17 + j) * 17 + k) * 4, &ink, sizeof ink);
            }
        }
    }
}

// The guarded block of the world's ink table, locked for the rewrite.
class LockedBuffer {
public:
    // The lock can fail, so status() has to be checked before data() is used. The destructor
    // unlocks when the scope is left, early returns included.
    explicit LockedBuffer(HGLOBAL handle) : handle_(handle) { status_ = PlatLockGuarded(handle_, &data_); }
    ~LockedBuffer() { PlatUnlock(handle_); }
    LockedBuffer(const LockedBuffer&) = delete;
    LockedBuffer& operator=(const LockedBuffer&) = delete;
    int32_t status() const { return status_; }
    uint8_t* data() const { return static_cast<uint8_t*>(data_); }

private:
    HGLOBAL handle_;
    void* data_ = nullptr;
    int32_t status_;
};

int32_t LoadGains(ILWorld& world, const ILConfiguration& c)
{
    // A tone curve code alone is enough to load gains: with gain code 0 and tone curve code 1,
    // ILGainRow falls to row 2, the unity row, whose 4 bytes start at offset 8.
    if (!IsCurveCode(c.gainCode) && !IsCurveCode(c.toneCurveCode))
        return kILOk;
    ScopedTable gains;
    if (const int32_t status = gains.Load(kResInkGains, kGainTableBytes); status < 0)
        return status;
    std::memcpy(world.mode.gains, gains.data() + 4 * ILGainRow(c.gainCode), 4);
    world.mode.gainsLoaded = 1;
    return kILOk;
}

int32_t CopyInkTable(ILWorld& world)
{
    ScopedTable shipped;
    int32_t status = shipped.Load(world.mode.inkTableId, kInkTableBytes);
    if (status >= 0)
        status = ILAllocBuffer(world, kBlockInkTable, kInkTableBytes);
    if (status < 0)
        return status;
    LockedBuffer copy(world.perConfig.blocks[kBlockInkTable].handle);
    if (copy.status() < 0)
        return copy.status();
    std::memcpy(copy.data(), shipped.data(), kInkTableBytes);
    return ILLoadTable(world, kBlockNodeSelection, kResNodeSelection, kNodeSelectionBytes);
}

int32_t Rewrite(ILWorld& world, const NodeSteps& steps)
{
    ScopedTable untouched;
    int32_t status = untouched.Load(world.mode.inkTableId, kInkTableBytes);
    const void* nodes = nullptr;
    if (status >= 0)
        status = PlatLockResource(world.perConfig.blocks[kBlockNodeSelection].handle, &nodes);
    if (status < 0)
        return status;
    LockedBuffer table(world.perConfig.blocks[kBlockInkTable].handle);
    if (table.status() < 0)
        return table.status();
    RewriteNodes(steps, untouched.data(), static_cast<const uint8_t*>(nodes), table.data());
    return kILOk;
}

int32_t AllocCache(ILWorld& world)
{
    if (world.converter == nullptr || !world.converter->UsesCache())
        return kILOk;
    if (const int32_t status = ILAllocBuffer(world, kBlockConverterCache, kCacheBytes); status < 0)
        return status;
    LockedBuffer cache(world.perConfig.blocks[kBlockConverterCache].handle);
    if (cache.status() < 0)
        return cache.status();
    // Only the first four bytes are set here; the rest of the buffer stays as ILAllocBuffer left
    // it.
    std::memcpy(cache.data(), &kCacheEmptyKey, sizeof kCacheEmptyKey);
    return kILOk;
}

} // namespace

int ILGainRow(uint32_t gainCode)
{
    switch (gainCode) {
    case 12: case 13: case 14:
        return 0;
    case 11:
        return 1;
    case 1:
        return 3;
    case 2: case 3: case 4:
        return 4;
    default:
        return 2;
    }
}

uint16_t ILToneCurveId(uint32_t code)
{
    switch (code) {
    case 12: case 13: case 14:
        return kResToneCurveDarkest;
    case 11:
        return kResToneCurveDark;
    case 1:
        return kResToneCurveLight;
    case 2: case 3: case 4:
        return kResToneCurveLightest;
    default:
        return 0;
    }
}

uint8_t ILApplyGain(uint8_t value, uint8_t gain)
{
    const uint32_t product = uint32_t{value} * gain;
    // 200 x 160 = 32000 gives 250, while 205 x 160 = 32800 is capped at 255. Just below the limit,
    // 32767 / 128 is still 255, so the cast cannot wrap.
    return product >= 32768 ? 255 : static_cast<uint8_t>(product / 128);
}

int32_t ILBuildColorTable(ILWorld& world, const ILConfiguration& c)
{
    ILInkCompensation compensation;
    int32_t status = compensation.Start(c, world.geometry.planeSet);
    for (uint16_t i = 0; status >= 0 && i < c.planeCount; ++i)
        compensation.SetCalibration(c.planes[i].ink, c.planes[i].calibration);
    NodeSteps steps;
    ScopedTable tone;
    if (status >= 0 && ILToneCurveId(c.toneCurveCode) != 0) {
        status = tone.Load(ILToneCurveId(c.toneCurveCode), kByteMapBytes);
        steps.tone = tone.data();
    }
    ColorAdjuster adjuster(ColorAdjuster::UnlistedWhite::Neutral);
    const uint32_t* codes = c.colorAdjustCodes;
    if (codes[0] != 0 || codes[1] != 0 || codes[2] != 0) {
        adjuster.Select(codes[0], codes[1], codes[2]);
        steps.adjuster = &adjuster;
        // An adjuster replaces the tone curve instead of adding to it. A curve that failed to load
        // has already set status, though, and still stops the build.
        steps.tone = nullptr;
    }
    if (status >= 0)
        status = LoadGains(world, c);
    if (status >= 0)
        status = CopyInkTable(world);
    if (status < 0)
        return status;
    steps.gains = world.mode.gainsLoaded ? world.mode.gains : nullptr;
    steps.tint = c.tint != 0;
    steps.compensation = compensation.Active() ? &compensation : nullptr;
    steps.grey = c.grey != 0;
    steps.blackOnly = steps.grey && world.geometry.planeSet == kPlaneSetK;
    ScopedTable kCurve;
    if (steps.blackOnly) {
        if (status = kCurve.Load(world.mode.kCurveId, kByteMapBytes); status < 0)
            return status;
        steps.kCurve = kCurve.data();
    }
    // With nothing to fold in, the copy made by CopyInkTable is used as it stands.
    if (steps.Any() || steps.grey) {
        if (status = Rewrite(world, steps); status < 0)
            return status;
    }
    return AllocCache(world);
}
