#include "halftone/il_converter.h"

#include "engine/imaging/plat_system.h"
#include "halftone/il_bytes.h"
#include "halftone/il_lookup_avx2.h"
#include "halftone/il_row_split.h"
#include "platform/win/cpu_features.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// Where one plane's converted bytes go for this run.
struct PlaneOut {
    uint8_t* row = nullptr; // the row buffer
    int32_t at = 0;         // next dot to write
    int32_t factor = 0;     // dots per input pixel
    const uint8_t* mapEven = nullptr; // split tables of a non-square plane
    const uint8_t* mapOdd = nullptr;
};

// The planes of the run: K, C, M, Y by ink slot, and the ink shifts of the present ones.
struct RunOut {
    PlaneOut planes[4];
    int present[4] = {};
    int count = 0;
};

constexpr int kInkShift[4] = {0, 8, 16, 24}; // K, C, M, Y in the ink word

PlaneOut PlaneFor(ILWorld& world, int row, bool black, int32_t firstPixel, int32_t pixelCount)
{
    const ILGeometry& g = world.geometry;
    PlaneOut out;
    out.factor = black ? g.kTotalXFactor : g.cTotalXFactor;
    out.row = world.inkRows[row].row;
    out.at = firstPixel * out.factor;
    world.inkRows[row].firstPixel = out.at;
    world.inkRows[row].pixelCount = pixelCount * out.factor;
    if (black ? g.kNonSquare : g.cNonSquare) {
        out.mapEven = Locked(world, black ? kBlockSplitKEven : kBlockSplitColourEven);
        out.mapOdd = Locked(world, black ? kBlockSplitKOdd : kBlockSplitColourOdd);
    }
    return out;
}

// Step 1: the rows of every present plane start at the run's first pixel.
RunOut StartRows(ILWorld& world, int32_t firstPixel, int32_t pixelCount)
{
    RunOut run;
    for (int slot = kSlotK; slot <= kSlotY; ++slot) {
        const int row = ILRowOfInk(world, slot);
        run.planes[slot] = row >= 0 ? PlaneFor(world, row, slot == kSlotK, firstPixel, pixelCount) : PlaneOut{};
        if (run.planes[slot].row != nullptr)
            run.present[run.count++] = slot;
    }
    return run;
}

void WriteDots(PlaneOut& plane, uint8_t value)
{
    for (int32_t i = 0; i < plane.factor; ++i, ++plane.at) {
        const uint8_t* map = plane.mapEven == nullptr ? nullptr : (plane.at & 1) ? plane.mapOdd : plane.mapEven;
        plane.row[plane.at] = map != nullptr ? map[value] : value;
    }
}

void WritePixel(RunOut& run, uint32_t ink)
{
    for (int i = 0; i < run.count; ++i) {
        const int slot = run.present[i];
        WriteDots(run.planes[slot], static_cast<uint8_t>(ink >> kInkShift[slot]));
    }
}

void SkipPixels(RunOut& run, int32_t pixels)
{
    for (PlaneOut& plane : run.planes)
        plane.at += pixels * plane.factor;
}

// Zeroes the dots of pixels [from, to) of every plane, in whole 4-byte words.
void ZeroStretch(RunOut& run, int32_t from, int32_t to)
{
    for (const PlaneOut& plane : run.planes) {
        if (plane.row == nullptr || to <= from)
            continue;
        const int32_t bytes = ((to - from) * plane.factor + 3) & ~3;
        std::memset(plane.row + from * plane.factor, 0, static_cast<size_t>(bytes));
    }
}

// Where a format keeps red, green and blue inside one pixel.
struct PixelLayout {
    uint32_t size;
    uint8_t red, green, blue;
};

PixelLayout LayoutOf(uint32_t format)
{
    switch (format) {
    case kInputRgb32:
        return {4, 1, 2, 3};
    case kInputBgr24:
        return {3, 2, 1, 0};
    default:
        return {3, 0, 1, 2};
    }
}

