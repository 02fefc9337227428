// Colour conversion on a crafted world: ink-table lookup, cache, toggling, row repeats,
// replication and split tables, and the twins made for multimedia processors.
#include "halftone/il_converter.h"
#include "halftone/il_row_split.h"
#include "platform/win/cpu_features.h"
#include "halftone/plane_fixture.h"

#include "engine/imaging/plat_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <algorithm>
#include <random>
#include <string>

namespace qx::halftone::test {
namespace {

// Packs black into the lowest byte, so on a little-endian machine the copy in SetNode lays the
// inks out in memory as K, C, M, Y, the order of rows 0 to 3. Ink(80, 8, 16, 24) is 0x18100850.
// The inks are widened to uint32_t before the shift because a promoted int would overflow for a
// yellow of 128 or more.
constexpr uint32_t Ink(uint8_t k, uint8_t c, uint8_t m, uint8_t y)
{
    return k | (uint32_t{c} << 8) | (uint32_t{m} << 16) | (uint32_t{y} << 24);
}

// A K C M Y world of 24-bit input whose blocks live in the test.
class ConverterWorld {
public:
    // The world points into the vectors of this object, so they live as long as it does. The ink
    // table starts at zero, which makes a node no test sets mean no ink. The cache has 4096
    // entries of 8 bytes.
    explicit ConverterWorld(uint16_t width, uint16_t kFactor = 1, uint16_t cFactor = 1)
        : world_(std::make_unique<ILWorld>()), table_(17 * 17 * 17 * 4, 0), cache_(4096 * 8, 0)
    {
        ILWorld& w = *world_;
        w.config.inputFormat = kInputRgb24;
        w.config.planeCount = 4;
        w.config.rowWidth = width;
        w.geometry.planeSet = kPlaneSetKCMY;
        w.geometry.kTotalXFactor = kFactor;
        w.geometry.cTotalXFactor = cFactor;
        w.mode.method = kMethodPaired; // rows keep their extent
        // Only the first entry needs a key that matches nothing. The zeroed cache would otherwise
        // answer black, whose key is 0 and whose entry is the first, with zero ink. A masked key
        // is at most 0xFEFEFE, so all ones cannot match.
        const uint32_t emptyKey = 0xFFFFFFFF;
        std::memcpy(cache_.data(), &emptyKey, 4);
        w.band.locked[kBlockInkTable] = table_.data();
        w.band.locked[kBlockNodeSelection] = const_cast<uint8_t*>(ShippedTable(122).data());
        w.band.locked[kBlockConverterCache] = cache_.data();
        for (int i = 0; i < 4; ++i) {
            // Black and the colours have their own dots per pixel. The 16 spare bytes leave room
            // for a run rounded up to whole groups of eight: 10 pixels write 16 dots into 26
            // bytes. The 0xEE fill makes a dot that was never written differ from a cleared one.
            rows_[i].assign(static_cast<size_t>(width) * (i == 0 ? kFactor : cFactor) + 16, 0xEE);
            w.inkRows[i].row = rows_[i].data();
            w.inkRows[i].width = static_cast<uint32_t>(rows_[i].size());
        }
    }
    ILWorld& world() { return *world_; }
    // Blue varies fastest: node (1, 1, 1) is number (1 * 17 + 1) * 17 + 1 = 307 and starts at byte
    // 1228. Coordinates run from 0 to 16 and are not checked.
    void SetNode(int r, int g, int b, uint32_t ink) { std::memcpy(table_.data() + ((r * 17 + g) * 17 + b) * 4, &ink, 4); }
    const std::vector<uint8_t>& Row(int i) const { return rows_[i]; }
    const std::vector<uint8_t>& Cache() const { return cache_; }

