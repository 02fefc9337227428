/*
 * Narrows a row descriptor in place: the end is found first, then the start, and the start is
 * aligned last.
 */
#include "engine/imaging/trim_row.h"

#include <cstring>

namespace {

bool ZeroDword(const uint8_t* at)
{
    uint32_t word;
    // The copy allows a dword at any alignment.
    std::memcpy(&word, at, sizeof word);
    return word == 0;
}

// One past the last non-zero byte of bytes [0, count): whole zero dwords from the end,
// then single bytes.
unsigned UsedEnd(const uint8_t* bytes, unsigned count)
{
    unsigned end = count;
    while (end >= 4 && ZeroDword(bytes + end - 4))
        end -= 4;
    while (end > 0 && bytes[end - 1] == 0)
        --end;
    return end;
}

} // namespace

void TrimRowExtent(TrimRowDesc& desc)
{
    const unsigned count = desc.byteCount;
    if (count == 0)
        return;
    const uint8_t* bytes = desc.row + desc.firstByte;
    const unsigned end = UsedEnd(bytes, count);
    // A row of zeros has no start to find, so it leaves before the forward scan.
    if (end == 0) {
        desc.firstByte = 0;
        desc.byteCount = 0;
        return;
    }
    unsigned head = 0;
    while (4 * (head + 1) <= count && ZeroDword(bytes + 4 * head))
        ++head;
    // With firstByte 8, count 24 and ink at 21, head is 3 and end 14: 20 rounds down to 16, and
    // the count is 8 + 14 - 16 = 6.
    const unsigned start = (desc.firstByte + 4 * head) & ~7u;
    desc.byteCount = static_cast<uint16_t>(desc.firstByte + end - start);
    desc.firstByte = static_cast<uint16_t>(start);
}
