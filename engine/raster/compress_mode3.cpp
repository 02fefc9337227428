// PCL compression method 3: delta row. Each command replaces 1 to 8 bytes of the seed row:
// a control byte holding (count - 1) in bits 7-5 and the offset since the previous
// replacement in bits 4-0, an extension when the offset is 31 or more, then the bytes.
#include "engine/raster/raster_compress.h"
#include "engine/raster/raster_encoding.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kMaxReplace = 8;
constexpr size_t kOffsetField = 31;

size_t ChangedRun(std::span<const BYTE> row, std::span<const BYTE> seed, size_t at)
{
    size_t count = 0;
    while (count < kMaxReplace && at + count < row.size() && row[at + count] != seed[at + count])
        ++count;
    return count;
}

} // namespace

int32_t CompressMode3(std::span<const BYTE> row, std::span<const BYTE> seed, std::span<BYTE> output)
{
    using namespace qx::raster;
    if (!EncoderArgumentsFit(row.size(), seed.size(), output.size(), CompressMode3Bound(row.size())))
        return kCompressBadArgument;
    BYTE* out = output.data();
    size_t size = 0;
    for (size_t at = 0;;) {
        const size_t changed = SkipUnchanged(row, seed, at);
        if (changed == row.size())
            break;
        const size_t offset = changed - at;
        const size_t count = ChangedRun(row, seed, changed);
        out[size++] = static_cast<BYTE>((count - 1) << 5 | std::min(offset, kOffsetField));
        if (offset >= kOffsetField)
            size += WriteExtension(out + size, offset - kOffsetField);
        std::memcpy(out + size, row.data() + changed, count);
        size += count;
        at = changed + count;
    }
    return static_cast<int32_t>(size);
}
