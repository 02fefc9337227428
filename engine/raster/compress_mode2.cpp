// PCL compression method 2: TIFF PackBits. A control byte n in 0..127 is followed by n + 1
// literal bytes; 1 - k as a signed byte (k = 2..128) is followed by one byte repeated k times.
#include "engine/raster/raster_compress.h"
#include "engine/raster/raster_encoding.h"

namespace {

using qx::raster::RunLength;

constexpr size_t kMaxItem = 128;

class PackBitsWriter {
public:
    explicit PackBitsWriter(BYTE* out) : out_(out) {}

    size_t size() const { return size_; }
    bool literalOpen() const { return literalLength_ != 0; }

    void Literal(BYTE value)
    {
        if (!literalOpen())
            literalControl_ = size_++;
        out_[size_++] = value;
        out_[literalControl_] = static_cast<BYTE>(literalLength_);
        if (++literalLength_ == kMaxItem)
            literalLength_ = 0;
    }

    // A run of 3 or more: items of 128 while more than 129 remain; 129 goes as 127 and 2
    // because a single byte cannot be a repeat item.
    void Run(BYTE value, size_t count)
    {
        literalLength_ = 0;
        for (; count > kMaxItem + 1; count -= kMaxItem)
            Repeat(value, kMaxItem);
        if (count == kMaxItem + 1) {
            Repeat(value, kMaxItem - 1);
            count = 2;
        }
        Repeat(value, count);
    }

private:
    void Repeat(BYTE value, size_t count)
    {
        out_[size_++] = static_cast<BYTE>(1 - static_cast<int>(count));
        out_[size_++] = value;
    }

    BYTE* out_;
    size_t size_ = 0;
    size_t literalControl_ = 0;
    size_t literalLength_ = 0;
};

// The printer fills the rest of a row with zero, so trailing zeros need no bytes; a pair
// still goes out when it can join an open literal item.
bool IsUncodedTail(const PackBitsWriter& writer, BYTE value, size_t run, bool last)
{
    return last && value == 0 && (run != 2 || !writer.literalOpen());
}

} // namespace

int32_t CompressMode2(std::span<const BYTE> row, std::span<BYTE> output)
{
    if (!qx::raster::EncoderArgumentsFit(row.size(), row.size(), output.size(), CompressMode2Bound(row.size())))
        return kCompressBadArgument;
    PackBitsWriter writer(output.data());
    for (size_t at = 0; at < row.size();) {
        const BYTE value = row[at];
        const size_t run = RunLength(row, at);
        at += run;
        if (IsUncodedTail(writer, value, run, at == row.size()))
            break;
        if (run >= 3) {
            writer.Run(value, run);
            continue;
        }
        for (size_t i = 0; i < run; ++i)
            writer.Literal(value);
    }
    return static_cast<int32_t>(writer.size());
}
