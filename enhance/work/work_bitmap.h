#pragma once
// The bitmaps the engine works on: the caller's source and output, and the padded or
// de-replicated working copies of a source rectangle that the stages read.
#include "enhance/work/image_view.h"
#include "inc/vd_api.h"

#include <cstdint>
#include <memory>

namespace qx::enhance {

class ReplicationStage;

// Pixels of margin that working copies keep around the rectangle.
inline constexpr int32_t kWorkMargin = 2;

class WorkBitmap {
public:
    WorkBitmap() = default;

    // Over caller memory: nothing copied, no margins. False for an unusable descriptor.
    bool InitOver(BYTE* pixels, const VDImageDesc& desc);
    // Over rows [top, top + rows) from the top of `whole`, in its memory and row order.
    // False when the rows are not inside it.
    bool InitRows(const WorkBitmap& whole, int32_t top, int32_t rows);
    // The rectangle with two pixels of its surroundings on every side; where the source ends,
    // the outermost copied column or row repeats. False when out of memory.
    bool InitPadded(const WorkBitmap& source, const RECT& rect);
    // The rectangle sampled back to the detector's reduced grid, with the same margins.
    bool InitDereplicated(const WorkBitmap& source, const RECT& rect, const ReplicationStage& detector);

    const VDImageDesc& desc() const { return desc_; }
    ImageView View() const;
    // The rectangle without its margins, in this bitmap's coordinates.
    RECT Inner() const;

private:
    bool Allocate(int32_t width, int32_t height);
    // Fills margin rows and columns outside `filled` by repeating its outermost pixels.
    void ExtendEdges(const RECT& filled);

    std::unique_ptr<BYTE[]> owned_;
    VDImageDesc desc_{};
    int32_t stride_ = 0;
    BYTE* pixels_ = nullptr;
    int32_t margin_ = 0;
};

// Copies an area of one 24-bit bitmap into an area of another: byte copy at the same size,
// exact pixel doubling at twice the size, nearest-neighbour sampling otherwise. -1 for a
// depth other than 24, or an area that is empty or not inside its bitmap.
int32_t CopyRect24(const WorkBitmap& source, const RECT& from, const WorkBitmap& destination, const RECT& to);

} // namespace qx::enhance
