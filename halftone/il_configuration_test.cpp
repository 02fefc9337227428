// Configurations through the real exports: rewrites, refusals, the mode table, the tables
// each method loads, and print mode 20.
#include "engine/imaging/plat_resources.h"
#include "halftone/il_configuration.h"
#include "halftone/il_world.h"
#include "halftone/test_host.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace qx::halftone::test {
namespace {

// Black one-bit, colour by default at the four levels the shipped colour records print.
std::vector<ILPlaneDesc> Kcmy(uint16_t resolution, uint16_t levels = 4, uint16_t blackLevels = 2)
{
    // The order black, cyan, magenta, yellow fixes the indexes used below: planes[2] is magenta
    // and inkRows[3] is read as yellow.
    return {Plane(kInkBlack, blackLevels, resolution, resolution), Plane(kInkCyan, levels, resolution, resolution),
            Plane(kInkMagenta, levels, resolution, resolution), Plane(kInkYellow, levels, resolution, resolution)};
}

// The plane layouts both printers use in print mode 20: colour at 300 dpi with four levels,
// bands at 300 dpi, and black at 600 dpi with two levels or at 300 dpi with four.
std::vector<ILPlaneDesc> PrinterPlanes(bool fourLevelBlack = false)
{
    const ILPlaneDesc black = fourLevelBlack ? Plane(kInkBlack, 4, 300, 300) : Plane(kInkBlack, 2, 600, 600);
    return {black, Plane(kInkCyan, 4, 300, 300), Plane(kInkMagenta, 4, 300, 300), Plane(kInkYellow, 4, 300, 300)};
}

// Each test gets a fresh host with a job and a page started, so no configuration carries over from
// another test. The assertions in SetUp are fatal, so a failed start keeps the test body from
// running.
class Configuration : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(host.StartJob(), kILOk);
        ASSERT_EQ(host.StartPage(), kILOk);
    }
    const ILWorld& world() const { return *host.world(); }

    // Declared before the host, which is built from it. Members are destroyed in reverse order, so
    // the library outlives the host.
    Library library;
    Host host{library};
};

// Four planes turn mode 12 into 10 before the steps that can fail, so the rewritten mode shows
// even though the first call ends in kILNoResource. Plane input skips ILBuildColorTable, and the
// same planes are then accepted.
TEST_F(Configuration, PrintMode12WithoutSixPlanesBecomes10)
{
    ILConfiguration c = RgbConfiguration(12, 0, 0, 600, 64);
    EXPECT_EQ(host.Configure(c, Kcmy(600, 2)), kILNoResource);
    EXPECT_EQ(host.configuration().printMode, 10u);
    c.inputFormat = kInputPlanes;
    EXPECT_EQ(host.Configure(c, Kcmy(600, 2)), kILOk);
    EXPECT_EQ(world().mode.method, kMethodFloydSteinberg); // row 1, quality 0
}

// ILSetConfiguration writes grey = 1 into the structure it is given because planeCount is 1, and
// the host's configuration shows it.
TEST_F(Configuration, OnePlaneIsGreyOutput)
{
    EXPECT_EQ(host.Configure(RgbConfiguration(21, 0, 1, 600, 64), {Plane(kInkBlack, 2, 600, 600)}), kILOk);
    EXPECT_EQ(host.configuration().grey, 1);
}