// Reads pixels of one row in one of the packed formats (1, 3, 4) or palette indices (2).
class PackedSource {
public:
    PackedSource(const ILWorld& world, PixelLayout layout) : layout_(layout)
    {
        const ILInputRow& in = world.band.input[0];
        step_ = in.step;
        pixels_ = in.pixels;
    }
    Rgb Read(int32_t pixel) const
    {
        const uint8_t* p = pixels_ + static_cast<size_t>(pixel) * step_;
        return {p[layout_.red], p[layout_.green], p[layout_.blue]};
    }
    uint8_t Index(int32_t pixel) const { return pixels_[static_cast<size_t>(pixel) * step_]; }
    bool Repeatable() const { return step_ == layout_.size; }
    bool SameAsPrevious(const ILPreviousRow& previous, int32_t pixel) const
    {
        const size_t offset = static_cast<size_t>(pixel) * step_;
        return std::memcmp(pixels_ + offset, previous.pixels[0] + offset, 4 * layout_.size) == 0;
    }
    void Remember(ILPreviousRow& previous) const { previous.pixels[0] = pixels_; }

private:
    PixelLayout layout_;
    uint32_t step_ = 0;
    const uint8_t* pixels_ = nullptr;
};

// Reads pixels of three channel rows (format 0), all advanced by the first row's step.
class ChunkySource {
public:
    explicit ChunkySource(const ILWorld& world)
    {
        step_ = world.band.input[0].step;
        for (int c = 0; c < 3; ++c)
            channels_[c] = world.band.input[c].pixels;
    }
    Rgb Read(int32_t pixel) const
    {
        const size_t offset = static_cast<size_t>(pixel) * step_;
        return {channels_[0][offset], channels_[1][offset], channels_[2][offset]};
    }
    bool Repeatable() const { return step_ == 1; }
    bool SameAsPrevious(const ILPreviousRow& previous, int32_t pixel) const
    {
        for (int c = 0; c < 3; ++c) {
            if (std::memcmp(channels_[c] + pixel, previous.pixels[c] + pixel, 4) != 0)
                return false;
        }
        return true;
    }
    void Remember(ILPreviousRow& previous) const
    {
        for (int c = 0; c < 3; ++c)
            previous.pixels[c] = channels_[c];
    }

private:
    uint32_t step_ = 0;
    const uint8_t* channels_[3] = {};
};

// The converter cache: 4096 entries of key and ink word.
uint32_t CacheKey(Rgb c)
{
    return ((uint32_t{c.b} << 16) | (uint32_t{c.g} << 8) | c.r) & 0xFEFEFEu;
}

size_t CacheIndex(Rgb c)
{
    return ((c.r >> 1) & 15u) | (((c.g >> 1) & 15u) << 4) | (((c.b >> 1) & 15u) << 8);
}

uint8_t Toggled(uint8_t value, uint8_t& toggle)
{
    const uint8_t t = value == 255 ? 0 : (value & 1);
    const uint8_t result = static_cast<uint8_t>(value + (toggle & t));
    toggle ^= t;
    return result;
}

// Writes pixels into every plane of the run the general way: split tables, any dot width.
class PlaneWriter {
public:
    explicit PlaneWriter(RunOut& run) : run_(run) {}
    void Put(uint32_t ink) { WritePixel(run_, ink); }
    void Skip(int32_t pixels) { SkipPixels(run_, pixels); }

private:
    RunOut& run_;
};

