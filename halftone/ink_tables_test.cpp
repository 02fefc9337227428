// The ink tables: white prints nothing, black prints full black, greys are carried mostly by
// black, no ink grows as the colour lightens, and no node exceeds the ink limit.
#include "halftone/il_resources.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <span>

namespace qx::halftone::test {
namespace {

std::span<const uint8_t> InkTableData(uint16_t id)
{
    for (size_t i = 0; i < kHalftoneResources.entryCount; ++i) {
        const QxResourceEntry& e = kHalftoneResources.entries[i];
        if (e.type.id == kILResourceType && e.id.id == id)
            return {e.data, e.size};
    }
    return {};
}

struct Node {
    int k, c, m, y;
    int Total() const { return k + c + m + y; }
};

class InkTable {
public:
    explicit InkTable(uint16_t id) : bytes_(InkTableData(id)) {}
    bool present() const { return bytes_.size() == 17 * 17 * 17 * 4; }
    Node At(int r, int g, int b) const
    {
        const uint8_t* n = bytes_.data() + ((r * 17 + g) * 17 + b) * 4;
        return {n[0], n[1], n[2], n[3]};
    }

private:
    std::span<const uint8_t> bytes_;
};

// Ink table id and whether its records print black, for every table the print modes
// 20, 21 and 22 name.
std::map<uint16_t, bool> NamedTables()
{
    const std::span<const uint8_t> modes = InkTableData(900);
    std::map<uint16_t, bool> tables;
    for (int row : {8, 9, 10}) {
        for (int at = row * 216; at < (row + 1) * 216; at += 9) {
            if (modes[at] != 0)
                tables[static_cast<uint16_t>(200 + modes[at])] = modes[at + 3] != 0;
        }
    }
    return tables;
}


TEST(InkTables, EveryNamedTableIsShipped)
{
    const std::map<uint16_t, bool> tables = NamedTables();
    EXPECT_EQ(tables.size(), 16u + 14u + 17u);
    for (const auto& [id, black] : tables)
        EXPECT_TRUE(InkTable(id).present()) << id;
}

// 201 and 202 are in the table set though no mode record names them; they follow the same
// rules as the named ones.
std::map<uint16_t, bool> AllTables()
{
    std::map<uint16_t, bool> tables = NamedTables();
    tables.emplace(201, true);
    tables.emplace(202, false);
    return tables;
}

TEST(InkTables, TheUnnamedTables201And202AreShipped)
{
    for (const uint16_t id : {201, 202}) {
        EXPECT_TRUE(InkTable(id).present()) << id;
        EXPECT_EQ(NamedTables().count(id), 0u) << id;
    }
}

TEST(InkTables, WhiteIsNoInkAndBlackIsFullBlack)
{
    for (const auto& [id, black] : AllTables()) {
        const InkTable table(id);
        const Node white = table.At(16, 16, 16);
        EXPECT_EQ(white.Total(), 0) << id;
        const Node dark = table.At(0, 0, 0);
        if (black) {
            EXPECT_EQ(dark.k, 255) << id;
        } else {
            EXPECT_EQ(dark.k, 0) << id;
            EXPECT_GT(dark.c, 0) << id;
            EXPECT_EQ(dark.c, dark.m);
            EXPECT_EQ(dark.m, dark.y);
        }
    }
}

// Black takes at least half of a grey's component from every colour ink (three quarters on
// plain and coated papers, half on glossy paper, which keeps more colour under black).
TEST(InkTables, GreysAreCarriedMostlyByBlack)
{
    for (const auto& [id, black] : AllTables()) {
        if (!black)
            continue;
        const InkTable table(id);
        for (int g = 0; g < 16; ++g) {
            const Node grey = table.At(g, g, g);
            EXPECT_GT(grey.k, 0) << id << " grey " << g;
            EXPECT_GE(grey.k, 2 * std::max({grey.c, grey.m, grey.y})) << id << " grey " << g;
        }
    }
}

// Lighter never takes more ink: black against every channel, each colour ink against its
// own channel, and every ink as all three channels lighten together.
TEST(InkTables, NoInkGrowsAsTheColourLightens)
{
    for (const auto& [id, black] : AllTables()) {
        const InkTable t(id);
        for (int r = 0; r < 17; ++r) {
            for (int g = 0; g < 17; ++g) {
                for (int b = 0; b < 17; ++b) {
                    const Node n = t.At(r, g, b);
                    if (r < 16) {
                        ASSERT_LE(t.At(r + 1, g, b).k, n.k) << id;
                        ASSERT_LE(t.At(r + 1, g, b).c, n.c) << id << " at " << r << g << b;
                    }
                    if (g < 16) {
                        ASSERT_LE(t.At(r, g + 1, b).k, n.k) << id;
                        ASSERT_LE(t.At(r, g + 1, b).m, n.m) << id;
                    }
                    if (b < 16) {
                        ASSERT_LE(t.At(r, g, b + 1).k, n.k) << id;
                        ASSERT_LE(t.At(r, g, b + 1).y, n.y) << id;
                    }
                    if (r < 16 && g < 16 && b < 16) {
                        const Node lighter = t.At(r + 1, g + 1, b + 1);
                        ASSERT_TRUE(lighter.k <= n.k && lighter.c <= n.c && lighter.m <= n.m && lighter.y <= n.y)
                            << id << " at " << r << ", " << g << ", " << b;
                    }
                }
            }
        }
    }
}

// Total ink a table may put on a node, in full inks, by the paper of the first record that
// names it: plain, coated and heavy, glossy photo, the rest; the same at every quality.
std::map<uint16_t, double> InkLimits()
{
    const std::span<const uint8_t> modes = InkTableData(900);
    std::map<uint16_t, double> limits = {{201, 2.3}, {202, 1.8}};
    for (int row : {8, 9, 10}) {
        for (int q = 0; q < 3; ++q) {
            for (int c = 0; c < 8; ++c) {
                const uint8_t ink = modes[row * 216 + q * 72 + c * 9];
                const double paper = c <= 1 ? 2.3 : c >= 6 ? 2.8 : 1.8;
                if (ink != 0)
                    limits.emplace(static_cast<uint16_t>(200 + ink), paper);
            }
        }
    }
    return limits;
}

TEST(InkTables, NoNodePassesTheInkLimit)
{
    const std::map<uint16_t, double> limits = InkLimits();
    for (const auto& [id, black] : AllTables()) {
        const InkTable t(id);
        int most = 0;
        for (int r = 0; r < 17; ++r) {
            for (int g = 0; g < 17; ++g) {
                for (int b = 0; b < 17; ++b)
                    most = std::max(most, t.At(r, g, b).Total());
            }
        }
        // A byte per ink rounds each of four inks by up to half a step.
        EXPECT_LE(most, limits.at(id) * 255 + 2) << id;
    }
}

} // namespace
} // namespace qx::halftone::test
