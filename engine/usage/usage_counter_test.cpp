/*
 * Checks the counter's dot totals, pair totals and mode flags with rows small enough to add up by
 * hand.
 */
#include "engine/usage/usage_counter.h"

#include <gtest/gtest.h>

namespace {

using qx::usage::UsageDotCounter;

TEST(UsageDotCounter, TwoBitPairsCountBothBitsAndSkipTheLastByte)
{
    const RASTERMODE mode{4, {{600, 600, 2}, {300, 300, 2}}};
    UsageDotCounter counter;
    counter.Start(true);
    const BYTE first[] = {0xFF, 0x0F, 0xFF};
    // Without the last byte, the first row has 8 + 4 = 12 dots and this one 4 + 4 = 8; their AND
    // is 0x0F 0x0F, so the pair total is 8.
    const BYTE second[] = {0x0F, 0x0F, 0xFF};
    counter.CountRow(first, 0, mode, 4);
    counter.CountRow(second, 1, mode, 4);
    counter.CountRow(first, 4, mode, 4);
    // The same row twice makes every counted dot a double one, booked under the pair's second row,
    // 5.
    counter.CountRow(first, 5, mode, 4);
    const qx::usage::UsageDotCounts counts = counter.Counts(mode);
    EXPECT_EQ(counts.dots[0], 12u);
    EXPECT_EQ(counts.dots[1], 8u);
    EXPECT_EQ(counts.doubleDots[1], 8u);
    EXPECT_EQ(counts.dots[4], 12u);
    EXPECT_EQ(counts.doubleDots[5], 12u);
    EXPECT_TRUE(counts.blackTwoBit && counts.colourTwoBit && counts.colourLowerResolution);
    EXPECT_EQ(counts.planeCount, 4);
}

TEST(UsageDotCounter, SingleBitRowsHaveNoPairsAndStartClears)
{
    const RASTERMODE mode{2, {{300, 300, 1}, {300, 300, 1}}};
    UsageDotCounter counter;
    counter.Start(true);
    const BYTE row[] = {0x81, 0x00};
    counter.CountRow(row, 0, mode, 1);
    counter.CountRow(row, 1, mode, 1);
    EXPECT_EQ(counter.Counts(mode).dots[1], 2u);
    EXPECT_EQ(counter.Counts(mode).doubleDots[1], 0u);
    counter.Start(false);
    EXPECT_FALSE(counter.Counting());
    EXPECT_EQ(counter.Counts(mode).dots[0], 0u);
}

} // namespace
