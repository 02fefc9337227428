/*
 * Runs print jobs through the encapsulator and compares the bytes they produce with expected
 * escape sequences. RunPages or a test body starts the job, MarkedPage takes each page through its
 * calls in order and drops text markers into the stream, and Stretch cuts a marked piece out of
 * what FinishJob returns. Device flags, DEVMODE fields, stored machine words and escape rows are
 * set before StartJob, and NextJob stands between one case and the next. The suite runs for two
 * models, so an expectation has to hold for both or be worked out from GetParam().
 */
#include <gtest/gtest.h>

#include <array>

#include "common/c32/percis.h"
#include "engine/dc_devmode.h"
#include "engine/encap/encap_test_fixture.h"
#include "inc/page_scan.h"

namespace {

using namespace qx::encap::test;
using qx::engine::SetDevmodeField;

// The markers are plain text that find can locate among the escape sequences. The slash keeps an
// open marker from matching inside its close marker.
const std::string kStartOpen = "[[start]]";
const std::string kStartClose = "[[/start]]";
const std::string kTopOpen = "[[top]]";
const std::string kTopClose = "[[/top]]";
const std::string kEndOpen = "[[end]]";
const std::string kEndClose = "[[/end]]";
// The first command of SetupPage with the shipped data: paper source 7 (row 34).
const std::string kSetupStart = "\033&l7H";

// The dry-time block: 08 02 00 00 00, then 07 05 L 00 T for L = 0, 2, 4, 6, 8.
std::string DryTime(std::array<BYTE, 5> times)
{
    // The s suffix is needed because the block ends in zero bytes; built from a plain char
    // pointer, the string would stop at the first of them.
    std::string block = "\033*o5W\x08\x02\x00\x00\x00"s;
    for (BYTE i = 0; i < 5; ++i) {
        // The zero is added as a char, since appending the literal "\0" would add nothing. For i =
        // 1 and a time of 15 the five data bytes are 07 05 02 00 0F.
        block += "\033*o5W\x07\x05"s + static_cast<char>(2 * i) + '\0' + static_cast<char>(times[i]);
    }
    return block;
}

// ASSERT_EQ needs a function that returns void, and it leaves only this helper: after a failed
// store the test is marked as failed, but the calling test goes on.
void StoreMachineWord(const char16_t* name, WORD value)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine machine(error);
    ASSERT_EQ(error, PerPrinterOK);
    ASSERT_EQ(machine.StoreWord(name, value), PerPrinterOK);
}

// Page-level helpers on top of the job fixture. Tests that depend on the model read its name from
// GetParam() and take their numbers from it.
class PageCommands : public EncapsulatorJob {
protected:
    void SetUp() override
    {
        EncapsulatorJob::SetUp();
        // With this call even a test that adds no flag of its own has been through AddDeviceFlags
        // before its first MarkedPage, which uses flagged_.
        AddDeviceFlags(0);
    }

    // A page as the virtual printer runs it, with markers around StartPage, TopOfPage and
    // EndPage; `rows` one-byte rows in between.
    void MarkedPage(PUBLICPAGEDATA& page, int rows = 0)
    {
        // The device context gets a pointer to the caller's page, not a copy, so the page has to
        // live until the last call below has returned.
        dc_.pPageData = &page;
        ASSERT_EQ(encap_->StartPageLog(&dc_, &page), 0);
        // The log calls stay outside the marker pairs, so anything they might write can't end up
        // in a compared stretch.
        flagged_->Mark(&dc_, kStartOpen);
        ASSERT_EQ(encap_->StartPage(&dc_, &page, 0, 0, 300), 0);
        flagged_->Mark(&dc_, kStartClose);
        flagged_->Mark(&dc_, kTopOpen);
        ASSERT_EQ(encap_->TopOfPage(&dc_, &page), 0);
        flagged_->Mark(&dc_, kTopClose);
        // Without rows BeginRaster is not called either, so the page goes straight from TopOfPage
        // to EndPage.
        if (rows > 0) {
            RASTERMODE mode{page.printMode.wPlaneCount, {{300, 300, 1}, {300, 300, 1}}};
            ASSERT_EQ(encap_->BeginRaster(&dc_, &page, &mode, 0), 0);
            for (int r = 0; r < rows; ++r) {
                // One byte per plane, each with a single bit set, so that the planes hold equal
                // data and no row is empty.
                SendRasterRow(std::vector<BYTE>(page.printMode.wPlaneCount, 0x40), kRowBytes300);
            }
        }
        flagged_->Mark(&dc_, kEndOpen);
        ASSERT_EQ(encap_->EndPage(&dc_), 0);
        flagged_->Mark(&dc_, kEndClose);
        ASSERT_EQ(encap_->EndPageLog(&dc_), 0);
    }