// Square planes at one or two dots per pixel, nearly every page: the pixels written through
// pointers held in registers (the plane records in memory were reloaded after every byte
// written, which may alias them).
template <int Count>
class DirectWriter {
public:
    explicit DirectWriter(const RunOut& run)
    {
        for (int i = 0; i < Count; ++i) {
            const PlaneOut& plane = run.planes[run.present[i]];
            out_[i] = plane.row + plane.at;
            factor_[i] = plane.factor;
            shift_[i] = kInkShift[run.present[i]];
        }
    }
    void Put(uint32_t ink)
    {
#pragma GCC unroll 4
        for (int i = 0; i < Count; ++i) {
            const auto value = static_cast<uint8_t>(ink >> shift_[i]);
            out_[i][0] = value;
            out_[i][factor_[i] - 1] = value;
            out_[i] += factor_[i];
        }
    }
    void Skip(int32_t pixels)
    {
        for (int i = 0; i < Count; ++i)
            out_[i] += pixels * factor_[i];
    }

protected:
    uint8_t* out_[Count];
    int32_t factor_[Count];
    int shift_[Count];
};

#if defined(QX_HALFTONE_AVX2)
// The direct writer of the AVX2 loop, which also takes whole groups: one shuffle spreads
// the group's four ink words to each plane's four (or eight) dots, stored at once.
template <int Count>
class ShuffleWriter : public DirectWriter<Count> {
public:
    explicit ShuffleWriter(const RunOut& run) : DirectWriter<Count>(run)
    {
        for (int i = 0; i < Count; ++i) {
            uint8_t spread[16];
            std::memset(spread, 0x80, sizeof spread); // a set top bit gives a zero byte
            const int factor = this->factor_[i];
            for (int dot = 0; dot < 4 * factor; ++dot)
                spread[dot] = static_cast<uint8_t>(4 * (dot / factor) + this->shift_[i] / 8);
            spread_[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(spread));
        }
    }
    [[gnu::target("avx2")]] void PutGroup(const uint32_t (&inks)[4])
    {
        const __m128i words = _mm_setr_epi32(static_cast<int>(inks[0]), static_cast<int>(inks[1]),
                                             static_cast<int>(inks[2]), static_cast<int>(inks[3]));
#pragma GCC unroll 4
        for (int i = 0; i < Count; ++i) {
            const __m128i dots = _mm_shuffle_epi8(words, spread_[i]);
            if (this->factor_[i] == 1) {
                const int32_t four = _mm_cvtsi128_si32(dots);
                std::memcpy(this->out_[i], &four, sizeof four);
            } else {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(this->out_[i]), dots);
            }
            this->out_[i] += 4 * this->factor_[i];
        }
    }

private:
    __m128i spread_[Count];
};
#endif

template <class Writer>
concept GroupWriter = requires(Writer writer, const uint32_t (&inks)[4]) { writer.PutGroup(inks); };

// Whether a group of four pixels is left as the row above has it.
template <class Source>
bool SkipsGroup(const Source& source, const ILPreviousRow* previous, int32_t pixel)
{
    return previous != nullptr && source.SameAsPrevious(*previous, pixel);
}

// Groups of four pixels (a group equal to the row above is skipped), then the pixels left
// over after the last group. The ink function is a copy of the caller's: its state then
// stays in registers instead of being stored after every pixel, as the row bytes written
// might alias it. Returns the copy as the run leaves it.
template <class Writer, class Source, class InkOf>
InkOf WritePixels(Writer writer, const Source& source, InkOf inkOf, const ILPreviousRow* previous, int32_t x,
                 int32_t n)
{
    int32_t pixel = x;
    for (int32_t group = 0; group < n / 4; ++group, pixel += 4) {
        if (SkipsGroup(source, previous, pixel)) {
            writer.Skip(4);
            continue;
        }
        if constexpr (GroupWriter<Writer>) {
            const uint32_t inks[4] = {inkOf(pixel), inkOf(pixel + 1), inkOf(pixel + 2), inkOf(pixel + 3)};
            writer.PutGroup(inks);
        } else {
            for (int32_t i = 0; i < 4; ++i)
                writer.Put(inkOf(pixel + i));
        }
    }
    for (; pixel < x + n; ++pixel)
        writer.Put(inkOf(pixel));
    return inkOf;
}

