// The choices the configuration and every output row make from tables of rules: the mode
// record by print mode, media and quality, and the row routine by method, levels, ink and
// pixel shape. Each is checked over its whole input range against a second, table-shaped
// coding of the rules, so a slip in either shows.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <optional>

#include "engine/imaging/plat_system.h"
#include "halftone/ht_routines.h"
#include "halftone/il_mode.h"
#include "halftone/il_planes.h"

namespace {

// The mode table's rows, columns and qualities as the rules give them.
const std::map<uint32_t, int> kRowOfPrintMode = {{6, 0},  {7, 0},  {8, 3},  {9, 5},  {13, 5}, {10, 1}, {11, 4},
                                                 {12, 2}, {17, 6}, {19, 6}, {18, 7}, {20, 8}, {21, 9}, {22, 10}};
// Several media share a column; 1 and everything above 18 are absent, so ExpectedOffset returns
// nothing for them.
const std::map<uint32_t, int> kColumnOfMedia = {{0, 0},  {2, 1},  {10, 1}, {15, 1}, {16, 1}, {4, 2}, {6, 2},
                                                {18, 2}, {11, 3}, {17, 3}, {12, 3}, {8, 4},  {13, 4}, {7, 5},
                                                {14, 5}, {3, 6},  {5, 6},  {9, 7}};

// Turns the three settings into a record offset, or nothing when the print mode or media is
// unlisted or the quality exceeds 3. A row spans 216, made of three qualities of 72, each made of
// eight columns of 9. Print mode 20, media 0, quality 1 gives 8 * 216 + 1 * 72 + 0 * 9 = 1800.
std::optional<int32_t> ExpectedOffset(uint32_t printMode, uint32_t media, uint32_t quality)
{
    const auto row = kRowOfPrintMode.find(printMode);
    const auto column = kColumnOfMedia.find(media);
    if (row == kRowOfPrintMode.end() || column == kColumnOfMedia.end() || quality > 3)
        return std::nullopt;
    // Quality 3 shares the records of 2. Folding it first lets the special cases below catch both:
    // print mode 20, media 9, quality 3 becomes 2 here and then 1.
    int q = quality == 3 ? 2 : static_cast<int>(quality);
    int c = media == 12 && printMode == 22 ? 4 : column->second;
    const bool photo = media == 3 || media == 5 || media == 9;
    const bool modes18and20 = printMode == 18 || printMode == 20;
    // At most one of these branches applies, and each changes a single index, q or c. Media 16 at
    // quality 1 under print mode 20 moves to column 0, so it shares offset 1800 with media 0.
    if (media == 15 && q == 0 && modes18and20)
        q = 1;
    else if (photo && q == 2 && modes18and20)
        q = 1;
    else if (photo && q == 2 && printMode == 22)
        c = 7;
    else if (media == 16 && q == 1 && printMode == 20)
        c = 0;
    return row->second * 216 + q * 72 + c * 9;
}

// The ranges reach past the last listed print mode, media and quality, so refusals are checked as
// well as records.
TEST(ModeRecordChoice, EveryPrintModeMediaAndQualityFollowsTheRules)
{
    for (uint32_t printMode = 0; printMode <= 30; ++printMode)
        for (uint32_t media = 0; media <= 25; ++media)
            for (uint32_t quality = 0; quality <= 4; ++quality) {
                ILConfiguration configuration{};
                configuration.printMode = printMode;
                configuration.media = media;
                configuration.quality = quality;
                const std::optional<int32_t> expected = ExpectedOffset(printMode, media, quality);
                // A combination without a record must come back as -1, which cannot be a real
                // offset since those start at 0.
                ASSERT_EQ(ILModeRecordOffset(configuration), expected.value_or(-1))
                    << "print mode " << printMode << " media " << media << " quality " << quality;
            }
}

// The special cases by name, so the rules above are pinned to what they mean.
TEST(ModeRecordChoice, TheSpecialCasesLandOnTheirRecords)
{
    // The expected indices are literals, so this test does not depend on the maps above.
    struct Case {
        uint32_t printMode, media, quality;
        int row, q, column;
    };
    // Several entries come with a neighbour that the exception must not touch: media 12 gives
    // column 4 under print mode 22 but 3 under 21, and media 15 at quality 0 is raised to 1 under
    // 20 but not under 21.
    for (const Case c : {Case{22, 12, 1, 10, 1, 4}, Case{21, 12, 1, 9, 1, 3}, Case{20, 15, 0, 8, 1, 1},
                         Case{21, 15, 0, 9, 0, 1}, Case{18, 3, 2, 7, 1, 6}, Case{20, 9, 3, 8, 1, 7},
                         Case{22, 5, 2, 10, 2, 7}, Case{22, 5, 3, 10, 2, 7}, Case{20, 16, 1, 8, 1, 0},
                         Case{18, 16, 1, 7, 1, 1}, Case{21, 0, 3, 9, 2, 0}}) {
        ILConfiguration configuration{};
        configuration.printMode = c.printMode;
        configuration.media = c.media;
        configuration.quality = c.quality;
        EXPECT_EQ(ILModeRecordOffset(configuration), c.row * 216 + c.q * 72 + c.column * 9)
            << "print mode " << c.printMode << " media " << c.media << " quality " << c.quality;
    }
}

enum Ink : uint32_t { K = kInkBlack, C = kInkCyan, LightC = kInkLightCyan, M = kInkMagenta, LightM = kInkLightMagenta,
                      Y = kInkYellow };

struct Shape {
    uint16_t levels;
    bool square;
    bool mmx;          // processor class 5
    uint16_t kXRes;    // 1200 picks the 1200-dpi anisotropic routine
    uint16_t cXRes;    // 1200 or more picks the triple routines of method 9
};

// The row routine table, one row of rules at a time.
ILRowRoutine Expected(uint32_t method, Ink ink, const Shape& s)
{
    // Assumes every table is present, so a null result comes from the rules alone. Methods are
    // plain numbers, which makes a changed kMethod constant fail the test.
    const uint16_t l = s.levels;
    const bool magenta = ink == M || ink == LightM;
    const bool cyan = ink == C || ink == LightC;
    // Used by methods 5 and 6 only; method 1 keeps HTRowDiffuseAniso whatever kXRes is.
    const ILRowRoutine aniso = s.kXRes == 1200 ? HTRowDiffuseAniso1200 : HTRowDiffuseAniso;
    switch (method) {
    case 0: case 7: case 8:
        return l > 2 ? HTRowDitherMulti : s.mmx && s.square ? HTRowDitherMMX : HTRowDither;
    case 1:
        return l <= 2 ? (s.square ? HTRowDiffuse : HTRowDiffuseAniso) : l < 8 ? HTRowDiffuseMulti : HTRowDiffuseMulti8;
    case 4:
        return l <= 2 ? HTRowDiffuseFS : HTRowDiffuseFSMulti;
    case 5: case 6: {
        const bool fsK = method == 6 && ink == K;
        // Must come before the magenta and fsK rules: with one-bit non-square dots, method 6 gives
        // light magenta no routine instead of the partner, and black an anisotropic routine
        // instead of Floyd-Steinberg.
        if (l <= 2 && !s.square) {
            if (method == 6 && (ink == LightC || ink == LightM))
                return nullptr;
            return magenta ? HTRowPartner : cyan ? HTRowDiffusePair : aniso;
        }
        if (magenta)
            return HTRowPartner;
        if (l <= 2)
            return fsK ? HTRowDiffuseFS : cyan ? HTRowDiffusePair : HTRowDiffuse;
        if (fsK)
            return HTRowDiffuseFSMulti;
        if (l < 8)
            return cyan ? HTRowDiffusePairMulti : HTRowDiffuseMulti;
        return cyan ? HTRowDiffusePairMulti8 : HTRowDiffuseMulti8;
    }
    case 9: {
        const bool fine = s.cXRes >= 1200;
        if (magenta)
            return HTRowPartner;
        // Eight levels override the fine rules below, so yellow gets no partner and cyan no triple
        // routine there.
        if (l >= 8)
            return cyan ? HTRowModulatedPairMulti8 : HTRowModulatedMulti8;
        if (ink == K)
            return l == 2 || fine ? HTRowModulated : HTRowModulatedMulti;
        if (ink == Y)
            return fine ? HTRowPartner : l == 2 ? HTRowModulated : HTRowModulatedMulti;
        if (ink == C && fine)
            return l == 2 ? HTRowModulatedTriple : HTRowModulatedTripleMulti;
        return l == 2 ? HTRowModulatedPair : HTRowModulatedPairMulti;
    }
    default: // 2 and 3 never configure, 10 has no routine
        return nullptr;
    }
}

TEST(RowRoutineChoice, EveryMethodLevelInkAndShapeFollowsTheTable)
{
    static const uint8_t table[8] = {};
    int16_t cells[4] = {};
    uint8_t distance[4] = {};
    auto world = std::make_unique<ILWorld>();
    // That makes 9 * 5 * 2 * 2 * 2 * 2 * 6 = 4320 combinations. The level counts straddle the
    // borders in the rules, 2 against 3 and 7 against 8.
    for (uint32_t method : {0u, 1u, 4u, 5u, 6u, 7u, 8u, 9u, 10u})
        for (uint16_t levels : {2, 3, 4, 7, 8})
            for (bool square : {true, false})
                for (bool mmx : {true, false})
                    for (uint16_t kXRes : {600, 1200})
                        for (uint16_t cXRes : {600, 1200})
                            for (Ink ink : {K, C, LightC, M, LightM, Y}) {
                                *world = ILWorld{};
                                world->mode.method = method;
                                world->geometry.processorClass = mmx ? kProcessorClassMMX : 4;
                                world->geometry.kXRes = kXRes;
                                world->geometry.cXRes = cXRes;
                                ILPlaneState plane{};
                                plane.ink = ink;
                                plane.levels = levels;
                                plane.square = square;
                                // HasTables compares these pointers with null and no routine is
                                // run, so one zeroed array can serve for all of them. A null one
                                // could turn a chosen routine into null and hide the rule being
                                // tested.
                                plane.matrixRows[0] = plane.levelTable = plane.record = plane.diffusionTable = table;
                                plane.weights = plane.thresholds = plane.mask = table;
                                plane.errorRow = cells + 1;
                                plane.distanceRow = distance;
                                HTSelectRowRoutine(*world, plane);
                                const Shape shape{levels, square, mmx, kXRes, cXRes};
                                ASSERT_EQ(plane.routine, Expected(method, ink, shape))
                                    << "method " << method << " levels " << levels << " ink " << ink << " square "
                                    << square << " mmx " << mmx << " K x " << kXRes << " C x " << cXRes;
                            }
}

} // namespace
