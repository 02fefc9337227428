#pragma once
// The engine's clip object: nothing to clip, one rectangle, or a region of rectangles,
// and its enumeration in batches.
#include "platform/gdi/clip_obj.h"
#include "platform/gdi/object_registry.h"

#include <memory>
#include <span>
#include <vector>

namespace qx::gdi {

class Clip : public CLIPOBJ {
public:
    // DC_TRIVIAL: the drawing lies within `bounds`.
    static std::unique_ptr<Clip> Trivial(const RECTL& bounds);
    static std::unique_ptr<Clip> Rect(const RECTL& rect);
    // DC_COMPLEX: a region of non-overlapping rectangles, kept in the given order.
    static std::unique_ptr<Clip> Region(std::vector<RECTL> rects);

    static Clip* Find(CLIPOBJ* object) { return ObjectRegistry<Clip>::Find(object); }

    // The rectangles the clip stands for now: rclBounds unless the clip is DC_COMPLEX
    // (the public fields may have been set by the driver).
    std::span<const RECTL> Rectangles() const;

    ULONG EnumStart(ULONG direction, ULONG limit);
    // Writes up to `room` rectangles to `out`; false when none remain after them.
    bool Enum(BYTE* out, ULONG room, ULONG& written);

    Clip();

private:
    std::vector<RECTL> region_;
    std::vector<RECTL> order_;
    size_t next_ = 0;
    RegistryEntry<Clip> entry_;
};

} // namespace qx::gdi