// Whether every plane of the run takes the direct writer.
bool DirectFits(const RunOut& run)
{
    for (int i = 0; i < run.count; ++i) {
        const PlaneOut& plane = run.planes[run.present[i]];
        if (plane.mapEven != nullptr || plane.factor < 1 || plane.factor > 2)
            return false;
    }
    return true;
}

template <template <int> class Direct, class Source, class InkOf>
InkOf ConvertPixelsWith(RunOut& run, const Source& source, InkOf& inkOf, const ILPreviousRow* previous, int32_t x,
                       int32_t n)
{
    if (DirectFits(run)) {
        switch (run.count) {
        case 1:
            return WritePixels(Direct<1>(run), source, inkOf, previous, x, n);
        case 3:
            return WritePixels(Direct<3>(run), source, inkOf, previous, x, n);
        case 4:
            return WritePixels(Direct<4>(run), source, inkOf, previous, x, n);
        default:
            break;
        }
    }
    return WritePixels(PlaneWriter(run), source, inkOf, previous, x, n);
}

template <class Source, class InkOf>
InkOf ConvertPixels(RunOut& run, const Source& source, InkOf& inkOf, const ILPreviousRow* previous, int32_t x,
                    int32_t n)
{
    return ConvertPixelsWith<DirectWriter>(run, source, inkOf, previous, x, n);
}

struct ScalarLookup {
    static uint32_t Ink(const uint8_t* table, const uint8_t* nodes, Rgb c)
    {
        return ILLookupInk(table, nodes, c.r, c.g, c.b);
    }
};

// Runs of one colour (flat areas, enlarged pixels) look their ink up once.
template <class Lookup>
class LastInk {
public:
    LastInk(const uint8_t* table, const uint8_t* nodes) : table_(table), nodes_(nodes) {}
    uint32_t Of(Rgb c)
    {
        if (!known_ || c.r != last_.r || c.g != last_.g || c.b != last_.b) {
            known_ = true;
            last_ = c;
            lastInk_ = Lookup::Ink(table_, nodes_, c);
        }
        return lastInk_;
    }

private:
    const uint8_t* table_;
    const uint8_t* nodes_;
    Rgb last_{0, 0, 0};
    uint32_t lastInk_ = 0;
    bool known_ = false;
};

// The ink of every pixel interpolated.
template <class Source, class Lookup>
class InterpolatedInk {
public:
    InterpolatedInk(const uint8_t* table, const uint8_t* nodes, const Source& source)
        : ink_(table, nodes), source_(source)
    {
    }
    uint32_t operator()(int32_t pixel) { return ink_.Of(source_.Read(pixel)); }

private:
    LastInk<Lookup> ink_;
    Source source_; // a copy, so its row pointers stay in registers
};

// The toggling converters' ink of every pixel interpolated, the toggle bytes carried in the
// function: a part of a run starts from the toggles its first pixel meets, found by passing
// over the pixels before it.
template <class Source, class Lookup>
class ToggledInk {
public:
    ToggledInk(const uint8_t* table, const uint8_t* nodes, const Source& source, const uint8_t (&toggle)[3])
        : ink_(table, nodes), source_(source), toggle_{toggle[0], toggle[1], toggle[2]}
    {
    }
    uint32_t operator()(int32_t pixel)
    {
        const Rgb c = source_.Read(pixel);
        return ink_.Of({Toggled(c.r, toggle_[0]), Toggled(c.g, toggle_[1]), Toggled(c.b, toggle_[2])});
    }
    // The toggles after converting pixels [x, x + n) from here, in the groups of the pixel loop.
    void Pass(const ILPreviousRow* previous, int32_t x, int32_t n)
    {
        int32_t pixel = x;
        for (int32_t group = 0; group < n / 4; ++group, pixel += 4) {
            if (!SkipsGroup(source_, previous, pixel))
                Flip(pixel, 4);
        }
        Flip(pixel, x + n - pixel);
    }
    const uint8_t (&Toggles() const)[3] { return toggle_; }

private:
    void Flip(int32_t from, int32_t count)
    {
        uint8_t flips[3] = {0, 0, 0};
        for (int32_t pixel = from; pixel < from + count; ++pixel) {
            const Rgb c = source_.Read(pixel);
            Toggled(c.r, flips[0]);
            Toggled(c.g, flips[1]);
            Toggled(c.b, flips[2]);
        }
        for (int c = 0; c < 3; ++c)
            toggle_[c] ^= flips[c];
    }

