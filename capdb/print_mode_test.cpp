// Print modes by media group, quality and selectors; the quality raise and black-only forcing;
// the resolution the graphics engine is told.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

#include "capdb/capdb_test_support.h"
#include "common/c32/percis.h"

namespace qx::capdb::test {
namespace {

struct PlaneOf {
    DWORD code;
    WORD resolution;
    WORD format;
};

// The distinct print-mode records, as the model descriptions list them.
struct Kind {
    // The key that kLayout uses. KindOf returns the first match, so letters must stay unique, and
    // O must stay free because it marks an undefined row.
    char letter;
    WORD blackX;
    WORD blackPrimary;
    WORD colourX; // 0: no colour; resolutions are square
    WORD bandFormat;
    WORD wordC;
    // Listed in slot order. An initializer_list does not own its elements; they live on here
    // because kKinds is initialised in place at namespace scope. Assigning a new braced list to
    // this member later would leave it dangling.
    std::initializer_list<PlaneOf> planes;
    DWORD flags;
};

// The black resolution cannot be worked out from the planes: R and S have 300 in the record but
// 600 in plane 0. Kind T has a colour resolution although it lists a single plane.
const Kind kKinds[] = {
    {'A', 600, 1, 300, 64, 50, {{0, 600, 1}, {2, 300, 32}, {4, 300, 32}, {6, 300, 32}}, 0},
    {'B', 600, 1, 300, 2, 20, {{0, 600, 1}, {2, 300, 32}, {4, 300, 32}, {6, 300, 32}}, 0},
    {'C', 600, 1, 0, 0, 10, {{0, 600, 1}}, 0},
    {'D', 300, 0, 300, 64, 50, {{0, 300, 32}, {2, 300, 32}, {4, 300, 32}, {6, 300, 32}}, 0},
    {'E', 300, 0, 300, 2, 30, {{0, 300, 32}, {2, 300, 32}, {4, 300, 32}, {6, 300, 32}}, 0},
    {'F', 300, 0, 300, 64, 30, {{0, 300, 32}}, 0},
    {'G', 300, 0, 300, 2, 30, {{0, 300, 32}}, 0},
    {'H', 300, 1, 0, 0, 10, {{0, 300, 1}}, 0},
    {'I', 300, 0, 300, 64, 50, {{0, 300, 1}, {2, 300, 1}, {4, 300, 1}, {6, 300, 1}}, 0},
    {'J', 300, 0, 300, 2, 20, {{0, 300, 1}, {2, 300, 1}, {4, 300, 1}, {6, 300, 1}}, 0},
    {'K', 300, 0, 300, 64, 30, {{0, 300, 1}}, 0},
    {'L', 600, 0, 600, 64, 50, {{0, 600, 1}, {2, 600, 32}, {4, 600, 32}, {6, 600, 32}}, 0},
    {'M', 600, 0, 600, 2, 20, {{0, 600, 1}, {2, 600, 32}, {4, 600, 32}, {6, 600, 32}}, 0},
    {'N', 600, 1, 0, 0, 30, {{0, 600, 1}}, 0},
    {'P', 600, 0, 600, 64, 50, {{0, 600, 1}, {2, 600, 32}, {4, 600, 32}, {6, 600, 32}}, 0x20000},
    {'Q', 600, 0, 600, 2, 30, {{0, 600, 1}, {2, 600, 32}, {4, 600, 32}, {6, 600, 32}}, 0x20000},
    {'R', 300, 0, 300, 64, 50, {{0, 600, 1}, {2, 300, 32}, {4, 300, 32}, {6, 300, 32}}, 0x20000},
    {'S', 300, 0, 300, 2, 30, {{0, 600, 1}, {2, 300, 32}, {4, 300, 32}, {6, 300, 32}}, 0x20000},
    {'T', 300, 1, 300, 0, 30, {{0, 300, 1}}, 0},
};

// Kinds per media group (lines) and quality (columns): the first selector 10, 11, 12 with the
// second selector 20, then with 21. O is the undefined row.
constexpr std::string_view kLayout[5][3] = {
    {"ABBABC", "DEEFGH", "IJJKKH"},
    {"LMMLMN", "DEEDEN", "OOOOOO"},
    {"PQQPQQ", "RSSRSS", "PQQPQQ"},
    {"DEEDET", "DEEDET", "DEEKTH"},
    {"DEEDET", "DEEDET", "OOOOOO"},
};

// A media of each group; no stored media is in group 4, so the test gives one that group.
constexpr WORD kMediaOfGroup[5] = {0x0C00, 0x0001, 0xD00B, 0x1104, 0x000C};
// Has to be the row of media 0x000C, the last entry above. If the table order changed, SetUp would
// regroup another media and the group 4 cases would look up the wrong rows.
constexpr size_t kMediaRowOfGroup4 = 6;

// Throws for an unknown letter, which GoogleTest reports as a failure, since there is no record to
// return a reference to. Callers filter out O first.
const Kind& KindOf(char letter)
{
    for (const Kind& kind : kKinds) {
        if (kind.letter == letter)
            return kind;
    }
    throw std::logic_error("no such kind");
}

// Compares a whole record, including fields that are the same in all kinds. Callers pass a record
// cleared beforehand, so both magic values, the 1 in wWordD and the code 8 in unused planes must
// come from the call.
void ExpectKind(const PrintMode& mode, const Kind& kind)
{
    EXPECT_EQ(+mode.dwLeadingMagic, 0x87654321u);
    EXPECT_EQ(+mode.dwTrailingMagic, 0x12345678u);
    EXPECT_EQ(+mode.wBlackXRes, kind.blackX);
    EXPECT_EQ(+mode.wBlackYRes, kind.blackX);
    EXPECT_EQ(+mode.wBlackPrimary, kind.blackPrimary);
    EXPECT_EQ(+mode.wColourXRes, kind.colourX);
    EXPECT_EQ(+mode.wColourYRes, kind.colourX);
    EXPECT_EQ(+mode.wBandFormat, kind.bandFormat);
    EXPECT_EQ(+mode.wWordC, kind.wordC);
    EXPECT_EQ(+mode.wWordD, 1);
    EXPECT_EQ(+mode.dwBlackFilterMode, 0u);
    EXPECT_EQ(+mode.dwQualityEscape, 0u);
    EXPECT_EQ(+mode.dwFlags, kind.flags);
    // Leaves this function only, and the calling test goes on. With a wrong count, the comparison
    // of slots below would add nothing but noise.
    ASSERT_EQ(+mode.wPlaneCount, kind.planes.size());
    size_t slot = 0;
    for (const PlaneOf& plane : kind.planes) {
        // Copied out of the record, so the checks work on a local plane.
        const PRINTMODEPLANE stored = mode.planes[slot++];
        EXPECT_EQ(+stored.dwPlane, plane.code);
        EXPECT_EQ(+stored.wXResolution, plane.resolution);
        EXPECT_EQ(+stored.wYResolution, plane.resolution);
        EXPECT_EQ(+stored.wFormat, plane.format);
    }
    // Goes on from the slot after the last expected plane. Unused slots hold plane code 8, not 0,
    // because 0 is a real plane.
    for (; slot < kPrintModePlaneCount; ++slot)
        EXPECT_EQ(+mode.planes[slot].dwPlane, 8u);
}

class PrintModeTest : public testing::Test {
protected:
    // Runs before the test body. The fixture opens no model itself, so a test can make further
    // edits to tables_ and then open a model that sees them all.
    void SetUp() override
    {
        tables_.EditRow<MEDIAENTRY>(kQx7Base + kCapSubMedia, kMediaRowOfGroup4,
                                    [](MEDIAENTRY& media) { media.wMediaGroup = 4; });
    }

