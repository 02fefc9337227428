/*
 * Moves a read position through the chunks of a drawing group and turns its sub-packets into
 * records. Read does the forward stepping and goes on to the next chunk when one is used up; a
 * single step cannot span two chunks. ReadClip and ReadPathData gather consecutive sub-packets
 * through WalkRuns, while ReadLineAttrs and ReadSurface take one each. The position lives in the
 * job state passed in, not in the reader. Clip runs, path runs and style values point into the
 * chunks, which must outlive the records.
 */
#include "ddi/draw/group_reader.h"

#include <algorithm>

#include "ddi/draw/surfaces.h"
#include "inc/km_packets.h"

namespace ddi::draw {
namespace {

constexpr DWORD kTypeMask = 0x7FFFFFFF;
constexpr DWORD kClipHead = 17;
constexpr DWORD kClipLengthAt = 9;
constexpr DWORD kClipCountAt = 13;
constexpr DWORD kPathHead = 12;
constexpr DWORD kSurfaceHead = 42;
constexpr DWORD kSurfaceMinHead = 50;
constexpr WORD kMaxPalette = 16383;

} // namespace

int32_t GroupReader::Read(DWORD bytes)
{
    // Tested before anything moves, so an overrun leaves the position unchanged. After the group's
    // end Left() is 0, so only a read of 0 bytes still gives kReadGroupEnd.
    if (bytes > Left())
        return kReadOverrun;
    if (ended_)
        return kReadGroupEnd;
    state_.readPos += bytes;
    const BYTE* start = state_.chunks[state_.readIndex];
    // A chunk used up exactly is left at once, so the next PeekType already looks at the following
    // chunk.
    if (static_cast<DWORD>(state_.readPos - start) < state_.chunkSizes[state_.readIndex])
        return kReadInGroup;
    if (state_.readIndex + 1 >= state_.chunkCount) {
        ended_ = true;
        return kReadGroupEnd;
    }
    ++state_.readIndex;
    state_.readPos = state_.chunks[state_.readIndex];
    return kReadInGroup;
}

DWORD GroupReader::Left() const
{
    if (ended_ || state_.readIndex >= state_.chunkCount || state_.readPos == nullptr)
        return 0;
    const BYTE* start = state_.chunks[state_.readIndex];
    return state_.chunkSizes[state_.readIndex] - static_cast<DWORD>(state_.readPos - start);
}

BYTE* GroupReader::HereMutable() const
{
    // readPos is const, so the writable pointer is rebuilt from the chunk's own start.
    BYTE* start = state_.chunks[state_.readIndex];
    return start + (state_.readPos - start);
}

DWORD GroupReader::PeekType() const
{
    return Left() >= 4 ? Load<DWORD>(Here()) & kTypeMask : 0;
}

void GroupReader::Restore(const Mark& mark)
{
    state_.readIndex = mark.index;
    state_.readPos = mark.pos;
    ended_ = mark.ended;
}

// Two passes over the consecutive sub-packets of one type: `step` checks one sub-packet at
// the reader and gives its length, its count and where its run starts (0 length: refused).
template <class Step>
bool GroupReader::WalkRuns(DWORD type, std::vector<const BYTE*>& runs, DWORD& total, Step step)
{
    if (PeekType() != type)
        return false;
    // The mark lets every refusal put the reader back at the first sub-packet, even when a later
    // one fails.
    const Mark start = Save();
    uint64_t sum = 0;
    size_t count = 0;
    for (bool more = true; more;) {
        DWORD length = 0;
        DWORD items = 0;
        const BYTE* run = nullptr;
        if (!step(length, items, run)) {
            Restore(start);
            return false;
        }
        // Summed in 64 bits, so a total past 32 bits is noticed below and not wrapped.
        sum += items;
        ++count;
        const int32_t status = Read(length);
        if (status < 0) {
            Restore(start);
            return false;
        }
        more = status == kReadInGroup && PeekType() == type;
    }
    if (sum > 0xFFFFFFFFu) {
        Restore(start);
        return false;
    }
    // The second pass repeats steps that have already succeeded, so their results are not tested
    // again. `runs` is filled only once the whole sequence has been accepted.
    Restore(start);
    runs.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        DWORD length = 0;
        DWORD items = 0;
        const BYTE* run = nullptr;
        step(length, items, run);
        runs.push_back(run);
        Read(length);
    }
    total = static_cast<DWORD>(sum);
    return true;
}