    LastInk<Lookup> ink_;
    Source source_;
    uint8_t toggle_[3];
};

template <class InkOf>
concept CarriesToggles = requires(InkOf inkOf, const ILPreviousRow* previous) { inkOf.Pass(previous, 0, 0); };

#if defined(QX_HALFTONE_AVX2)
struct Avx2Lookup {
    [[gnu::target("avx2")]] static uint32_t Ink(const uint8_t* table, const uint8_t* nodes, Rgb c)
    {
        return ILLookupInkAvx2(table, nodes, c.r, c.g, c.b);
    }
};

// The pixels of the AVX2 lookup: the whole loop is compiled for AVX2 with its callees
// inlined, so the lookup and the shuffles inline too.
template <class Source, template <class, class> class Ink>
[[gnu::target("avx2"), gnu::flatten]] Ink<Source, Avx2Lookup> ConvertPixels(RunOut& run, const Source& source,
                                                                            Ink<Source, Avx2Lookup>& inkOf,
                                                                            const ILPreviousRow* previous, int32_t x,
                                                                            int32_t n)
{
    return ConvertPixelsWith<ShuffleWriter>(run, source, inkOf, previous, x, n);
}
#endif

// Two parts of a run converted side by side: every pixel's ink depends on that pixel alone
// (and on the toggles, which part 1 passes over part 0 for), the parts meet at a group of
// four, and each part has its own copy of the ink function.
template <class Source, class InkOf>
struct RunParts {
    const RunOut* run;
    const Source* source;
    const InkOf* inkOf;
    std::optional<InkOf>* end; // the ink function as part 1 leaves it
    const ILPreviousRow* above;
    int32_t x;
    int32_t left; // pixels of part 0
    int32_t n;

    static void Convert(void* context, int part)
    {
        const RunParts& parts = *static_cast<const RunParts*>(context);
        RunOut out = *parts.run;
        InkOf inkOf = *parts.inkOf;
        if (part == 0) {
            ConvertPixels(out, *parts.source, inkOf, parts.above, parts.x, parts.left);
            return;
        }
        if constexpr (CarriesToggles<InkOf>)
            inkOf.Pass(parts.above, parts.x, parts.left);
        SkipPixels(out, parts.left);
        parts.end->emplace(
            ConvertPixels(out, *parts.source, inkOf, parts.above, parts.x + parts.left, parts.n - parts.left));
    }
};

// The conversion of a run, shared by every class: row descriptors, row-repeat set-up, the
// pixels, and the previous-row memory. `splittable`: the ink function keeps no state that
// one pixel leaves for the next but what it can pass over (toggles; a cache it cannot), so
// a partner may take a part. Returns the ink function as the run leaves it.
template <class Source, class InkOf>
InkOf ConvertRun(ILWorld& world, const Source& source, InkOf inkOf, bool splittable)
{
    const ILExtent& extent = world.band.extent;
    ILPreviousRow& previous = world.band.previous;
    const int32_t x = extent.firstPixel;
    const int32_t n = extent.width;
    RunOut run = StartRows(world, x, n);
    const bool repeat = previous.pixels[0] != nullptr && source.Repeatable();
    if (repeat) {
        if (x < previous.firstPixel)
            ZeroStretch(run, x, previous.firstPixel);
        if (previous.firstPixel + previous.pixelCount < x + n)
            ZeroStretch(run, previous.firstPixel + previous.pixelCount, x + n);
    }
    const ILPreviousRow* above = repeat ? &previous : nullptr;
    std::optional<InkOf> end;
    if (splittable && world.rowSplit != nullptr && world.rowSplit->Worth(n)) {
        RunParts<Source, InkOf> parts{&run, &source, &inkOf, &end, above, x, (n / 2) & ~3, n};
        world.rowSplit->Run(RunParts<Source, InkOf>::Convert, &parts);
    } else {
        end.emplace(ConvertPixels(run, source, inkOf, above, x, n));
    }
    source.Remember(previous);
    previous.firstPixel = x;
    previous.pixelCount = n;
    previous.byteOffset = extent.byteOffset;
    ILFinishRows(world, world.config.planeCount);
    return std::move(*end);
}