// The row counter restarts only when a configuration is rebuilt.
TEST_F(Configuration, EveryFieldFeedingTheInkTableOrMethodRebuilds)
{
    struct Change {
        const char* name;
        void (*apply)(ILConfiguration&, std::vector<ILPlaneDesc>&);
    };
    const Change changes[] = {
        {"white code", [](ILConfiguration& c, std::vector<ILPlaneDesc>&) { c.colorAdjustCodes[0] = 3; }},
        {"tone code", [](ILConfiguration& c, std::vector<ILPlaneDesc>&) { c.colorAdjustCodes[1] = 4; }},
        {"saturation code", [](ILConfiguration& c, std::vector<ILPlaneDesc>&) { c.colorAdjustCodes[2] = 2; }},
        {"gain", [](ILConfiguration& c, std::vector<ILPlaneDesc>&) { c.gainCode = 12; }},
        {"tint", [](ILConfiguration& c, std::vector<ILPlaneDesc>&) { c.tint = 1; }},
        {"method-8 flag", [](ILConfiguration& c, std::vector<ILPlaneDesc>&) { c.method8Flag = 1; }},
        {"tone curve", [](ILConfiguration& c, std::vector<ILPlaneDesc>&) { c.toneCurveCode = 1; }},
        {"ink id", [](ILConfiguration&, std::vector<ILPlaneDesc>& p) {
             // Swapping only the ink ids leaves levels, resolutions and calibration equal, so the
             // ink comparison in SamePlanes is the one thing that can notice the change.
             const uint32_t magenta = p[2].ink;
             p[2].ink = p[3].ink;
             p[3].ink = magenta;
         }},
        {"calibration", [](ILConfiguration&, std::vector<ILPlaneDesc>& p) { p[1].calibration = 40; }},
    };
    // Each round starts from the base configuration, which differs from the changed one the
    // previous round left, so the counter begins at 0 and the band of three rows brings it to 3.
    for (const Change& change : changes) {
        ILConfiguration c = RgbConfiguration(21, 0, 1, 600, 64);
        std::vector<ILPlaneDesc> planes = Kcmy(600);
        ASSERT_EQ(host.Configure(c, planes), kILOk);
        ASSERT_EQ(host.Band(std::vector<InputRow>(3, SolidRgbRow(64, 90, 90, 90))), kILOk);
        // Built separately and given its own plane vector: the match has to come from equal
        // values, not equal pointers. The counter staying at 3 shows that nothing was rebuilt.
        ILConfiguration same = RgbConfiguration(21, 0, 1, 600, 64);
        ASSERT_EQ(host.Configure(same, Kcmy(600)), kILOk);
        EXPECT_EQ(world().perConfig.rowCounter, 3u) << change.name;
        change.apply(c, planes);
        host.Configure(c, planes);
        EXPECT_EQ(world().perConfig.rowCounter, 0u) << change.name;
    }
}

// The second call differs from the first in method8Flag alone. If ILSameConfiguration did not
// compare that field, the call would return kILOk early and the method would stay kMethodPaired.
TEST_F(Configuration, AMethod8FlagChangeBetweenPagesChangesTheMethod)
{
    ILConfiguration c = RgbConfiguration(21, 0, 1, 600, 64);
    ASSERT_EQ(host.Configure(c, Kcmy(600)), kILOk);
    EXPECT_EQ(world().mode.method, kMethodPaired);
    c.method8Flag = 1;
    ASSERT_EQ(host.Configure(c, Kcmy(600)), kILOk);
    EXPECT_EQ(world().mode.method, kMethodCluster);
}

TEST_F(Configuration, RecordsAreChosenByModeQualityAndMedia)
{
    struct Case {
        uint32_t mode, media, quality;
        int32_t status;
        uint32_t method;
    };
    // The method in a failing row is a filler, compared only on kILOk. Mode 17 ends in
    // kILNoResource: Configure turns a record that cannot be found into kILRefused, so this
    // failure comes from a later step.
    const Case cases[] = {
        {21, 0, 0, kILOk, 9},         {21, 0, 1, kILOk, 5},         {21, 0, 2, kILOk, 0},
        {21, 0, 3, kILOk, 0},         {22, 0, 0, kILOk, 6},         {21, 3, 2, kILRefused, 0},
        {21, 4, 0, kILRefused, 0},    {22, 12, 1, kILOk, 5},        {20, 0, 0, kILOk, 9},
        {17, 0, 0, kILNoResource, 0}, {14, 0, 0, kILRefused, 0},    {21, 1, 0, kILRefused, 0},
        {21, 19, 0, kILRefused, 0},   {21, 0, 4, kILRefused, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host.Configure(RgbConfiguration(c.mode, c.media, c.quality, 600, 64), Kcmy(600)), c.status)
            << "mode " << c.mode << " media " << c.media << " quality " << c.quality;
        if (c.status == kILOk) {
            EXPECT_EQ(world().mode.method, c.method) << "mode " << c.mode;
        }
    }
}

// Both qualities report kMethodDither, so the method cannot tell them apart. The solid colour (1,
// 1, 1) can: the first two black values are equal at quality 2 and differ at quality 3.
TEST_F(Configuration, QualityThreeUsesTheQuality2RecordsButTogglesOddValues)
{
    std::vector<uint8_t> converted[2];
    for (const uint32_t quality : {2u, 3u}) {
        ASSERT_EQ(host.Configure(RgbConfiguration(21, 0, quality, 600, 16), Kcmy(600)), kILOk);
        EXPECT_EQ(world().mode.method, kMethodDither);
        ASSERT_EQ(host.Band({SolidRgbRow(16, 1, 1, 1)}), kILOk);
        const ILRowBufferDesc& k = world().inkRows[0];
        // The row belongs to the current configuration, which the next Configure replaces, so its
        // 16 values are copied out. Quality 2 goes to slot 0 and quality 3 to slot 1.
        converted[quality - 2].assign(k.row, k.row + 16);
    }
    EXPECT_EQ(converted[0][0], converted[0][1]);
    EXPECT_NE(converted[1][0], converted[1][1]);
}