    // Runs `pages` A4 pages and returns the job's bytes.
    std::string RunPages(int pages, WORD quality = 1, WORD media = 0x0C00, WORD paper = 9)
    {
        // EXPECT_EQ is used here because ASSERT_EQ can't be used in a function that returns a
        // value.
        EXPECT_EQ(encap_->StartJob(&dc_), 0);
        for (int i = 0; i < pages; ++i) {
            // A fresh page for each round, so nothing the page calls change in it carries over to
            // the next page.
            PUBLICPAGEDATA page = A4Page(quality, 1);
            page.abPrivate.wMediaId = media;
            page.wPaperSize = paper;
            MarkedPage(page);
        }
        EXPECT_EQ(encap_->EndJob(&dc_, 0), 0);
        return FinishJob();
    }

    // The marked stretch of page `index` (0-based).
    static std::string Stretch(const std::string& job, int index, const std::string& open, const std::string& close)
    {
        size_t from = 0;
        // Steps past the close markers of the earlier pages. For index 1 the search starts right
        // behind the first close marker, so Between finds the second pair. The job must therefore
        // hold more than `index` pairs of this marker.
        for (int i = 0; i < index; ++i) {
            from = job.find(close, from) + close.size();
        }
        return Between(job.substr(from), open, close);
    }

    static PUBLICPAGEDATA A4(WORD orientation)
    {
        PUBLICPAGEDATA page = A4Page(1, 1);
        // The paper id is what TopOfPage looks the format up by. It is separate from wPaperSize,
        // the DEVMODE code, which BannerPaperId maps to such an id; code 276 gives the same 3.
        page.wPaperId = 3;
        page.wOrientation = orientation;
        return page;
    }
};

TEST_P(PageCommands, DryTimeBlocksFollowTheMediaQualityAndOption)
{
    struct Case {
        WORD media;
        WORD quality;
        DWORD options;
        std::string atStart;
        std::string atEnd;
    };
    // Five zero times still make a full block that is written out. This differs from the empty
    // strings in the last case, which mean that no block is written at all.
    const std::string none = DryTime({0, 0, 0, 0, 0});
    // Media 0x1111 gets its blocks without any option, with 120 throughout at quality 0 and graded
    // times at quality 1. Media 0x0C00 gets blocks only when kDCOptionNoDryTime is set, and at
    // quality 2 even the closing one is all zeros.
    const Case cases[] = {
        {0x1111, 0, 0, none, DryTime({120, 120, 120, 120, 120})},
        {0x1111, 1, 0, none, DryTime({0, 15, 22, 30, 45})},
        {0x0C00, 1, kDCOptionNoDryTime, none, DryTime({0, 15, 22, 30, 45})},
        {0x0C00, 2, kDCOptionNoDryTime, none, none},
        {0x0C00, 1, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "media " << c.media << " quality " << c.quality);
        AddDeviceFlags(0x4000 | 0x1000);
        dc_.dwOptions = c.options;
        const std::string job = RunPages(1, c.quality, c.media);
        const std::string start = Stretch(job, 0, kStartOpen, kStartClose);
        // Including the first set-up command in the comparison pins the block to the very start of
        // the page. With an empty atStart it proves that nothing precedes the paper source.
        EXPECT_EQ(start.substr(0, c.atStart.size() + kSetupStart.size()), c.atStart + kSetupStart);
        EXPECT_EQ(Stretch(job, 0, kEndOpen, kEndClose), "\033*rC\x0C" + c.atEnd);
        NextJob();
    }
}