template <class Source>
Source SourceOf(const ILWorld& world);

template <>
PackedSource SourceOf<PackedSource>(const ILWorld& world)
{
    return PackedSource(world, LayoutOf(world.config.inputFormat));
}

template <>
ChunkySource SourceOf<ChunkySource>(const ILWorld& world)
{
    return ChunkySource(world);
}

#if defined(QX_HALFTONE_AVX2)
bool HasAvx2()
{
    return IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE) != FALSE;
}
#endif

// The plain converters: optional toggling, then the cache, then the interpolation. The cache
// only spares lookups: where the processor has AVX2 its lookup is used instead, which lets a
// partner convert part of the run.
template <class Source>
class CachingConverter final : public ILColorConverter {
public:
    using ILColorConverter::ILColorConverter;
    uint32_t UsesCache() const override { return 1; }
    void Convert(ILWorld& world) override
    {
        const uint8_t* table = Locked(world, kBlockInkTable);
        const uint8_t* nodes = Locked(world, kBlockNodeSelection);
        const Source source = SourceOf<Source>(world);
#if defined(QX_HALFTONE_AVX2)
        if (avx2_)
            return ConvertUncached(world, source, table, nodes);
#endif
        uint8_t* cache = Locked(world, kBlockConverterCache);
        ConvertRun(world, source, [&](int32_t pixel) {
            Rgb c = source.Read(pixel);
            if (toggleEnable_)
                c = {Toggled(c.r, toggle_[0]), Toggled(c.g, toggle_[1]), Toggled(c.b, toggle_[2])};
            uint8_t* entry = cache + 8 * CacheIndex(c);
            const uint32_t key = CacheKey(c);
            if (ReadU32(entry, 0) == key)
                return ReadU32(entry, 1);
            const uint32_t ink = ILLookupInk(table, nodes, c.r, c.g, c.b);
            std::memcpy(entry, &key, sizeof key);
            std::memcpy(entry + 4, &ink, sizeof ink);
            return ink;
        }, false);
    }

private:
#if defined(QX_HALFTONE_AVX2)
    void ConvertUncached(ILWorld& world, const Source& source, const uint8_t* table, const uint8_t* nodes)
    {
        if (!toggleEnable_) {
            ConvertRun(world, source, InterpolatedInk<Source, Avx2Lookup>(table, nodes, source), true);
            return;
        }
        const auto end = ConvertRun(world, source, ToggledInk<Source, Avx2Lookup>(table, nodes, source, toggle_), true);
        std::copy_n(end.Toggles(), 3, toggle_);
    }

    const bool avx2_ = HasAvx2();
#endif
};