    // Converts pixels [first, first + count) of a 24-bit row.
    void Convert(ILColorConverter& converter, std::vector<uint8_t>& pixels, int32_t first, int32_t count)
    {
        ILWorld& w = *world_;
        // The descriptor announces the whole row and the extent alone narrows the run, so `pixels`
        // must hold three bytes for each pixel of rowWidth even when `count` is small. A run from
        // pixel 8 starts at byte 24.
        w.band.input[0] = {pixels.data(), w.config.rowWidth, 0, w.config.rowWidth, 3};
        w.band.extent = {first, count, first * 3, 0};
        converter.Convert(w);
    }

private:
    std::unique_ptr<ILWorld> world_;
    std::vector<uint8_t> table_;
    std::vector<uint8_t> cache_;
    std::vector<uint8_t> rows_[4];
};

// Lays the colours end to end as red, green, blue bytes, the layout Convert announces with its
// step of 3.
std::vector<uint8_t> Pixels(std::initializer_list<std::array<uint8_t, 3>> colours)
{
    std::vector<uint8_t> bytes;
    for (const auto& c : colours)
        bytes.insert(bytes.end(), c.begin(), c.end());
    return bytes;
}

// The lookup follows the processor the test runs on. A test that reads the cache itself needs
// WithoutAvx2 instead, as the AVX2 lookup leaves the cache alone.
std::unique_ptr<ILColorConverter> Plain(uint32_t quality = 1)
{
    return ILMakeConverter(kInputRgb24, 4, quality);
}

// A converter picks its lookup when made: these are made as on a processor without AVX2.
std::unique_ptr<ILColorConverter> WithoutAvx2(uint32_t processorClass, uint32_t quality)
{
    qx::ForceCpuFeaturesForTests(qx::CpuFeatures{.mmx = true, .sse = true, .sse2 = true, .avx2 = false});
    std::unique_ptr<ILColorConverter> converter = ILMakeConverter(kInputRgb24, processorClass, quality);
    // Lifts the override before returning, so that converters made later see the real processor.
    // The one returned here has already made its choice.
    qx::ForceCpuFeaturesForTests(std::nullopt);
    return converter;
}

// Draws one number per node in a fixed order, so two generators with the same seed give equal
// tables. Node 307 splits into 307 / 289 = 1, 18 % 17 = 1 and 307 % 17 = 1.
void FillTable(ConverterWorld& world, std::mt19937& random)
{
    for (int node = 0; node < 17 * 17 * 17; ++node)
        world.SetNode(node / 289, node / 17 % 17, node % 17, static_cast<uint32_t>(random()));
}

TEST(ColourConversion, WhiteIsNoInkAndBlackMixesTheFirstCell)
{
    ConverterWorld cw(8);
    // Every other node gets an ink that neither expected result contains, so a lookup that mixes
    // in a wrong node shows up in the sums.
    for (int r = 0; r < 17; ++r) {
        for (int g = 0; g < 17; ++g) {
            for (int b = 0; b < 17; ++b)
                cw.SetNode(r, g, b, Ink(200, 100, 60, 20));
        }
    }
    // White must come out as this node alone, with nothing from its neighbours of 200, 100, 60 and
    // 20. The two nodes set next are chosen to divide by 8 without remainder: black becomes 90, 9,
    // 18 and 27.
    cw.SetNode(16, 16, 16, 0);
    cw.SetNode(0, 0, 0, Ink(80, 8, 16, 24));
    cw.SetNode(1, 1, 1, Ink(160, 16, 32, 48));
    auto converter = Plain();
    std::vector<uint8_t> pixels = Pixels({{255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {255, 255, 255},
                                          {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}});
    cw.Convert(*converter, pixels, 0, 8);
    EXPECT_EQ(cw.Row(0)[0], 0);
    EXPECT_EQ(cw.Row(1)[0], 0);
    // (7 x node(0,0,0) + node(1,1,1)) / 8, byte by byte.
    EXPECT_EQ(cw.Row(0)[1], (7 * 80 + 160) / 8);
    EXPECT_EQ(cw.Row(1)[1], (7 * 8 + 16) / 8);
    EXPECT_EQ(cw.Row(2)[1], (7 * 16 + 32) / 8);
    EXPECT_EQ(cw.Row(3)[1], (7 * 24 + 48) / 8);
}

TEST(ColourConversion, LowBitsShareACacheEntry)
{
    ConverterWorld cw(8);
    // Black ink falls by 14 from node to node along the grey diagonal, from 250 at node 0 to 26 at
    // node 16, so neighbouring nodes differ and every value fits a byte.
    for (int i = 0; i < 17; ++i)
        cw.SetNode(i, i, i, Ink(static_cast<uint8_t>(250 - 14 * i), 0, 0, 0));
    // The test looks into the cache below, so it needs the converter that fills it.
    auto converter = WithoutAvx2(4, 1);
    // 10 and 11, 20 and 21, 30 and 31 differ only in the lowest bit, which the key drops. The two
    // black pixels 0 and 1 do the same for key 0, where the mix is 1986 / 8, cut to 248.
    std::vector<uint8_t> pixels = Pixels({{10, 20, 30}, {11, 21, 31}, {0, 0, 0}, {1, 1, 1}, {10, 20, 30},
                                          {10, 20, 30}, {10, 20, 30}, {10, 20, 30}});
    cw.Convert(*converter, pixels, 0, 8);
    EXPECT_EQ(cw.Row(0)[0], cw.Row(0)[1]);
    // Black's key is 0; a fresh cache's first key cannot answer it.
    EXPECT_EQ(cw.Row(0)[2], (7 * 250 + 236) / 8);
    EXPECT_EQ(cw.Row(0)[2], cw.Row(0)[3]);
    uint32_t key;
    // The entry number takes four bits of each channel above the lowest: 10, 20 and 30 give 5, 10
    // and 15, hence entry 4005 at byte 32040. The key fills the first four of its eight bytes.
    std::memcpy(&key, cw.Cache().data() + 8 * (5 | (10 << 4) | (15 << 8)), 4);
    EXPECT_EQ(key, ((30u << 16) | (20u << 8) | 10u) & 0xFEFEFE);
}

TEST(ColourConversion, DraftQualityTogglesOddValues)
{
    ConverterWorld cw(8);
    // These nodes set the two possible answers well apart: a value taken as 1 gives (560 + 240) /
    // 8 = 100, one taken as 2 gives (480 + 480) / 8 = 120.
    cw.SetNode(0, 0, 0, Ink(80, 0, 0, 0));
    cw.SetNode(1, 1, 1, Ink(240, 0, 0, 0));
    std::vector<uint8_t> ones(8 * 3, 1);
    auto fast = Plain(0);
    cw.Convert(*fast, ones, 0, 8);
    const uint8_t asOne = (7 * 80 + 240) / 8;
    const uint8_t asTwo = (6 * 80 + 2 * 240) / 8;
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(cw.Row(0)[x], x % 2 == 0 ? asOne : asTwo) << x;
    auto plain = Plain(1);
    // Forgets the row just converted. The same pixels would otherwise count as a repeat of the row
    // above and keep the draft dots, 120 at the odd places, instead of being converted again.
    cw.world().band.previous = {};
    cw.Convert(*plain, ones, 0, 8);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(cw.Row(0)[x], asOne) << x;
}

TEST(ColourConversion, ARunThatIsNotWholeGroupsIsConvertedToItsEnd)
{
    ConverterWorld cw(10);
    // Both nodes that black mixes are full, so the mix is exactly 255 whatever the weights. Pixels
    // 8 and 9, beyond the first group of eight, would still show 0xEE if the run stopped early.
    cw.SetNode(0, 0, 0, Ink(255, 255, 255, 255));
    cw.SetNode(1, 1, 1, Ink(255, 255, 255, 255));
    std::vector<uint8_t> black(10 * 3, 0);
    auto converter = Plain();
    cw.Convert(*converter, black, 0, 10);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(cw.Row(0)[x], 255) << x;
    // The row announces whole groups: 10 pixels round up to 16 dots, which the spare bytes of the
    // buffer take.
    EXPECT_EQ(cw.world().inkRows[0].pixelCount, 16);
}

TEST(ColourConversion, ARowLikeTheOneAboveKeepsItsDotsInsideThePreviousRun)
{
    ConverterWorld cw(16);
    cw.SetNode(0, 0, 0, Ink(255, 0, 0, 0));
    cw.SetNode(1, 1, 1, Ink(255, 0, 0, 0));
    std::vector<uint8_t> black(16 * 3, 0);
    auto converter = Plain();
    // Only dots 8 to 15 are written here. Dots 0 to 7 still hold 0xEE, so the zeros expected after
    // the second run prove that they were cleared and not merely left.
    cw.Convert(*converter, black, 8, 8);
    ASSERT_EQ(cw.Row(0)[8], 255);
    // The same row again, over a wider run: the repeated groups inside the last run keep
    // their dots, the ones outside it are cleared and skipped.
    cw.Convert(*converter, black, 0, 16);
    EXPECT_EQ(cw.Row(0)[0], 0);
    EXPECT_EQ(cw.Row(0)[4], 0);
    EXPECT_EQ(cw.Row(0)[8], 255);
    EXPECT_EQ(cw.Row(0)[15], 255);
}

TEST(ColourConversion, ReplicationRepeatsEveryDotAndSplitTablesShareWidePixels)
{
    ConverterWorld cw(8, 4, 2);
    for (int r = 0; r < 17; ++r) {
        for (int g = 0; g < 17; ++g) {
            for (int b = 0; b < 17; ++b)
                cw.SetNode(r, g, b, Ink(100, 100, 100, 100));
        }
    }
    // Sends the colours through the split tables while black, four dots wide, is still plainly
    // replicated. One world thus shows both ways of filling a wide pixel.
    cw.world().geometry.cNonSquare = 1;
    cw.world().band.locked[kBlockSplitColourEven] = const_cast<uint8_t*>(ShippedTable(161).data());
    cw.world().band.locked[kBlockSplitColourOdd] = const_cast<uint8_t*>(ShippedTable(160).data());
    // The ink table is flat, so any grey would give 100 and the result depends on the spreading of
    // dots alone.
    std::vector<uint8_t> grey(8 * 3, 128);
    auto converter = Plain();
    cw.Convert(*converter, grey, 0, 8);
    for (int x = 0; x < 32; ++x)
        EXPECT_EQ(cw.Row(0)[x], 100) << x;
    // Each pixel has two colour dots. The first takes the ink of both, 200, and the second none,
    // so the pair still carries 2 * 100.
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(cw.Row(1)[x], x % 2 == 0 ? 200 : 0) << x;
}

// The twins with the scalar lookup and with the fastest this processor runs, for each plane
// set and dots per pixel of black and of the colours.
TEST(ColourConversion, MultimediaTwinsGiveThePlainBytes)
{
    struct Case {
        uint32_t planeSet;
        uint16_t kFactor, cFactor;
    };
    // The cases vary one thing at a time: wider black, wider colours, then worlds without black
    // and without colours.
    constexpr Case kCases[] = {{kPlaneSetKCMY, 1, 1}, {kPlaneSetKCMY, 2, 1}, {kPlaneSetKCMY, 4, 1},
                               {kPlaneSetKCMY, 1, 2}, {kPlaneSetCMY, 1, 1},  {kPlaneSetK, 2, 1}};
    std::mt19937 random(11);
    for (const Case& c : kCases) {
        const std::string name = "plane set " + std::to_string(c.planeSet) + " factors " + std::to_string(c.kFactor) +
                                 "," + std::to_string(c.cFactor);
        std::vector<uint8_t> table(17 * 17 * 17 * 4);
        for (uint8_t& b : table)
            b = static_cast<uint8_t>(random());
        std::unique_ptr<ConverterWorld> worlds[3];
        for (auto& world : worlds) {
            // The black row is sized for the larger factor and its real factor is put back below.
            // With factors 1 and 2 the black row has 2 * 64 + 16 bytes but is converted at one dot
            // per pixel.
            world = std::make_unique<ConverterWorld>(64, std::max(c.kFactor, c.cFactor), c.cFactor);
            world->world().geometry.planeSet = c.planeSet;
            world->world().geometry.kTotalXFactor = c.kFactor;
            for (int node = 0; node < 17 * 17 * 17; ++node) {
                uint32_t ink;
                std::memcpy(&ink, table.data() + 4 * node, 4);
                world->SetNode(node / 289, node / 17 % 17, node % 17, ink);
            }
        }
        std::unique_ptr<ILColorConverter> converters[] = {WithoutAvx2(4, 1), WithoutAvx2(kProcessorClassMMX, 1),
                                                          ILMakeConverter(kInputRgb24, kProcessorClassMMX, 1)};
        // Guards the point of the test: if all three took the same lookup, the comparison would
        // hold without showing anything.
        ASSERT_TRUE(converters[0]->UsesCache());
        ASSERT_FALSE(converters[1]->UsesCache());
        ASSERT_FALSE(converters[2]->UsesCache());
        // The converters compare each row with the one before, so the band's rows stay alive.
        std::vector<std::vector<uint8_t>> band(20, std::vector<uint8_t>(64 * 3));
        for (int row = 0; row < 20; ++row) {
            std::vector<uint8_t>& pixels = band[row];
            // About a quarter of the bytes become 255, so fully white pixels, about one in 64,
            // turn up among the random colours.
            for (uint8_t& b : pixels)
                b = static_cast<uint8_t>(random() % 4 == 0 ? 255 : random());
            // Runs start at 0, 8, 16 or 24 and end at 64, so they are whole groups of eight. The
            // other converter test covers uneven runs.
            const int32_t first = 8 * static_cast<int32_t>(random() % 4);
            for (int w = 0; w < 3; ++w)
                worlds[w]->Convert(*converters[w], pixels, first, 64 - first);
            // Whole buffers are compared, spare bytes and dots outside the run included, so a twin
            // that writes too far fails as well.
            for (int w = 1; w < 3; ++w) {
                for (int i = 0; i < 4; ++i)
                    ASSERT_EQ(worlds[0]->Row(i), worlds[w]->Row(i)) << name << " row " << row << " twin " << w;
            }
        }
    }
}

// The plain converters where the processor has AVX2 leave the cache aside and may give part
// of every run to a partner: their bytes and toggles must stay those of the cache path,
// over rows that cover every channel value odd and even (255 among them), rows partly like
// the one above, runs of any start and length and every plain quality.
TEST(ColourConversion, PlainConvertersGiveTheCachedBytesWithAPartner)
{
    constexpr int32_t kWidth = 96;
    // Made outside the loop because the split world keeps only a raw pointer to it; it has to
    // outlive every world that uses it.
    std::unique_ptr<ILRowSplit> partner(ILRowSplit::Create(8));
    ASSERT_NE(partner, nullptr);
    for (const uint32_t quality : {0u, 1u, 2u, 3u}) {
        std::mt19937 random(quality + 5);
        ConverterWorld cached(kWidth);
        ConverterWorld split(kWidth);
        FillTable(cached, random);
        // Starts the sequence again so that both worlds get the same ink table. Without it the
        // second table would continue where the first ended and no row could match.
        random.seed(quality + 5);
        FillTable(split, random);
        split.world().rowSplit = partner.get();
        const std::unique_ptr<ILColorConverter> reference = WithoutAvx2(4, quality);
        const std::unique_ptr<ILColorConverter> converter = Plain(quality);
        std::vector<std::vector<uint8_t>> band(64, std::vector<uint8_t>(kWidth * 3));
        for (size_t row = 0; row < band.size(); ++row) {
            std::vector<uint8_t>& pixels = band[row];
            // 7 and 257 have no common factor, so any 257 bytes in a row pass through 0 to 256
            // once each, 256 becoming 0 in the cast. A row has 288 bytes and so meets every byte
            // value.
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = static_cast<uint8_t>((row * kWidth * 3 + i) * 7 % 257);
            if (row > 0 && row % 3 == 0) { // like the row above but for two bytes
                pixels = band[row - 1];
                // Flipping the lowest bit changes the bytes but not the cache key, so a row can
                // differ from the one above and still give the same colours. If both picks hit the
                // same byte the changes cancel and the row is an exact repeat.
                pixels[random() % pixels.size()] ^= 1;
                pixels[random() % pixels.size()] ^= 1;
            }
            // Up to 11 pixels are left out at each end, so a run is 74 to 96 pixels long and need
            // not start or end on a group of eight.
            const auto first = static_cast<int32_t>(random() % 12);
            const auto count = kWidth - first - static_cast<int32_t>(random() % 12);
            cached.Convert(*reference, pixels, first, count);
            split.Convert(*converter, pixels, first, count);
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ(cached.Row(i), split.Row(i)) << "quality " << quality << " row " << row << " plane " << i;
        }
    }
}

} // namespace
} // namespace qx::halftone::test