// Transparency at normal quality: a page with colour takes the long dry time, unless the back
// end found it light (lines and text only), which takes the graded one.
TEST_P(PageCommands, ALightPageTakesTheShorterDryTimeEvenWithColour)
{
    struct Case {
        bool colour;
        WORD light;
        std::array<BYTE, 5> times;
    };
    // Only the pair of colour and not light gives the long times; changing either one of the two
    // is enough to get the graded ones.
    const Case cases[] = {
        {true, 0, {120, 120, 120, 120, 120}},
        {true, 1, {0, 15, 22, 30, 45}},
        {false, 0, {0, 15, 22, 30, 45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "colour " << c.colour << " light " << c.light);
        AddDeviceFlags(0x4000 | 0x1000);
        PUBLICPAGEDATA page = A4Page(1, 1);
        page.abPrivate.wMediaId = 0x1111;
        page.wOrientation = 1;
        page.xGdiRes = page.yGdiRes = 300;
        // A4 in dots at 300 per inch: 210 mm / 25.4 * 300 is about 2480, and 297 mm gives about
        // 3508. The sizes are filled in before PSICreate, which is handed the page.
        page.pfPage.dwWidth = page.pfSheet.dwWidth = 2480;
        page.pfPage.dwHeight = page.pfSheet.dwHeight = 3508;
        ASSERT_EQ(PSICreate(&dc_, &page, &page.pPageScanInfo), 0);
        PSIAREA area{10, 10, 100, 100, {}};
        // Index 1 or 0 is the only difference between a page with colour and one without; index 3
        // is set in both, so it can't account for a different result.
        area.dwClass[c.colour ? 1 : 0] = 1;
        area.dwClass[3] = 1;
        ASSERT_EQ(PSIRegisterObject(page.pPageScanInfo, &area, &dc_, &page), 0);
        // backEnd is a copy, so the changed field reaches the page only through the memcpy.
        // Starting from the page's own values keeps the other fields as they were.
        PageBackEnd backEnd = PageBackEndOf(page);
        backEnd.lightPage = c.light;
        std::memcpy(page.abBackEnd, &backEnd, sizeof backEnd);
        EXPECT_EQ(encap_->StartJob(&dc_), 0);
        MarkedPage(page);
        EXPECT_EQ(encap_->EndJob(&dc_, 0), 0);
        const std::string job = FinishJob();
        EXPECT_EQ(Stretch(job, 0, kEndOpen, kEndClose), "\033*rC\x0C" + DryTime(c.times));
        // The scan info is released only after the job is finished, because TopOfPage reads it
        // through the page.
        PSIDestroy(&dc_, page.pPageScanInfo);
        NextJob();
    }
}

// Media 0xD00B (a media with the quality-raise option) at best quality takes row 46 in place of
// its own row 51 (ESC &l3M) when the job asks for the raise; row 46 is empty, so the page set-up
// is the same bytes without the media command.
TEST_P(PageCommands, TheQualityRaiseReplacesTheMediaRowOfAHighBitMediaAtBestQuality)
{
    const std::string mediaRow = "\033&l3M";
    const std::string plain = Stretch(RunPages(1, 0, 0xD00B), 0, kStartOpen, kStartClose);
    NextJob();
    // Makes sure that the bytes erased below really are the media command. The source command
    // takes bytes 0 to 4 and the media command bytes 5 to 9.
    ASSERT_EQ(plain.substr(kSetupStart.size(), mediaRow.size()), mediaRow);
    std::string raised = plain;
    raised.erase(kSetupStart.size(), mediaRow.size());
    struct Case {
        WORD jobFlags;
        WORD quality;
        WORD media;
        std::string expected;
    };
    // Either of the bits 0x0080 and 0x0400 asks for the raise, and both together do no more than
    // one. Bit 0x0100 stands for a job flag that must leave the media row alone.
    const Case cases[] = {
        {0x0080, 0, 0xD00B, raised},
        {0x0400, 0, 0xD00B, raised},
        {0x0480, 0, 0xD00B, raised},
        {0x0100, 0, 0xD00B, plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "job flags " << c.jobFlags);
        SetDevmodeField<WORD>(dc_, qx::engine::kDmJobFlags, c.jobFlags);
        EXPECT_EQ(Stretch(RunPages(1, c.quality, c.media), 0, kStartOpen, kStartClose), c.expected);
        NextJob();
    }
    // The raise stays requested while first the quality and then the media is changed, so each
    // check shows that the request alone is not enough. 0x1111 has bit 0x8000 clear, whereas
    // 0xD00B has it set.
    SetDevmodeField<WORD>(dc_, qx::engine::kDmJobFlags, 0x0080);
    const std::string normal = Stretch(RunPages(1, 1, 0xD00B), 0, kStartOpen, kStartClose);
    EXPECT_EQ(normal.substr(kSetupStart.size(), mediaRow.size()), mediaRow) << "only best quality is raised";
    NextJob();
    const std::string lowMedia = Stretch(RunPages(1, 0, 0x1111), 0, kStartOpen, kStartClose);
    EXPECT_EQ(lowMedia.substr(kSetupStart.size(), 5), "\033&l6M") << "only media with bit 0x8000";
}

TEST_P(PageCommands, AFixedDryTimeForAllPagesGoesBeforeEachPageSetUp)
{
    StoreMachineWord(u"SetDryTimeForAll", 40);
    AddDeviceFlags(0x4000);
    // Two pages show that the block is repeated for each page and not sent just once per job. All
    // five entries carry the stored 40, byte 0x28.
    const std::string job = RunPages(2);
    for (int page = 0; page < 2; ++page) {
        const std::string start = Stretch(job, page, kStartOpen, kStartClose);
        const std::string expected = DryTime({40, 40, 40, 40, 40}) + kSetupStart;
        EXPECT_EQ(start.substr(0, expected.size()), expected) << page;
    }
}

TEST_P(PageCommands, TheDevmodeWordAt930FollowsRow109WhenItsTopBitIsSet)
{
    const std::string row109 = "\033*o7W\x0D\x09"s;
    struct Case {
        bool rowPresent;
        WORD word;
        std::string expected;
    };
    // The top bit is only a switch and is cleared before the word is written, high byte first:
    // 0x8123 becomes 01 23 and 0xFFFF becomes 7F FF. 0x7FFF has the switch off, so not even the
    // row is sent.
    const Case cases[] = {
        {true, 0x8123, row109 + "\x01\x23"},
        {true, 0xFFFF, row109 + "\x7F\xFF"},
        {true, 0x7FFF, ""},
        {false, 0x8123, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // The case without the row comes after cases that set it, so it counts on NextJob having
        // dropped row 109.
        if (c.rowPresent) {
            flagged_->SetEscapeRow(109, row109);
        }
        SetDevmodeField<WORD>(dc_, 930, c.word);
        const std::string start = Stretch(RunPages(1), 0, kStartOpen, kStartClose);
        EXPECT_EQ(start.substr(0, c.expected.size() + kSetupStart.size()), c.expected + kSetupStart);
        NextJob();
    }
}

TEST_P(PageCommands, WidthSensingRunsOnTheFirstPageOrOnEveryFrontPageWhenAskedFor)
{
    const std::string sense = "\033*o5W\x0D\x0A\x00\x00\x01"s;
    struct Case {
        bool bothRows;
        WORD jobFlags;
        WORD paper;
        WORD everyPage;
        WORD layout;
        bool first;
        bool second;
    };
    // Sensing needs both rows, job flag 0x2000 and a fitting paper: 3 and 293 qualify, 9 does not.
    // The second page is sensed only if every page is asked for and the layout is not 32, the
    // booklet, where page two is a back side.
    const Case cases[] = {
        {true, 0x2000, 3, 0, 0, true, false},  {true, 0x2000, 3, 1, 0, true, true},
        {true, 0x2000, 293, 1, 32, true, false}, {true, 0x2000, 9, 1, 0, false, false},
        {true, 0, 3, 1, 0, false, false},      {false, 0x2000, 3, 1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "paper " << c.paper << " layout " << c.layout);
        flagged_->SetEscapeRow(110, sense);
        if (c.bothRows) {
            flagged_->SetEscapeRow(111, "\033*o5W\x0D\x0B\x00\x00\x01"s);
        }
        // Stored for every case, even as 0, so that the value of the case before can't decide this
        // one.
        StoreMachineWord(u"WidthSensingAllBSizePages", c.everyPage);
        SetDevmodeField<WORD>(dc_, qx::engine::kDmJobFlags, c.jobFlags);
        SetDevmodeField<WORD>(dc_, qx::engine::kDmLayout, c.layout);
        const std::string job = RunPages(2, 1, 0x0C00, c.paper);
        // rfind with position 0 matches only at the very start, so this asks whether the page
        // begins with the sensing command.
        EXPECT_EQ(Stretch(job, 0, kStartOpen, kStartClose).rfind(sense, 0) == 0, c.first);
        EXPECT_EQ(Stretch(job, 1, kStartOpen, kStartClose).rfind(sense, 0) == 0, c.second);
        // Searches the whole job, so a sensing command outside the marked stretches is caught too.
        EXPECT_EQ(job.find(sense) == std::string::npos, !c.first && !c.second);
        NextJob();
    }
}

TEST_P(PageCommands, TheManualDuplexBlockEndsTheLastPageOfTheFirstPass)
{
    struct Case {
        WORD request;
        WORD orientation;
        WORD pageCount;
        // Counts from 1 while the loops count from 0, hence the i + 1 below; 0 matches no page.
        int atPage; // 0: nowhere
        std::string block;
    };
    // The block falls on page (count + 1) / 2, so 3 pages give 2 and 5 give 3, and MDPAGES repeats
    // that number in four digits. In portrait request 2 means NOROTATE and request 3 ROTATE;
    // landscape swaps them. Request 1 and a job of one page get no block.
    const Case cases[] = {
        {2, 1, 3, 2, "MDPAGES=0002\n@PJL SET MDBLOCK=NOROTATE"},
        {3, 1, 4, 2, "MDPAGES=0002\n@PJL SET MDBLOCK=ROTATE"},
        {2, 2, 3, 2, "MDPAGES=0002\n@PJL SET MDBLOCK=ROTATE"},
        {3, 2, 5, 3, "MDPAGES=0003\n@PJL SET MDBLOCK=NOROTATE"},
        {1, 1, 3, 0, ""},
        {2, 1, 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "request " << c.request << " pages " << c.pageCount);
        AddDeviceFlags(0x800000);
        dc_.wDuplexRequest = c.request;
        // The page count is given before StartJob, because the halfway page can't be told from the
        // pages sent so far.
        dc_.wPageCount = c.pageCount;
        ASSERT_EQ(encap_->StartJob(&dc_), 0);
        for (int i = 0; i < c.pageCount; ++i) {
            PUBLICPAGEDATA page = A4(c.orientation);
            MarkedPage(page);
        }
        ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
        const std::string job = FinishJob();
        for (int i = 0; i < c.pageCount; ++i) {
            const std::string expected =
                i + 1 == c.atPage ? "\033%-12345X@PJL SET " + c.block + "\n@PJL ENTER LANGUAGE=PCL3GUI\n" : "";
            EXPECT_EQ(Stretch(job, i, kEndOpen, kEndClose), "\033*rC\x0C" + expected) << "page " << i + 1;
        }
        NextJob();
    }
}

// A4 at 300 dots per inch, from the paper tables (1/2400 inch divided by 8): the minimum top
// margin (280 on QX7, 96 on QX5), the bottom margin (1200) and the height (28056 and 28064).
// Turned for landscape (rotation 90) the top margin becomes the left one and the bottom margin
// the right one, so the same three numbers serve both orientations.
struct A4At300 {
    long lead;
    long bottom;
    long length;
};

A4At300 A4Numbers(const char16_t* model)
{
    // Going through u16string compares the characters, where comparing two pointers would compare
    // addresses. A name other than kQx7Model gets the second set of numbers.
    return std::u16string(model) == kQx7Model ? A4At300{35, 150, 3507} : A4At300{12, 150, 3508};
}

std::string Position(long x, long y)
{
    // Both axes are written even when they are 0, just as WritePagePosition does it.
    return "\033*p" + std::to_string(x) + "X\033*p" + std::to_string(y) + "Y";
}

std::string PositionY(long y)
{
    return "\033*p" + std::to_string(y) + "Y";
}

TEST_P(PageCommands, TopOfPageOffsetsForNormalBannerAndBookletPages)
{
    // The margins are at their minimum, so only the leading minimum margin moves the page
    // (device flag 0x200); a banner measures it on the user-defined size, whose minimum top
    // margin equals A4's in both models.
    const A4At300 a4 = A4Numbers(GetParam());
    const std::string lead = Position(0, a4.lead);
    struct Case {
        WORD layout;
        DWORD flags;
        std::string first;
        std::string second;
    };
    // A banner moves on its first page only, unless flag 0x20000000 puts each page at 0, 0. A
    // booklet adds a second Y: on QX7 it is 150 - 35 = 115 on the front and 3507 / 2 + 150 = 1903
    // on the back.
    const Case cases[] = {
        {0, 0, lead, lead},
        {4, 0, lead, ""},
        {4, 0x20000000, Position(0, 0), Position(0, 0)},
        {32, 0, lead + PositionY(a4.bottom - a4.lead), lead + PositionY(a4.length / 2 + a4.bottom)},
    };
    for (const WORD orientation : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "layout " << c.layout << " orientation " << orientation);
            AddDeviceFlags(c.flags);
            SetDevmodeField<WORD>(dc_, qx::engine::kDmLayout, c.layout);
            ASSERT_EQ(encap_->StartJob(&dc_), 0);
            for (int i = 0; i < 2; ++i) {
                PUBLICPAGEDATA page = A4(orientation);
                MarkedPage(page);
            }
            ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
            const std::string job = FinishJob();
            EXPECT_EQ(Stretch(job, 0, kTopOpen, kTopClose), c.first);
            EXPECT_EQ(Stretch(job, 1, kTopOpen, kTopClose), c.second);
            NextJob();
        }
    }
}

