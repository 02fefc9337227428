/*
 * Pins the job check value to CRC-16/ARC, with 0xFFFF in place of a zero result, empty input or
 * null data.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ddi/first_band.h"

namespace ddi {
namespace {

TEST(JobCheckValue, IsCrc16ArcWithZeroReplaced)
{
    EXPECT_EQ(DDIJobCheckValue("abc", 3), 0x9738u);
    EXPECT_EQ(DDIJobCheckValue("123456789", 9), 0xBB3Du);
    EXPECT_EQ(DDIJobCheckValue("", 0), 0xFFFFu);
    EXPECT_EQ(DDIJobCheckValue(nullptr, 4), 0xFFFFu);
}

} // namespace
} // namespace ddi