TEST_F(Configuration, GeometriesOutsideTheRulesAreRefused)
{
    struct Case {
        const char* name;
        uint32_t mode;
        uint16_t input;
        std::vector<ILPlaneDesc> planes;
    };
    // 600 is not a whole multiple of 400, which is the second case. In the third, a 600 x 300
    // plane does divide evenly by the input of 300, so its refusal has to come from the print
    // mode. The six-plane case keeps mode 12, because the rewrite to 10 applies to other plane
    // counts only.
    const std::vector<Case> cases = {
        {"300 x 600 is no resolution pair", 21, 300, {Plane(kInkBlack, 2, 300, 600)}},
        {"planes must be whole multiples of the input", 21, 400, {Plane(kInkBlack, 2, 600, 600)}},
        {"print mode 21 refuses wide dots", 21, 300, {Plane(kInkBlack, 2, 600, 300)}},
        {"print mode 10 refuses four-level black", 10, 600, {Plane(kInkBlack, 4, 600, 600)}},
        {"two planes", 21, 600, {Plane(kInkBlack, 2, 600, 600), Plane(kInkCyan, 2, 600, 600)}},
        {"colour planes of different widths", 21, 300,
         {Plane(kInkBlack, 2, 600, 600), Plane(kInkCyan, 2, 600, 600), Plane(kInkMagenta, 2, 300, 300),
          Plane(kInkYellow, 2, 600, 600)}},
        {"colour finer than black", 21, 300,
         {Plane(kInkBlack, 2, 300, 300), Plane(kInkCyan, 2, 600, 600), Plane(kInkMagenta, 2, 600, 600),
          Plane(kInkYellow, 2, 600, 600)}},
        {"six planes from RGB", 12, 600,
         {Plane(kInkBlack, 2, 600, 600), Plane(kInkCyan, 2, 600, 600), Plane(kInkLightCyan, 2, 600, 600),
          Plane(kInkMagenta, 2, 600, 600), Plane(kInkLightMagenta, 2, 600, 600), Plane(kInkYellow, 2, 600, 600)}},
    };
    for (const Case& c : cases) {
        ILConfiguration configuration = RgbConfiguration(c.mode, 0, 0, c.input, 64);
        EXPECT_EQ(host.Configure(configuration, c.planes), kILRefused) << c.name;
    }
    // Mode, quality and planes match a combination accepted in the record test above, so the
    // refusal is due to the format: Acceptable takes nothing above kInputPlanes.
    ILConfiguration format6 = RgbConfiguration(21, 0, 0, 600, 64);
    format6.inputFormat = 6;
    EXPECT_EQ(host.Configure(format6, Kcmy(600)), kILRefused);
}

TEST_F(Configuration, PlanesNoRoutineWritesAreRefused)
{
    struct Case {
        const char* name;
        uint32_t mode, format;
        uint16_t input;
        std::vector<ILPlaneDesc> planes;
        int32_t status;
    };
    const std::vector<ILPlaneDesc> six = {Plane(kInkBlack, 2, 600, 600),        Plane(kInkCyan, 2, 600, 600),
                                          Plane(kInkLightCyan, 2, 600, 600),    Plane(kInkMagenta, 2, 600, 600),
                                          Plane(kInkLightMagenta, 2, 600, 600), Plane(kInkYellow, 2, 600, 600)};
    const std::vector<Case> cases = {
        {"six separated planes", 12, kInputPlanes, 600, six, kILRefused},
        {"one level", 21, kInputChunkyRow, 600, {Plane(kInkBlack, 1, 600, 600)}, kILRefused},
        {"six levels", 22, kInputChunkyRow, 300, Kcmy(300, 6), kILRefused},
        {"sixteen levels", 22, kInputChunkyRow, 300, Kcmy(300, 16), kILRefused},
        {"eight levels on wide dots", 20, kInputChunkyRow, 300,
         {Plane(kInkBlack, 2, 600, 300), Plane(kInkCyan, 8, 600, 300), Plane(kInkMagenta, 8, 600, 300),
          Plane(kInkYellow, 8, 600, 300)},
         kILRefused},
        {"eight levels dithered", 21, kInputChunkyRow, 300, Kcmy(300, 8), kILRefused},
        {"eight levels diffused", 20, kInputChunkyRow, 300, Kcmy(300, 8, 4), kILOk},
        {"four levels dithered", 21, kInputChunkyRow, 300, Kcmy(300, 4), kILOk},
    };
    for (const Case& c : cases) {
        // Mode 21 is asked at quality 2, which with media 0 chooses method 0, dithering; the other
        // modes run at quality 1. The last two cases show that dithering takes four colour levels,
        // while eight need the diffused mode.
        ILConfiguration configuration = RgbConfiguration(c.mode, 0, c.mode == 21 ? 2 : 1, c.input, 64);
        configuration.inputFormat = c.format;
        EXPECT_EQ(host.Configure(configuration, c.planes), c.status) << c.name;
        EXPECT_EQ(world().configured, c.status == kILOk ? 1u : 0u) << c.name;
    }
}

