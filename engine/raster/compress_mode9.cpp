// PCL3GUI compression method 9: replacement delta row. After an offset of bytes equal to
// the seed comes either a repeat (control bit 7 set: 2-bit offset, 5-bit count - 2, one
// byte) or a literal (bit 7 clear: 4-bit offset, 3-bit count - 1, the bytes). A field at
// its maximum is continued by an extension, the offset's before the count's.
#include "engine/raster/raster_compress.h"
#include "engine/raster/raster_encoding.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace qx::raster;

constexpr size_t kRepeatOffsetField = 3;
constexpr size_t kRepeatCountField = 31;
constexpr size_t kLiteralOffsetField = 15;
constexpr size_t kLiteralCountField = 7;

// Literal bytes from `at`: each differs from the byte before it and from its seed. A byte
// equal to the one before it hands that one to the repeat that follows.
size_t LiteralLength(std::span<const BYTE> row, std::span<const BYTE> seed, size_t at)
{
    size_t end = at + 1;
    while (end < row.size() && row[end] != row[end - 1] && row[end] != seed[end])
        ++end;
    if (end < row.size() && row[end] == row[end - 1])
        --end;
    return end - at;
}

size_t WriteRepeat(BYTE* out, size_t offset, BYTE value, size_t count)
{
    const size_t countField = count - 2;
    size_t size = 0;
    out[size++] = static_cast<BYTE>(0x80 | std::min(offset, kRepeatOffsetField) << 5 |
                                    std::min(countField, kRepeatCountField));
    if (offset >= kRepeatOffsetField)
        size += WriteExtension(out + size, offset - kRepeatOffsetField);
    if (countField >= kRepeatCountField)
        size += WriteExtension(out + size, countField - kRepeatCountField);
    out[size++] = value;
    return size;
}

size_t WriteLiteral(BYTE* out, size_t offset, const BYTE* bytes, size_t count)
{
    const size_t countField = count - 1;
    size_t size = 0;
    out[size++] = static_cast<BYTE>(std::min(offset, kLiteralOffsetField) << 3 |
                                    std::min(countField, kLiteralCountField));
    if (offset >= kLiteralOffsetField)
        size += WriteExtension(out + size, offset - kLiteralOffsetField);
    if (countField >= kLiteralCountField)
        size += WriteExtension(out + size, countField - kLiteralCountField);
    std::memcpy(out + size, bytes, count);
    return size + count;
}

} // namespace

int32_t CompressMode9(std::span<const BYTE> row, std::span<const BYTE> seed, std::span<BYTE> output)
{
    if (!EncoderArgumentsFit(row.size(), seed.size(), output.size(), CompressMode9Bound(row.size())))
        return kCompressBadArgument;
    BYTE* out = output.data();
    size_t size = 0;
    for (size_t at = 0;;) {
        const size_t start = SkipUnchanged(row, seed, at);
        if (start == row.size())
            break;
        const size_t offset = start - at;
        const bool repeat = start + 1 < row.size() && row[start] == row[start + 1];
        const size_t count = repeat ? RunLength(row, start) : LiteralLength(row, seed, start);
        size += repeat ? WriteRepeat(out + size, offset, row[start], count)
                       : WriteLiteral(out + size, offset, row.data() + start, count);
        at = start + count;
    }
    return static_cast<int32_t>(size);
}
