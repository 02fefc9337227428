#pragma once
// Decodes the rows of a run-length DIB (RLE8 or RLE4) one at a time, in storage order. Every
// read stays within the stream's stated size; the end of the bitmap, once met, stays.
#include "render/rpl_format.h"

namespace qx::render {

class DIBRleReader {
public:
    // width, height in pixels; size: bytes of the stream.
    DIBRleReader(const BYTE* stream, DWORD size, DWORD width, DWORD height, bool rle8);

    void Rewind();
    // Decodes stored row `row` into `buffer` (a zero row beyond the height).
    void ReadRow(BYTE* buffer, DWORD row);
    // Bytes of one decoded row.
    DWORD RowBytes() const { return rle8_ ? width_ : width_ / 2; }

private:
    void Decode(BYTE* buffer, DWORD rows);
    void DecodeRow(BYTE* row);
    bool NextCommand(DWORD x);
    BYTE Pixel(DWORD index) const;
    void Put(BYTE* row, DWORD x, BYTE value) const;

    const BYTE* stream_;
    DWORD size_;
    DWORD width_;
    DWORD height_;
    bool rle8_;
    DWORD cursor_ = 0;
    DWORD nextRow_ = 0;
    DWORD pending_ = 0;
    DWORD runIndex_ = 0;
    DWORD literal_ = 0; // offset of a literal run's bytes
    bool isLiteral_ = false;
    BYTE fill_ = 0;
    bool ended_ = false;
};

} // namespace qx::render
