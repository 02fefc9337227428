#pragma once
// Band bitmaps for the preview picture tests: planes of one format over memory of their own.
#include <cstring>
#include <vector>

#include "inc/cpp_bitmap.h"

namespace qx::preview::test {

class TestBand {
public:
    // format: 1 and 3 one bit a pixel (1 or 3 planes), 8 and 24 one byte (1 or 3 planes).
    TestBand(WORD width, WORD height, WORD format, BYTE fill)
    {
        const BYTE planes = format == 3 || format == 24 ? 3 : 1;
        const BYTE bits = format == 8 || format == 24 ? 8 : 1;
        const WORD rowBytes = static_cast<WORD>(((width * bits + 31) / 32) * 4);
        memory_.assign(size_t{rowBytes} * height * planes, fill);
        desc_ = BITMAP_DESC{0, width, height, rowBytes, planes, bits, memory_.data(), DWORD{rowBytes} * height, nullptr};
        bitmap_.pDesc = &desc_;
    }
    BITMAP_OBJ* get() { return &bitmap_; }
    BYTE* Row(WORD row, BYTE plane)
    {
        return memory_.data() + (size_t{row} * desc_.bmPlanes + plane) * desc_.bmWidthBytes;
    }
    // One byte-per-pixel pixel in each of the three planes.
    void SetRgb(WORD row, WORD x, BYTE r, BYTE g, BYTE b)
    {
        Row(row, 0)[x] = r, Row(row, 1)[x] = g, Row(row, 2)[x] = b;
    }
    void FillRow(WORD row, BYTE value)
    {
        for (BYTE p = 0; p < desc_.bmPlanes; ++p)
            std::memset(Row(row, p), value, desc_.bmWidthBytes);
    }

private:
    std::vector<BYTE> memory_;
    BITMAP_DESC desc_{};
    BITMAP_OBJ bitmap_;
};

} // namespace qx::preview::test
