#pragma once
// Pens and brushes of the graphics engine's calls, realized for the 16-bit interface: a pen
// from a brush's colour, a brush by its kind, a pattern as an 8 × 8 bitmap.
#include <memory>

#include "ddi/draw/objects.h"
#include "ddi/draw/records.h"

namespace ddi::draw {

// A realized object that the mapping releases when it is done.
struct RealizedPen {
    RealizedPen(DeviceContext* dc, const KMBrush* brush);
    ~RealizedPen();
    RealizedPen(const RealizedPen&) = delete;
    RealizedPen& operator=(const RealizedPen&) = delete;
    DDIPen* get() const { return pen.get(); }

    DeviceContext* dc;
    std::unique_ptr<DDIPen> pen;
};

struct RealizedBrush {
    RealizedBrush(DeviceContext* dc, const KMBrush* brush);
    ~RealizedBrush();
    RealizedBrush(const RealizedBrush&) = delete;
    RealizedBrush& operator=(const RealizedBrush&) = delete;
    DDIBrush* get() const { return brush.get(); }

    DeviceContext* dc;
    std::unique_ptr<DDIBrush> brush;
};

// The 8 × 8 pattern of a pattern brush: 1 plane of 1 bit, or 3 planes of 8 bits.
std::unique_ptr<PatternCopy> DDIBuildPatternBitmap(const KMBrush& brush);

} // namespace ddi::draw
