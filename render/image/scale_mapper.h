#pragma once
// Maps rows (or columns) between a source extent and a destination extent in the ratio of
// the larger to the smaller, with 16-bit truncating arithmetic.
#include "render/rpl_format.h"

namespace qx::render {

class ScaleMapper {
public:
    ScaleMapper(SHORT sourceOrigin, SHORT sourceExtent, SHORT destOrigin, SHORT destExtent);

    // Destination row → its first and last source rows.
    SHORT SourceFirst(SHORT y) const;
    SHORT SourceLast(SHORT y) const;
    // Source row → its first and last destination rows.
    SHORT DestFirst(SHORT s) const;
    SHORT DestLast(SHORT s) const;

    // t × (larger / smaller), truncated.
    SHORT MulRatio(SHORT t) const;
    // The largest k whose scaled start does not pass t.
    SHORT InverseRatio(SHORT t) const;

    // The visible source rectangle of a visible destination rectangle.
    static KVRECT VisibleSource(const KVRECT& source, const KVRECT& dest, const KVRECT& visible);

private:
    SHORT sourceOrigin_;
    SHORT destOrigin_;
    bool enlarging_;
    WORD q_ = 1;
    WORD r_ = 0;
    WORD d_ = 1;
};

} // namespace qx::render
