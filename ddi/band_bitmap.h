#pragma once
// The back end's own operations on band bitmaps: putting an object over a bitmap the caller
// owns, and turning a band by 180 degrees for pages played from their last band.
#include "inc/cpp_bitmap.h"

namespace ddi {

// The object no longer owns bits; with a header it addresses them from row 0 and *status is
// 0, without one its cursor is cleared and *status is -4.
BITMAP_OBJ& AttachBitmap(BITMAP_OBJ& bitmap, BITMAP_DESC* header, int32_t* status);

// Turns the first `rows` rows by 180 degrees in place, plane by plane; a one-bit row is
// reversed over its width and its spare bits end up 1 (white). 0.
int32_t Rotate180(BITMAP_OBJ& bitmap, WORD rows);

} // namespace ddi
