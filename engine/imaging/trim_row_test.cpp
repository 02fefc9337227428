/*
 * Builds rows from lists of non-zero positions, trims them and compares the resulting first byte
 * and count.
 */
#include "engine/imaging/trim_row.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Case {
    const char* name;
    std::vector<int> inked; // positions of non-zero bytes
    size_t size;
    uint16_t first;
    uint16_t count;
    uint16_t wantFirst;
    uint16_t wantCount;
};

TEST(TrimRowExtent, NarrowsToTheInkedBytes)
{
    // In the first case ink at 9 lies in the dword at 8, so the start is 8 and the count 2. With
    // three bytes there is no whole dword to skip, so the start stays 0.
    const Case cases[] = {
        {"one byte in the middle", {9}, 16, 0, 16, 8, 2},
        {"all zero", {}, 16, 0, 16, 0, 0},
        {"empty count", {3}, 16, 0, 0, 0, 0},
        {"first and last", {0, 15}, 16, 0, 16, 0, 16},
        {"from an offset", {21}, 32, 8, 24, 16, 6},
        {"ink in a tail shorter than a dword", {17}, 18, 0, 18, 16, 2},
        {"three bytes", {1}, 3, 0, 3, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> row(c.size + 8, 0);
        for (const int at : c.inked)
            row[at] = 0x40;
        TrimRowDesc desc{row.data(), c.first, c.count};
        TrimRowExtent(desc);
        // Both fields are compared, since aligning the start also lengthens the count.
        EXPECT_EQ(desc.firstByte, c.wantFirst);
        EXPECT_EQ(desc.byteCount, c.wantCount);
    }
}

} // namespace