TEST_P(PageCommands, ATurnedUserDefinedSheetGivesItsUnitAndLengthCommands)
{
    // Neither model orients pages by command, so only such a printer turns the sheet.
    flagged_->AddCommandCaps(0x02);
    // A user-defined 2000 x 3000 (1/300 inch) sheet turned by 90 degrees. At the page unit of
    // 300 dpi: the user-defined row's minimum right margin (QX7 480 / 8 = 60; QX5 600 / 8 = 75,
    // plus 1 as the 2000 - 75 - 75 = 1850 dots between the margins are aligned to 8), the
    // widest user-defined sheet (QX7 31200 / 8, QX5 20400 / 8) and the sheet's own width.
    const bool qx7 = std::u16string_view(GetParam()) == kQx7Model;
    // On QX5 the 1850 dots shrink to 1848, the next multiple of 8 below, and the 2 dots lost are
    // split between the margins, giving 76. On QX7 2000 - 60 - 60 = 1880 is a multiple of 8
    // already.
    const int minRight = qx7 ? 60 : 76;
    const int maxWidth = qx7 ? 3900 : 2550;
    ASSERT_EQ(encap_->StartJob(&dc_), 0);
    PUBLICPAGEDATA page = A4(2);
    page.wPaperSize = 303;
    page.wPaperId = 35;
    page.abPrivate.wCustomWidth = 2000;
    page.abPrivate.wCustomHeight = 3000;
    page.pfSheetDevice.sLandscapeRotation = 90;
    MarkedPage(page);
    ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
    const std::string start = Stretch(FinishJob(), 0, kStartOpen, kStartClose);
    // The last number comes to 60 + 3900 - 2000 = 1960 on QX7 and 76 + 2550 - 2000 = 626 on QX5.
    const std::string expected = "\033&u300D\033&l300D\033&l" + std::to_string(minRight + maxWidth - 2000) + "E";
    EXPECT_NE(start.find(expected), std::string::npos) << ::testing::PrintToString(start);
    NextJob();

    // The same sheet upright, or a listed paper turned, writes neither command.
    for (const auto& [paperSize, rotation] : {std::pair<WORD, SHORT>{303, 0}, {9, 90}}) {
        ASSERT_EQ(encap_->StartJob(&dc_), 0);
        // Copying the page keeps the custom size, so only the paper code and the rotation can
        // account for the missing commands.
        PUBLICPAGEDATA other = page;
        other.wPaperSize = paperSize;
        other.pfSheetDevice.sLandscapeRotation = rotation;
        MarkedPage(other);
        ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
        EXPECT_EQ(Stretch(FinishJob(), 0, kStartOpen, kStartClose).find("\033&l300D"), std::string::npos);
        NextJob();
    }
}

