/*
 * Runs MulDiv over a table of exact, rounded, extreme and failing inputs.
 */
#include "platform/win/mul_div.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(MulDiv, RoundsHalfAwayFromZeroAndReportsFailuresAsMinusOne)
{
    // An expected -1 is a result in some rows and a failure in others: -1 * 1 / 2 rounds to -1,
    // while 5 * 7 / 0 reports it.
    const struct {
        int number, numerator, denominator, expected;
    } cases[] = {
        {10, 3, 2, 15},
        {1, 1, 2, 1},            // 0.5 rounds up
        {-1, 1, 2, -1},          // -0.5 rounds away from zero
        {1, -1, 2, -1},
        {3, 1, -2, -2},          // -1.5
        {-3, 1, -2, 2},          // 1.5
        {1, 1, 3, 0},            // 0.33
        {2, 1, 3, 1},            // 0.67
        {5, 100000000, 10000000, 50},
        {7, 600, 72, 58},        // 58.33
        {-32768 - 100, 300, 200, -49302},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},  // needs the 64-bit intermediate
        {INT32_MIN, 1, 1, INT32_MIN},
        {INT32_MAX, 2, 1, -1},   // overflow
        {INT32_MIN, -1, 1, -1},  // overflow
        {5, 7, 0, -1},           // division by zero
        {0, 0, 0, -1},
    };
    // The operands are printed on a mismatch, as the rows carry no names.
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

} // namespace
