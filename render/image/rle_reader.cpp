/*
 * Expands a run-length bitmap by moving one cursor forward through its commands. ReadRow tracks
 * how many rows have been decoded and starts over when an earlier one is asked for; DecodeRow then
 * takes runs from NextCommand, fetches their values with Pixel and stores them with Put. What is
 * left of a run stays in pending_ and runIndex_, so it can go on in the next row.
 */
#include "render/image/rle_reader.h"

#include <algorithm>
#include <cstring>

namespace qx::render {

// An RLE4 width is rounded up to even so that a row fills whole bytes: 5 pixels become 6, in 3
// bytes.
DIBRleReader::DIBRleReader(const BYTE* stream, DWORD size, DWORD width, DWORD height, bool rle8)
    : stream_(stream), size_(size), width_(rle8 ? width : (width + 1) & ~DWORD{1}), height_(height), rle8_(rle8)
{
    Rewind();
}

void DIBRleReader::Rewind()
{
    cursor_ = 0;
    nextRow_ = 0;
    pending_ = 0;
    ended_ = false;
    isLiteral_ = false;
}

void DIBRleReader::ReadRow(BYTE* buffer, DWORD row)
{
    if (row >= height_) {
        std::memset(buffer, 0, RowBytes());
        return;
    }
    if (row < nextRow_)
        Rewind();
    // Rows passed over are decoded into the same buffer, each replacing the last: after row 2,
    // asking for row 5 decodes three rows.
    Decode(buffer, row - nextRow_ + 1);
    nextRow_ = row + 1;
}

void DIBRleReader::Decode(BYTE* buffer, DWORD rows)
{
    for (DWORD r = 0; r < rows; ++r) {
        std::memset(buffer, 0, RowBytes());
        DecodeRow(buffer);
    }
}

// Reads commands until pixels are pending; false when the row ends here.
bool DIBRleReader::NextCommand(DWORD x)
{
    while (pending_ == 0) {
        if (ended_ || cursor_ + 2 > size_) {
            // The end of the bitmap: zero pixels for the rest of it.
            ended_ = true;
            return false;
        }
        const BYTE count = stream_[cursor_];
        const BYTE value = stream_[cursor_ + 1];
        cursor_ += 2;
        runIndex_ = 0;
        if (count > 0) {
            pending_ = count;
            fill_ = value;
            isLiteral_ = false;
        } else if (value == 0) {
            // A run that fills its row leaves the end-of-line marker to be read at x = 0 of the
            // next one, where it is skipped.
            if (x > 0)
                return false;
        } else if (value == 1) {
            ended_ = true;
            return false;
        } else if (value == 2) {
            if (cursor_ + 2 > size_) {
                ended_ = true;
                return false;
            }
            // A jump becomes a run of zero pixels: 3 right and 1 down at width 10 makes 13,
            // wrapping into the next row.
            pending_ = DWORD{stream_[cursor_ + 1]} * width_ + stream_[cursor_];
            cursor_ += 2;
            fill_ = 0;
            isLiteral_ = false;
        } else {
            // Literal data is padded to an even byte count: 5 pixels take 6 bytes in RLE8 and 4 in
            // RLE4.
            const DWORD bytes = rle8_ ? (value + 1u) & ~1u : ((value + 3u) / 2) & ~1u;
            if (cursor_ + bytes > size_) {
                ended_ = true;
                return false;
            }
            literal_ = cursor_;
            isLiteral_ = true;
            pending_ = value;
            cursor_ += bytes;
        }
    }
    return true;
}

BYTE DIBRleReader::Pixel(DWORD index) const
{
    // The nibble follows the position in the run, not the column.
    if (!isLiteral_)
        return rle8_ ? fill_ : static_cast<BYTE>(index % 2 == 0 ? fill_ >> 4 : fill_ & 0x0F);
    if (rle8_)
        return stream_[literal_ + index];
    const BYTE pair = stream_[literal_ + index / 2];
    return static_cast<BYTE>(index % 2 == 0 ? pair >> 4 : pair & 0x0F);
}

// RLE4 pixels are ORed in, which relies on Decode having zeroed the row.
void DIBRleReader::Put(BYTE* row, DWORD x, BYTE value) const
{
    if (rle8_)
        row[x] = value;
    else
        row[x / 2] |= static_cast<BYTE>(x % 2 == 0 ? value << 4 : value);
}

void DIBRleReader::DecodeRow(BYTE* row)
{
    for (DWORD x = 0; x < width_;) {
        if (!NextCommand(x))
            return;
        const DWORD take = std::min(pending_, width_ - x);
        for (DWORD i = 0; i < take; ++i)
            Put(row, x + i, Pixel(runIndex_ + i));
        x += take;
        pending_ -= take;
        runIndex_ += take;
    }
}

} // namespace qx::render