TEST_P(PageCommands, ABannerPageMovesToTheEndOfItsPaperWhenAskedTo)
{
    // Paper code 276 measures against A4; 10 rows of it are sent.
    const std::string move = "\033*p+" + std::to_string(A4Numbers(GetParam()).length - 10) + "Y";
    struct Case {
        DWORD flags;
        std::string end;
    };
    // Bit 0x80000000 adds the move and bit 0x40000000 the form feed, independently of each other
    // and in that order. The move is 3507 - 10 = 3497 on QX7 and 3498 on QX5. The last case also
    // needs the flags of the earlier ones to be gone after NextJob.
    const Case cases[] = {
        {0, "0Y\033*rC"},
        {0x80000000, "0Y\033*rC" + move},
        {0x80000000 | 0x40000000, "0Y\033*rC" + move + "\x0C"},
        {0x40000000, "0Y\033*rC\x0C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        AddDeviceFlags(c.flags);
        SetDevmodeField<WORD>(dc_, qx::engine::kDmLayout, kLayoutBanner);
        ASSERT_EQ(encap_->StartJob(&dc_), 0);
        PUBLICPAGEDATA page = A4(1);
        page.wPaperSize = 276;
        MarkedPage(page, 10);
        ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
        EXPECT_EQ(Stretch(FinishJob(), 0, kEndOpen, kEndClose), c.end);
        NextJob();
    }
}

TEST_P(PageCommands, ABlankPageIsThePageSetUpAndThePageEnd)
{
    PUBLICPAGEDATA page = A4(1);
    // EmitBlankPage takes no page argument, so the page has to be in the device context
    // beforehand.
    dc_.pPageData = &page;
    ASSERT_EQ(encap_->StartJob(&dc_), 0);
    ASSERT_EQ(encap_->EmitBlankPage(&dc_), 0);
    ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
    // Source 7, plain media, A4, automatic paper path (no raster width: device flag 0x20);
    // end of raster and form feed.
    const std::string blankPage = "\033&l7H\033&l0M\033&l26A\033&l-2H\033*rC\x0C";
    // Comparing the whole job, not a marked stretch, also rules out a cursor position or anything
    // else around the blank page.
    EXPECT_EQ(FinishJob(), JobHeader() + blankPage + JobTrailer());
}

TEST_P(PageCommands, UnidirectionalDraftResourcesAreAbsentFromTheShippedDataAndWriteNothing)
{
    StoreMachineWord(u"UnidiPlainDraftPrintMode", 1);
    PUBLICPAGEDATA page = A4Page(2, 1);
    // 0x0C00 already contains bit 0x0800, so the value stays 0x0C00.
    page.abPrivate.wMediaId = 0x0800 | 0x0C00;
    dc_.pPageData = &page;
    ASSERT_EQ(encap_->StartJob(&dc_), 0);
    // The call has to succeed without output: a result of 0, and a job that is only header and
    // trailer.
    EXPECT_EQ(encap_->SendBinaryResource(&dc_, 20000), 0);
    ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
    EXPECT_EQ(FinishJob(), JobHeader() + JobTrailer());
}

INSTANTIATE_TEST_SUITE_P(Models, PageCommands, ::testing::Values(kQx7Model, kQx5Model));

} // namespace