// A one-bit routine prints odd levels only: a plane under a four-level record would lose
// every dot of level 2 (method 6 at ink 192 printed nothing), so it is refused.
TEST_F(Configuration, PlanesThatCannotHoldTheirRecordsTopLevelAreRefused)
{
    struct Case {
        const char* name;
        uint32_t mode, media, quality;
        uint16_t resolution, colourLevels;
        int32_t status;
    };
    // Against record 703 two and three levels fail while four and eight pass, so a plane needs at
    // least the levels its record uses, not exactly as many. Black keeps two levels in every case,
    // accepted ones included, so the outcome turns on the colour planes and not on black.
    const Case cases[] = {
        {"method 5, record 703, one-bit colour", 21, 0, 1, 600, 2, kILRefused},
        {"method 5, record 703, three levels", 21, 0, 1, 600, 3, kILRefused},
        {"method 5, record 703, four levels", 21, 0, 1, 600, 4, kILOk},
        {"method 5, record 703, eight levels", 21, 0, 1, 600, 8, kILOk},
        {"method 5, record 701, one-bit colour", 22, 2, 1, 600, 2, kILOk},
        {"method 6, record 710, one-bit colour", 22, 0, 0, 600, 2, kILRefused},
        {"method 9, record 704, one-bit colour", 21, 0, 0, 600, 2, kILRefused},
        {"method 9, long record 713 read as short", 22, 11, 0, 600, 8, kILRefused},
        {"method 9, long record 713 at 1200 dpi colour", 22, 11, 0, 1200, 4, kILOk},
        {"method 9, long record 713, one-bit colour", 22, 11, 0, 1200, 2, kILRefused},
        {"method 0 reads no record", 21, 0, 2, 600, 2, kILOk},
    };
    for (const Case& c : cases) {
        ILConfiguration configuration = RgbConfiguration(c.mode, c.media, c.quality, 600, 64);
        configuration.inputFormat = kInputPlanes;
        EXPECT_EQ(host.Configure(configuration, Kcmy(c.resolution, c.colourLevels)), c.status) << c.name;
        // Accepted and refused cases are mixed on one host. A refusal after a success must read 0,
        // because ILSetConfiguration releases the old configuration before it tries the new one.
        EXPECT_EQ(world().configured, c.status == kILOk ? 1u : 0u) << c.name;
    }
}

// The printers' black has four levels at normal quality, except on the paper of media 11,
// and at every quality on the photo papers (media 5 and 9); quality 3 is the best quality
// asked another way.
bool PrinterBlackHasFourLevels(uint32_t media, uint32_t quality)
{
    return media == 5 || media == 9 || (quality == 1 && media != 11);
}

TEST_F(Configuration, PrintMode20ServesEveryMediaAndQualityOfThePrinters)
{
    // Seven media at four qualities make 28 configurations. Input at 300 dpi suits both black
    // planes, as 300 and 600 are whole multiples of it.
    for (const uint32_t media : {0u, 10u, 16u, 11u, 5u, 9u, 15u}) {
        for (uint32_t quality = 0; quality <= 3; ++quality) {
            ILConfiguration c = RgbConfiguration(20, media, quality, 300, 64);
            c.inputFormat = kInputChunkyRow;
            EXPECT_EQ(host.Configure(c, PrinterPlanes(PrinterBlackHasFourLevels(media, quality))), kILOk)
                << "media " << media << " quality " << quality;
        }
    }
}

