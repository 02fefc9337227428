// The AVX2 ink lookup against its scalar twin: the same word for every cell and sub-cell of
// a table of random bytes, and for a spread of them on uniform tables at the limits of the
// split sums and on every shipped ink table.
#include "halftone/il_lookup_avx2.h"
#include "halftone/plane_fixture.h"
#include "platform/win/cpu_features.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace qx::halftone::test {
namespace {

#if defined(QX_HALFTONE_AVX2)

constexpr size_t kInkTableBytes = 17 * 17 * 17 * 4;

// A channel value by its index 0..127: every cell and sub-cell once, the lowest bit (which
// the lookups ignore) alternating.
uint8_t Channel(int index)
{
    return static_cast<uint8_t>(2 * index + (index & 1));
}

// The first colour whose two lookups differ, or "" when all agree: over every red, green and
// blue index when `dense`, else over every red and green index with blue indices spread.
std::string FirstMismatch(const uint8_t* table, bool dense)
{
    const uint8_t* nodes = ShippedTable(kResNodeSelection).data();
    for (int r = 0; r < 128; ++r) {
        for (int g = 0; g < 128; ++g) {
            const int spread = (r + 3 * g) % 128;
            for (int b = dense ? 0 : spread; b <= (dense ? 127 : spread); ++b) {
                const uint8_t red = Channel(r), green = Channel(g), blue = Channel(b);
                if (ILLookupInkAvx2(table, nodes, red, green, blue) != ILLookupInk(table, nodes, red, green, blue))
                    return std::to_string(red) + "," + std::to_string(green) + "," + std::to_string(blue);
            }
        }
    }
    return "";
}

TEST(Avx2Lookup, TablesThatStressTheSums)
{
    if (!IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE))
        GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 random(7);
    std::vector<uint8_t> noise(kInkTableBytes), full(kInkTableBytes, 0xFF), lowBits(kInkTableBytes, 0x07);
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>(random());
    // Every colour of a uniform table sums the same bytes: a spread of them is enough.
    const struct {
        const char* name;
        const std::vector<uint8_t>& table;
        bool dense;
    } cases[] = {{"noise", noise, true}, {"all 255", full, false}, {"all 7", lowBits, false}};
    for (const auto& c : cases)
        EXPECT_EQ(FirstMismatch(c.table.data(), c.dense), "") << c.name;
}

TEST(Avx2Lookup, EveryShippedInkTable)
{
    if (!IsProcessorFeaturePresent(PF_AVX2_INSTRUCTIONS_AVAILABLE))
        GTEST_SKIP() << "no AVX2 on this processor";
    int tables = 0;
    for (size_t i = 0; i < kHalftoneResources.entryCount; ++i) {
        const QxResourceEntry& e = kHalftoneResources.entries[i];
        if (e.type.id != kILResourceType || e.size != kInkTableBytes)
            continue;
        ++tables;
        EXPECT_EQ(FirstMismatch(e.data, false), "") << "table " << e.id.id;
    }
    EXPECT_GT(tables, 0);
}

#endif

} // namespace
} // namespace qx::halftone::test
