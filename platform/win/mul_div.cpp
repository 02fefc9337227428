/*
 * Rounds on absolute values and puts the sign back afterwards.
 */
#include "platform/win/mul_div.h"

#include <cstdint>
#include <cstdlib>

extern "C" int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const int64_t product = static_cast<int64_t>(number) * numerator;
    const int64_t divisor = std::llabs(denominator);
    // Adding half the divisor makes the truncating division round: 3 / -2 gives (3 + 1) / 2 = 2,
    // then -2.
    const int64_t magnitude = (std::llabs(product) + divisor / 2) / divisor;
    const bool negative = (product < 0) != (denominator < 0);
    const int64_t result = negative ? -magnitude : magnitude;
    if (result > INT32_MAX || result < INT32_MIN)
        return -1;
    return static_cast<int>(result);
}