// A print mode 20 record serves colour pages whose black has four levels, colour pages of
// another paper or quality whose black has one bit, and grey pages on a black plane alone:
// each black takes a record it can print.
TEST_F(Configuration, OneBitBlackTakesTheTwoLevelBlackRecord)
{
    struct Case {
        const char* name;
        std::vector<ILPlaneDesc> planes;
        uint16_t blackRecord;
    };
    // The black record follows the levels of the black plane, whether or not colour planes stand
    // beside it: four levels take 703, two take 701. The last two rows have one plane, so
    // ILSetConfiguration makes them grey output without the test asking.
    const Case cases[] = {
        {"colour, four-level black", PrinterPlanes(true), 703},
        {"colour, one-bit black", PrinterPlanes(false), 701},
        {"grey, four-level black alone", {Plane(kInkBlack, 4, 300, 300)}, 703},
        {"grey, one-bit black alone", {Plane(kInkBlack, 2, 300, 300)}, 701},
    };
    for (const uint32_t quality : {1u, 2u}) {
        for (const Case& c : cases) {
            ILConfiguration configuration = RgbConfiguration(20, 5, quality, 300, 64);
            configuration.inputFormat = kInputChunkyRow;
            EXPECT_EQ(host.Configure(configuration, c.planes), kILOk) << c.name << ", quality " << quality;
            EXPECT_EQ(world().mode.kRecordId, c.blackRecord) << c.name << ", quality " << quality;
        }
    }
}

// Mode 21 at quality 1 gives kMethodPaired when left alone, so in the first and third parts the
// method seen is the work of the override or the flag. The second part shows the same override
// value 2 leading to kMethodDither7 for mode 18 with plane input.
TEST_F(Configuration, OverridesPickTheMethod)
{
    ILConfiguration c = RgbConfiguration(21, 0, 1, 600, 64);
    c.ditherOverride = 2;
    ASSERT_EQ(host.Configure(c, Kcmy(600)), kILOk);
    EXPECT_EQ(world().mode.method, kMethodDither);

    ILConfiguration planes = RgbConfiguration(18, 0, 1, 600, 64);
    planes.inputFormat = kInputPlanes;
    planes.ditherOverride = 2;
    ASSERT_EQ(host.Configure(planes, Kcmy(600)), kILOk);
    EXPECT_EQ(world().mode.method, kMethodDither7);

    ILConfiguration flagged = RgbConfiguration(21, 0, 1, 600, 64);
    flagged.method8Flag = 1;
    ASSERT_EQ(host.Configure(flagged, Kcmy(600)), kILOk);
    EXPECT_EQ(world().mode.method, kMethodCluster);
    // Four planes were passed, so grey does not come from the one-plane rule here. With media 2,
    // next, the flag is still set but the method is kMethodPaired again.
    EXPECT_EQ(host.configuration().grey, 1);
    flagged.media = 2;
    ASSERT_EQ(host.Configure(flagged, Kcmy(600)), kILOk);
    EXPECT_EQ(world().mode.method, kMethodPaired);
}

TEST_F(Configuration, GainCodesPickTheGainRow)
{
    struct Case {
        uint32_t gainCode, toneCode;
        uint8_t gain;
        bool loaded;
    };
    uint32_t media = 0;
    // Gain codes 12, 11, 1 and 3 pick rows 0, 1, 3 and 4. In {0, 1} the tone code alone causes the
    // load, and gain code 0 falls to the unity row, 128. In {0, 0} nothing is loaded, and the gain
    // reads 0 because releasing the previous configuration cleared the mode.
    for (const Case& g : {Case{12, 0, 96, true}, Case{11, 0, 112, true}, Case{0, 1, 128, true},
                          Case{1, 0, 144, true}, Case{3, 0, 160, true}, Case{0, 0, 0, false}}) {
        ILConfiguration c = RgbConfiguration(21, 0, 1, 600, 64);
        c.gainCode = g.gainCode;
        c.toneCurveCode = g.toneCode;
        c.media = media = 2 - media; // a gain code alone does not make a new configuration
        ASSERT_EQ(host.Configure(c, Kcmy(600)), kILOk);
        EXPECT_EQ(world().mode.gainsLoaded, g.loaded ? 1 : 0) << g.gainCode;
        EXPECT_EQ(world().mode.gains[0], g.gain) << g.gainCode;
    }
}

