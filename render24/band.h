#pragma once
// The bitmaps the renderer reads and writes: the device context's colour band (three 8-bit
// planes per row) and the source and pattern bitmaps the caller describes. Rows and planes
// are reached only through a BITMAP_OBJ row cursor.
#include <cstddef>
#include <cstdint>

#include "inc/cpp_bitmap.h"

struct DeviceContext;

namespace qx::render24 {

// The device context's colour band, checked once: three planes of 8 bits with bits behind.
class Band {
public:
    // False when the device context holds no such band.
    bool Bind(DeviceContext* dc);

    int Width() const { return width_; }
    int Height() const { return height_; }
    size_t Stride() const { return object_->pDesc->bmWidthBytes; }

    // Make row `row` current (0 <= row < Height()); false outside the band.
    bool Select(int row);
    // The next row, or false past the last one.
    bool Next();
    int Row() const { return object_->wRow; }
    // Plane k of the current row.
    uint8_t* Plane(int k) const { return object_->GetRow(static_cast<BYTE>(k)); }
    void Planes(uint8_t* (&planes)[3]) const;

private:
    BITMAP_OBJ* object_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// planes × bits per pixel (1, 4, 8, 3 or 24) of a described bitmap whose fields hold
// together (bits present, a non-empty size, rows long enough for the width), else 0.
int BitmapKind(const BITMAP_DESC* desc);

// A row cursor over a described bitmap; it owns nothing.
BITMAP_OBJ AttachBitmap(const BITMAP_DESC* desc);

} // namespace qx::render24
