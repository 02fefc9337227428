// The reciprocal block mean against the plain division it replaces.
#include <gtest/gtest.h>

#include "render/image/block_mean.h"

namespace qx::render {
namespace {

TEST(BlockMean, EqualsIntegerDivisionForEveryBlockSum)
{
    for (const uint32_t pixels : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 12u, 100u, 255u, 1000u, 4095u, 4097u}) {
        const BlockMean mean(pixels);
        for (uint32_t sum = 0; sum <= 255 * pixels; ++sum)
            ASSERT_EQ(mean(sum), sum / pixels) << sum << " / " << pixels;
    }
}

// Large blocks: every quotient's first and last sum, up to past the reciprocal's exact range.
TEST(BlockMean, EqualsIntegerDivisionAtEveryQuotientEdgeOfLargeBlocks)
{
    for (const uint32_t pixels : {30001u, 65535u, 65536u, 99991u}) {
        const BlockMean mean(pixels);
        for (uint32_t quotient = 0; quotient <= 255; ++quotient) {
            const uint32_t first = quotient * pixels;
            ASSERT_EQ(mean(first), quotient) << pixels;
            if (quotient < 255) {
                ASSERT_EQ(mean(first + pixels - 1), quotient) << pixels;
            }
        }
    }
}

} // namespace
} // namespace qx::render