bool GroupReader::ReadClip(ClipRecord& clip)
{
    return WalkRuns(KM_CLIP, clip.runs, clip.total, [this](DWORD& length, DWORD& items, const BYTE*& run) {
        if (Left() < kClipHead)
            return false;
        length = Load<DWORD>(Here() + kClipLengthAt);
        items = Load<DWORD>(Here() + kClipCountAt);
        // The run starts at the count field, not at the rectangles, because DDIClipRect reads the
        // count first and the rectangles 4 bytes on.
        run = Here() + kClipCountAt;
        // The length must match exactly: two rectangles need 17 + 32 = 49. The 64-bit sum keeps a
        // huge count from wrapping to a small length.
        return uint64_t{kClipHead} + uint64_t{16} * items == length && length <= Left();
    });
}

bool GroupReader::ReadPathData(PathRecord& path)
{
    return WalkRuns(KM_PATHDATA, path.runs, path.total, [this](DWORD& length, DWORD& items, const BYTE*& run) {
        if (Left() < kPathHead)
            return false;
        items = Load<DWORD>(Here() + 4);
        length = Load<DWORD>(Here() + 8);
        run = Here();
        if (length < kPathHead || length > Left())
            return false;
        // Every record, with its run pairs, lies inside the sub-packet.
        uint64_t at = kPathHead;
        for (DWORD i = 0; i < items; ++i) {
            if (at + kPathRecordHead > length)
                return false;
            // The pair count is read only after the record's head is known to fit. DDIFlattenPath
            // later steps by the same count without checking it.
            at += kPathRecordHead + uint64_t{8} * Load<DWORD>(Here() + at + 20);
        }
        return at <= length;
    });
}

bool GroupReader::ReadLineAttrs(LineAttrs& attrs)
{
    if (PeekType() != KM_LINEATTRS || Left() < 20)
        return false;
    attrs.flags = Load<DWORD>(Here() + 4);
    attrs.count = Load<DWORD>(Here() + 8);
    // Room for one value is present even with a count of 0, so counts 0 and 1 both take 20 bytes,
    // and 3 takes 28.
    const uint64_t length = attrs.count < 2 ? 20 : 16 + uint64_t{4} * attrs.count;
    if (length > Left())
        return false;
    attrs.values = Here() + 16;
    return Read(static_cast<DWORD>(length)) >= 0;
}

bool GroupReader::ReadSurface(SurfaceHolder& out, bool copy)
{
    if (PeekType() != KM_SURFACE || Left() < kSurfaceMinHead)
        return false;
    const BYTE* head = Here();
    KMSurface& s = out.surface;
    s = {};
    s.width = Load<LONG>(head + 4);
    s.height = Load<LONG>(head + 8);
    s.size = Load<DWORD>(head + 12);
    s.stride = Load<LONG>(head + 16);
    s.uniqueId = Load<DWORD>(head + 20);
    s.format = Load<DWORD>(head + 24);
    s.layout = Load<WORD>(head + 28);
    s.flags = Load<WORD>(head + 30);
    s.swap = Load<DWORD>(head + 32);
    s.paletteCount = Load<WORD>(head + 36);
    // INT32_MIN is refused because the negation below cannot represent its positive value.
    if (s.paletteCount > kMaxPalette || s.width < 0 || s.height < 0 || s.stride == INT32_MIN)
        return false;
    s.stride = s.stride < 0 ? -s.stride : s.stride;
    // The head never takes fewer than 50 bytes, which covers up to two palette entries; 256
    // entries need 42 + 1024 = 1066.
    const DWORD headLength = std::max(kSurfaceMinHead, kSurfaceHead + 4u * s.paletteCount);
    if (headLength > Left())
        return false;
    // A format outside the engine's bitmap formats is no surface; rows, whatever their width,
    // lie within the bits, as they are flipped and swapped in place. Run-length data has no rows.
    if (DDIBitsPerPixel(s.format) == 0 || (DDICompressionOf(s.format) == BI_RGB && !DDIRowsFit(s)))
        return false;
    out.palette.assign(s.paletteCount, 0);
    if (s.paletteCount != 0)
        std::memcpy(out.palette.data(), head + kSurfaceHead, 4u * s.paletteCount);
    // This points into the holder's own vector, so a copied holder would still refer to the
    // original's palette.
    s.palette = out.palette.empty() ? nullptr : out.palette.data();
    const int32_t status = Read(headLength);
    // Stepping over the head may have moved to the next chunk, so Left() is asked again. The bits
    // must lie whole in the chunk where they begin.
    if (status < 0 || (s.size != 0 && (status == kReadGroupEnd || Left() < s.size)))
        return false;
    if (copy) {
        out.bits.assign(Here(), Here() + s.size);
        s.bits = out.bits.data();
    } else {
        s.bits = s.size != 0 ? HereMutable() : nullptr;
    }
    return s.size == 0 || Read(s.size) >= 0;
}

} // namespace ddi::draw