// Grey output rewrites every node to the inks of its grey level: a colour prints as a
// neutral grey, close to the grey of the same level.
TEST_F(Configuration, GreyOutputPrintsColoursAsNeutralGreys)
{
    ILConfiguration c = RgbConfiguration(21, 0, 1, 600, 16);
    c.grey = 1;
    uint8_t black[2] = {};
    int i = 0;
    // (200, 100, 50) and (125, 125, 125) have the same grey level (30R + 59G + 11B) / 100.
    for (const InputRow& row : {SolidRgbRow(16, 200, 100, 50), SolidRgbRow(16, 125, 125, 125)}) {
        // The second pass brings an equal configuration, so the call returns early and both
        // colours go through the same table.
        ASSERT_EQ(host.Configure(c, Kcmy(600)), kILOk);
        ASSERT_EQ(host.Band({row}), kILOk);
        const ILRowBufferDesc* rows = world().inkRows;
        EXPECT_EQ(rows[1].row[0], rows[2].row[0]);
        EXPECT_EQ(rows[2].row[0], rows[3].row[0]);
        black[i++] = rows[0].row[0];
    }
    // Both colours lie between nodes, where the ink is not computed from the exact grey level, so
    // the two blacks need only agree within 4.
    EXPECT_NEAR(black[0], black[1], 4);
}

TEST_F(Configuration, TintedGreyIsWarm)
{
    // The tint shows only with grey off, since GreyNode does not read it. Passing four planes
    // keeps ILSetConfiguration from switching grey on.
    ILConfiguration c = RgbConfiguration(21, 0, 1, 600, 16);
    c.tint = 1;
    ASSERT_EQ(host.Configure(c, Kcmy(600)), kILOk);
    ASSERT_EQ(host.Band({SolidRgbRow(16, 128, 128, 128)}), kILOk);
    EXPECT_GT(world().inkRows[3].row[0], world().inkRows[1].row[0]); // yellow over cyan
}

TEST_F(Configuration, MemoryRequirementsCountDitherBuffers)
{
    ILConfiguration c = RgbConfiguration(21, 0, 1, 600, 100);
    std::vector<ILPlaneDesc> planes = Kcmy(600);
    // MemoryReq is called straight on the library instead of through Host::Configure, so the plane
    // pointer and count have to be filled in by hand.
    c.planes = planes.data();
    c.planeCount = 4;
    uint32_t rgb = 0;
    ASSERT_EQ(library.il().MemoryReq(&rgb, &c), kILOk);
    EXPECT_GT(rgb, 4u * 100 + 517);
    c.inputFormat = kInputIndex8;
    uint32_t indexed = 0;
    ASSERT_EQ(library.il().MemoryReq(&indexed, &c), kILOk);
    EXPECT_EQ(indexed, rgb + 1024);
    // c still points into this vector, so the edit reaches the next call. The count is preset to
    // 99 so that the final 0 proves a refusal writes to it.
    planes[0].xResolution = 700;
    uint32_t refused = 99;
    EXPECT_EQ(library.il().MemoryReq(&refused, &c), kILRefused);
    EXPECT_EQ(refused, 0u);
}

// No record of the mode table names methods 2 and 3; their matrix is not shipped either.
TEST_F(Configuration, MethodsTwoAndThreeHaveNoMatrix)
{
    // The scratch world bypasses the host, so the module that holds the resources has to be set by
    // hand, and it is reset at the end.
    PlatSetModuleHandle(library.module());
    ILConfiguration c = RgbConfiguration(21, 0, 1, 600, 64);
    std::vector<ILPlaneDesc> planes = Kcmy(600);
    c.planes = planes.data();
    c.planeCount = 4;
    // Method 0 is the control: the same zeroed world plans without error, so kILNoResource for 2
    // and 3 is due to the method.
    for (const uint32_t method : {0u, 2u, 3u}) {
        auto scratch = std::make_unique<ILWorld>();
        std::memset(scratch.get(), 0, sizeof(ILWorld));
        scratch->mode.method = method;
        uint32_t bytes = 0;
        // A failed EXPECT does not leave the test, so the loop still reaches the release of
        // whatever was allocated before the plan failed, and the module handle is still reset.
        EXPECT_EQ(ILPlanMemory(*scratch, c, &bytes, true), method == 0 ? kILOk : kILNoResource) << method;
        ILReleaseConfiguration(*scratch);
    }
    PlatSetModuleHandle(nullptr);
}

} // namespace
} // namespace qx::halftone::test