    ReplacedTables tables_;
};

TEST_F(PrintModeTest, EveryRowByGroupQualityAndSelectors)
{
    Capabilities qx7(kQx7Model);
    for (WORD group = 0; group < 5; ++group) {
        for (WORD quality = 0; quality < 3; ++quality) {
            for (WORD second = 20; second <= 21; ++second) {
                for (WORD first = 10; first <= 12; ++first) {
                    // The second selector picks the half of the string and the first one the place
                    // in it. Selectors 12 and 21 give 3 * 1 + 2 = 5, so group 0 at quality 0 reads
                    // the last letter of "ABBABC", kind C.
                    const char letter = kLayout[group][quality][3 * (second - 20) + (first - 10)];
                    SCOPED_TRACE(testing::Message() << "group " << group << " quality " << quality << " selectors "
                                                    << first << "/" << second << ": kind " << letter);
                    PrintMode mode{};
                    // Quality sits between the two selectors, and all three are WORDs, so a
                    // swapped pair would compile without complaint.
                    const LONG status = qx7->GetPrintMode(&mode, kMediaOfGroup[group], first, quality, second, 0);
                    // An undefined row gives the same status as a selector out of range or a null
                    // record; the status alone does not tell them apart.
                    if (letter == 'O') {
                        EXPECT_EQ(status, kMissing);
                        continue;
                    }
                    ASSERT_EQ(status, 0);
                    ExpectKind(mode, KindOf(letter));
                }
            }
        }
    }
}

// Media 0x0001 is in group 1, which has groups on both sides, so an index that is too low or too
// high would still reach a real row. Each case puts one value outside its range and leaves the
// others valid.
TEST_F(PrintModeTest, SelectorsOutsideTheirRangesFindNoRow)
{
    Capabilities qx7(kQx7Model);
    PrintMode mode{};
    struct Case {
        WORD first;
        WORD quality;
        WORD second;
    };
    // Without the range checks, each of these lands on a row of a neighbouring group.
    for (const Case& c : {Case{9, 0, 20}, Case{13, 0, 20}, Case{10, 3, 20}, Case{10, 0, 22}, Case{10, 0, 19}}) {
        SCOPED_TRACE(testing::Message() << c.first << "/" << c.quality << "/" << c.second);
        EXPECT_EQ(qx7->GetPrintMode(&mode, 0x0001, c.first, c.quality, c.second, 0), kMissing);
    }
    EXPECT_EQ(qx7->GetPrintMode(nullptr, 0x0001, 10, 0, 20, 0), kMissing);
}

// Kind C is the one that selectors 12 and 21 pick for this group, although the call passes 10 and
// 20. For media 0x1104 the corresponding row would be T, so getting D shows that the flag was
// ignored.
TEST_F(PrintModeTest, BlackOnlyMediaWithTheBlackFlagTakesTheBlackRow)
{
    Capabilities qx7(kQx7Model);
    PrintMode mode{};
    ASSERT_EQ(qx7->GetPrintMode(&mode, 0x0C00, 10, 0, 20, 0x20), 0);
    ExpectKind(mode, KindOf('C'));
    // Media 0x1104 lacks the black-only bit: the flag changes nothing.
    ASSERT_EQ(qx7->GetPrintMode(&mode, 0x1104, 10, 0, 20, 0x20), 0);
    ExpectKind(mode, KindOf('D'));
}

// On this device kind 0x20 alone leaves the colour record A in place; 0x800 has to be set with it
// to reach the black row.
TEST_F(PrintModeTest, OnDeviceKind2BlackOnlyNeedsTheSecondFlag)
{
    tables_.EditRow<DEVICEINFO>(kQx7Base + kCapSubDeviceInfo, 0,
                                [](DEVICEINFO& device) { device.basic.dwDeviceKind = 2; });
    Capabilities qx7(kQx7Model);
    PrintMode mode{};
    ASSERT_EQ(qx7->GetPrintMode(&mode, 0x0C00, 10, 0, 20, 0x20), 0);
    ExpectKind(mode, KindOf('A'));
    ASSERT_EQ(qx7->GetPrintMode(&mode, 0x0C00, 10, 0, 20, 0x20 | 0x800), 0);
    ExpectKind(mode, KindOf('C'));
}

// Flag 0x80 moves quality 0 to quality 2, which gives the first letter of "IJJKKH". Flag 0x400
// does the same and also turns the second selector from 20 to 21, which gives the fourth letter,
// K. At quality 1 the call stays in "DEEFGH" and returns D.
TEST_F(PrintModeTest, QualityRaiseTakesQuality2AndWith0x400TheBlackSelector)
{
    // Media of group 0 that may be raised.
    tables_.EditRow<MEDIAENTRY>(kQx7Base + kCapSubMedia, 0, [](MEDIAENTRY& media) { media.wMediaId = 0x8C00; });
    Capabilities qx7(kQx7Model);
    PrintMode mode{};
    ASSERT_EQ(qx7->GetPrintMode(&mode, 0x8C00, 10, 0, 20, 0), 0);
    ExpectKind(mode, KindOf('A'));
    ASSERT_EQ(qx7->GetPrintMode(&mode, 0x8C00, 10, 0, 20, 0x80), 0);
    ExpectKind(mode, KindOf('I'));
    ASSERT_EQ(qx7->GetPrintMode(&mode, 0x8C00, 10, 0, 20, 0x400), 0);
    ExpectKind(mode, KindOf('K'));
    // Quality 1 is never raised.
    ASSERT_EQ(qx7->GetPrintMode(&mode, 0x8C00, 10, 1, 20, 0x80), 0);
    ExpectKind(mode, KindOf('D'));
}

// An id that is not in the table is no error: the lookup falls back to row 0, media 0x0C00 of
// group 0, so its kind A comes back.
TEST_F(PrintModeTest, AnUnknownMediaActsAsTheFirstRow)
{
    Capabilities qx7(kQx7Model);
    PrintMode mode{};
    ASSERT_EQ(qx7->GetPrintMode(&mode, 0x7777, 10, 0, 20, 0), 0);
    ExpectKind(mode, KindOf('A'));
}

// Row 1 is media 0x0001. The media is found, so there is no fallback to the first row, and its
// group has no print modes.
TEST_F(PrintModeTest, AMediaGroupBeyond5FindsNoRow)
{
    tables_.EditRow<MEDIAENTRY>(kQx7Base + kCapSubMedia, 1, [](MEDIAENTRY& media) { media.wMediaGroup = 6; });
    Capabilities qx7(kQx7Model);
    PrintMode mode{};
    EXPECT_EQ(qx7->GetPrintMode(&mode, 0x0001, 10, 0, 20, 0), kMissing);
}

// Sets the per-machine "OptimizeBest" value for as long as the object lives. It needs a name in
// the test, since a temporary would put the value back before the call under test.
class OptimizeBestSwitch {
public:
    explicit OptimizeBestSwitch(WORD value)
    {
        PerPrinterErr error = PerPrinterOK;
        PerMachine(error).StoreWord(u"OptimizeBest", value);
    }
    // Stores 1 rather than the earlier value. That is also what Is_Report6x6 stores when the value
    // is absent, so the raise is not left on for later tests.
    ~OptimizeBestSwitch()
    {
        PerPrinterErr error = PerPrinterOK;
        PerMachine(error).StoreWord(u"OptimizeBest", 1);
    }
};

// Media bit 0x8000 and quality 0 are required first; the first two cases fail on these even with
// "OptimizeBest" off. After that, either the flag together with media bit 0x4000, or
// "OptimizeBest" at 0, gives 1. So 0xD00B is raised by the flag, and 0x9000, which lacks 0x4000,
// is not.
TEST(QualityRaiseTest, Report6x6)
{
    struct Case {
        WORD media;
        WORD quality;
        int flag;
        WORD optimizeBest;
        int expected;
    };
    const Case cases[] = {
        {0x0C00, 0, 1, 0, 0}, // the media may not be raised
        {0xD00B, 1, 1, 0, 0}, // only quality 0
        {0xD00B, 0, 1, 1, 1}, // forced by the media and the flag
        {0x9000, 0, 1, 1, 0}, // not forced without 0x4000
        {0xD00B, 0, 0, 1, 0},
        {0xD00B, 0, 0, 0, 1}, // "OptimizeBest" off
        {0x8000, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.media << " q" << c.quality << " flag " << c.flag
                                        << " OptimizeBest " << c.optimizeBest);
        const OptimizeBestSwitch optimizeBest(c.optimizeBest);
        EXPECT_EQ(VPCapabilities::Is_Report6x6(c.media, c.quality, c.flag), c.expected);
    }
}

// The query has a side effect: when the value is absent it writes 1 and then acts on it, so media
// 0xD00B without the flag is not raised.
TEST(QualityRaiseTest, OptimizeBestIsStoredWhenAbsent)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    store.Delete(u"OptimizeBest");
    EXPECT_EQ(VPCapabilities::Is_Report6x6(0xD00B, 0, 0), 0);
    EXPECT_EQ(store.RetrieveWord(u"OptimizeBest"), 1);
}

// The code comes from the media's entry for the quality asked for, or from the entry for quality 2
// when the call is raised. For 0xD00B that turns 300 by 300 into 600 by 600. A quality the media
// does not offer still succeeds, while quality 3, past the last entry, is refused.
TEST(GdiResolutionTest, ByQualityWordAndRaise)
{
    Capabilities qx7(kQx7Model);
    struct Case {
        WORD media;
        WORD quality;
        WORD flags;
        SHORT x;
        SHORT y;
    };
    const Case cases[] = {
        {0xD00B, 0, 0, 300, 300},
        {0xD00B, 0, 0x100, 600, 600}, // raised: quality 2 holds code 34
        {0xD00B, 0, 0x80, 600, 600},
        {0xD00B, 0, 0x400, 300, 300}, // 0x400 raises only print modes
        {0xD00B, 2, 0, 600, 600},
        {0x0001, 2, 0, 300, 300}, // not offered, code 0: 300 x 300
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.media << " q" << c.quality << " flags " << c.flags);
        Res_2d resolution{};
        ASSERT_EQ(qx7->GetGDIRes(c.media, c.quality, c.flags, &resolution), 0);
        EXPECT_EQ(+resolution.x, c.x);
        EXPECT_EQ(+resolution.y, c.y);
    }
    Res_2d resolution{};
    EXPECT_EQ(qx7->GetGDIRes(0xD00B, 3, 0, &resolution), kMissing);
    EXPECT_EQ(qx7->GetGDIRes(0xD00B, 0, 0, nullptr), kMissing);
}

// Code 99 stands for one that is not known and gives 300 by 300 with status 0, as code 0 does. The
// two axes can differ, as codes 33 and 50 show.
TEST(GdiResolutionTest, EveryResolutionCode)
{
    ReplacedTables tables;
    struct Case {
        DWORD code;
        SHORT x;
        SHORT y;
    };
    const Case cases[] = {
        {17, 300, 300}, {33, 600, 300}, {34, 600, 600}, {50, 1200, 600}, {51, 1200, 1200}, {99, 300, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Overwrites the quality 1 entry of row 0, media 0x0C00, on each pass. The model is opened
        // again afterwards so that it works from the new code.
        tables.EditRow<MEDIAENTRY>(kQx7Base + kCapSubMedia, 0, [&](MEDIAENTRY& media) { media.dwQuality[1] = c.code; });
        Capabilities qx7(kQx7Model);
        Res_2d resolution{};
        ASSERT_EQ(qx7->GetGDIRes(0x0C00, 1, 0, &resolution), 0);
        EXPECT_EQ(+resolution.x, c.x);
        EXPECT_EQ(+resolution.y, c.y);
    }
}

} // namespace
} // namespace qx::capdb::test
