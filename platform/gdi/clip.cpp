// Clip objects and their enumeration as rectangles.
#include "platform/gdi/clip.h"

#include "platform/gdi/rect_math.h"
#include "platform/win/last_error.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace qx::gdi {
namespace {

// Each new clip takes one number, since Rect and Region both build on Trivial.
std::atomic<ULONG> nextClipUniq{1};

// Rows from the top (or the bottom), and within a row from the left (or the right).
void SortForDirection(std::vector<RECTL>& rects, ULONG direction)
{
    const bool leftwards = direction == CD_LEFTDOWN || direction == CD_LEFTUP;
    const bool upwards = direction == CD_RIGHTUP || direction == CD_LEFTUP;
    // Rectangles with equal top and left keep their given order. For (top, left) pairs (0, 1), (0,
    // 5) and (8, 0), CD_LEFTUP gives (8, 0), (0, 5), (0, 1).
    std::stable_sort(rects.begin(), rects.end(), [&](const RECTL& a, const RECTL& b) {
        if (a.top != b.top)
            return upwards ? a.top > b.top : a.top < b.top;
        return leftwards ? a.left > b.left : a.left < b.left;
    });
}

} // namespace

Clip::Clip() : CLIPOBJ{}, entry_(static_cast<CLIPOBJ*>(this), this)
{
    iDComplexity = DC_TRIVIAL;
    iFComplexity = FC_RECT;
    iMode = TC_RECTANGLES;
}

std::unique_ptr<Clip> Clip::Trivial(const RECTL& bounds)
{
    auto clip = std::make_unique<Clip>();
    clip->iUniq = nextClipUniq++;
    clip->rclBounds = bounds;
    return clip;
}

std::unique_ptr<Clip> Clip::Rect(const RECTL& rect)
{
    auto clip = Trivial(rect);
    clip->iDComplexity = DC_RECT;
    return clip;
}

std::unique_ptr<Clip> Clip::Region(std::vector<RECTL> rects)
{
    // With no rectangles the bounds stay all zero.
    RECTL bounds{};
    for (const RECTL& r : rects)
        bounds = Union(bounds, r);
    auto clip = Trivial(bounds);
    clip->iDComplexity = DC_COMPLEX;
    clip->iFComplexity = FC_COMPLEX;
    clip->region_ = std::move(rects);
    return clip;
}

std::span<const RECTL> Clip::Rectangles() const
{
    if (iDComplexity == DC_COMPLEX)
        return region_;
    // A view of the live field, so it must not outlast the clip.
    return {&rclBounds, 1};
}

ULONG Clip::EnumStart(ULONG direction, ULONG limit)
{
    const auto rects = Rectangles();
    // Enumeration walks a copy, so sorting leaves region_ in its given order and later changes to
    // the clip do not disturb a running enumeration.
    order_.assign(rects.begin(), rects.end());
    if (direction != CD_ANY)
        SortForDirection(order_, direction);
    next_ = 0;
    // Five rectangles with a limit of 4 report 0xFFFFFFFF, yet Enum still delivers all five.
    return order_.size() > limit ? 0xFFFFFFFF : static_cast<ULONG>(order_.size());
}

bool Clip::Enum(BYTE* out, ULONG room, ULONG& written)
{
    // Five rectangles with room for three come as 3 with true, then 2 with false. Before any
    // EnumStart order_ is empty, so the result is none and false. Room for zero writes nothing and
    // returns true while some remain.
    const size_t count = std::min<size_t>(room, order_.size() - next_);
    if (count > 0)
        std::memcpy(out, order_.data() + next_, count * sizeof(RECTL));
    next_ += count;
    written = static_cast<ULONG>(count);
    return next_ < order_.size();
}

} // namespace qx::gdi

using qx::gdi::Clip;

extern "C" ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL, ULONG iType, ULONG iDirection, ULONG cLimit)
{
    return qx::CatchToLastError<ULONG>(0, [&]() -> ULONG {
        Clip* clip = Clip::Find(pco);
        if (!clip || iType != CT_RECTANGLES || iDirection > CD_ANY) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        return clip->EnumStart(iDirection, cLimit);
    });
}

extern "C" BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pv)
{
    Clip* clip = Clip::Find(pco);
    if (!clip || !pv || cj < sizeof(ULONG)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The buffer starts with the count, then the rectangles: 40 bytes hold (40 - 4) / 16 = 2. A
    // buffer with space for the count alone is accepted with room 0.
    const ULONG room = static_cast<ULONG>((cj - sizeof(ULONG)) / sizeof(RECTL));
    ULONG written = 0;
    const bool more = clip->Enum(reinterpret_cast<BYTE*>(pv) + offsetof(ENUMRECTS, arcl), room, written);
    *pv = written;
    return more ? TRUE : FALSE;
}

extern "C" CLIPOBJ* EngCreateClip()
{
    // release passes ownership to the caller, who ends it with EngDeleteClip.
    return qx::CatchToLastError<CLIPOBJ*>(nullptr, [] { return Clip::Trivial({}).release(); });
}

extern "C" void EngDeleteClip(CLIPOBJ* pco)
{
    Clip* clip = Clip::Find(pco);
    if (!clip) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    // Deletes through the Clip that Find returned, not the CLIPOBJ pointer, so the vectors and the
    // registry entry are destroyed too.
    delete clip;
}