// The twins made for processors with multimedia extensions: no toggling and no cache,
// every pixel interpolated. They give the bytes of the plain converters without toggling.
template <class Source>
class InterpolatingConverter final : public ILColorConverter {
public:
    using ILColorConverter::ILColorConverter;
    uint32_t UsesCache() const override { return 0; }
    void Convert(ILWorld& world) override
    {
        const uint8_t* table = Locked(world, kBlockInkTable);
        const uint8_t* nodes = Locked(world, kBlockNodeSelection);
        const Source source = SourceOf<Source>(world);
#if defined(QX_HALFTONE_AVX2)
        if (avx2_) {
            ConvertRun(world, source, InterpolatedInk<Source, Avx2Lookup>(table, nodes, source), true);
            return;
        }
#endif
        ConvertRun(world, source, InterpolatedInk<Source, ScalarLookup>(table, nodes, source), true);
    }

private:
#if defined(QX_HALFTONE_AVX2)
    const bool avx2_ = HasAvx2();
#endif
};

// Palette indices: the ink word is the page's palette ink table entry.
class ILIndex8Converter final : public ILColorConverter {
public:
    using ILColorConverter::ILColorConverter;
    uint32_t UsesCache() const override { return 0; }
    void Convert(ILWorld& world) override
    {
        const PackedSource source(world, {1, 0, 0, 0});
        const uint32_t* palette = world.band.palette;
        ConvertRun(world, source, [&](int32_t pixel) { return palette[source.Index(pixel)]; }, true);
    }
};

// Inks already separated: the four input planes (K, C, M, Y) are copied into the rows of
// their planes; the light-ink rows of six planes stay empty.
class ILPlaneCopyConverter final : public ILColorConverter {
public:
    using ILColorConverter::ILColorConverter;
    uint32_t UsesCache() const override { return 0; }
    void Convert(ILWorld& world) override
    {
        for (ILRowBufferDesc& row : world.inkRows)
            row.firstPixel = row.pixelCount = 0;
        for (int slot = kSlotK; slot <= kSlotY; ++slot) {
            const int row = ILRowOfInk(world, slot);
            if (row >= 0)
                CopyPlane(world, world.band.input[slot], world.inkRows[row], slot == kSlotK);
        }
        ILFinishRows(world, world.config.planeCount);
    }

private:
    static void CopyPlane(const ILWorld& world, const ILInputRow& in, ILRowBufferDesc& out, bool black)
    {
        const ILExtent& extent = world.band.extent;
        const int32_t factor = black ? world.geometry.kXFactor : 1;
        const uint32_t bytes = std::min<uint32_t>(in.width, out.width);
        if (in.pixels != nullptr && in.pixelCount != 0)
            std::memcpy(out.row, in.pixels, bytes);
        out.firstPixel = extent.firstPixel * factor;
        out.pixelCount = std::min<int32_t>(extent.width * factor, static_cast<int32_t>(out.width) - out.firstPixel);
    }
};

using ILRGBConverter = CachingConverter<PackedSource>;
using ILRGBConverterMMX = InterpolatingConverter<PackedSource>;
using ILChunkyRowConverter = CachingConverter<ChunkySource>;
using ILChunkyRowConverterMMX = InterpolatingConverter<ChunkySource>;

// Null when out of memory, like an unknown format.
template <class Converter>
std::unique_ptr<ILColorConverter> Make(bool fast)
{
    return std::unique_ptr<ILColorConverter>(new (std::nothrow) Converter(fast));
}

} // namespace

std::unique_ptr<ILColorConverter> ILMakeConverter(uint32_t inputFormat, uint32_t processorClass, uint32_t quality)
{
    const bool fast = quality == 0 || quality == 3;
    const bool multimedia = processorClass == kProcessorClassMMX && !fast;
    switch (inputFormat) {
    case kInputChunkyRow:
        return multimedia ? Make<ILChunkyRowConverterMMX>(fast) : Make<ILChunkyRowConverter>(fast);
    case kInputIndex8:
        return Make<ILIndex8Converter>(fast);
    case kInputPlanes:
        return Make<ILPlaneCopyConverter>(fast);
    case kInputRgb32:
    case kInputRgb24:
    case kInputBgr24:
        return multimedia ? Make<ILRGBConverterMMX>(fast) : Make<ILRGBConverter>(fast);
    default:
        return nullptr;
    }
}
