/*
 * Checks the bytes that special commands add to a print job, on one model that has the escape rows
 * and one that does not. Each test runs jobs through the encapsulator, takes the finished stream
 * from FinishJob and compares it with strings built by the helpers here. On the second model the
 * same calls must succeed and add nothing. NextJob separates the cases that share a test.
 */
#include <gtest/gtest.h>

#include "engine/dc_devmode.h"
#include "engine/encap/encap_test_fixture.h"

namespace {

using namespace qx::encap::test;

// "\033*o5W" with its five data bytes.
std::string Config5(BYTE a, BYTE b, BYTE c, BYTE d, BYTE e)
{
    // The braces build the string from five characters, so zero bytes count as data.
    return "\033*o5W"s + std::string{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                                     static_cast<char>(d), static_cast<char>(e)};
}

// The code command: "\033*o13W" with 0B 80 00 00 00, then the code as eight hex digits.
std::string CodeCommand(const std::string& hexCode)
{
    // The s suffix keeps the zero bytes; a plain literal would end at the first of them and lose
    // three.
    return "\033*o13W\x0B\x80\x00\x00\x00"s + hexCode;
}

const std::string kPaperPathAuto = "\033&l-2H";

size_t Occurrences(const std::string& haystack, const std::string& needle)
{
    size_t count = 0;
    // Stepping by one character rather than by the needle's length would also count overlapping
    // matches.
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

class SpecialCommands : public EncapsulatorJob {
protected:
    // The expectations depend on the model only through this test.
    bool Qx7() const { return std::u16string(GetParam()) == kQx7Model; }

    // Starts a page the way the virtual printer does and ends it at once.
    void BlankPage(PUBLICPAGEDATA& page)
    {
        // The order matters: the page log encloses the page, and StartPage is where a held command
        // or the simplex code gets written.
        ASSERT_EQ(encap_->StartPageLog(&dc_, &page), 0);
        ASSERT_EQ(encap_->StartPage(&dc_, &page, 0, 0, 300), 0);
        ASSERT_EQ(encap_->EndPage(&dc_), 0);
        ASSERT_EQ(encap_->EndPageLog(&dc_), 0);
    }

    // From the end of SetupPage (paper size, paper path) to the unit command of a
    // normal-quality A4 page, with `between` after the colour-level row.
    static std::string PageStart(const std::string& between)
    {
        // Passing an empty string for between describes a page start with nothing inserted, as the
        // model without the rows produces.
        return "\033&l26A" + kPaperPathAuto + Config5(0x0A, 0x01, 0, 0, 0) + between + Config5(0x07, 0x08, 0, 0, 2) +
               "\033*o0M\033&u300D";
    }
};

// Outside banner layout a command is written at once, so a job without pages shows it directly
// between header and trailer. The cases cover both turn-over sides and two codes that send the
// code command alone, one of them needing leading zeros.
TEST_P(SpecialCommands, EachCodeWritesItsEscapeRowsOnlyWhereTheModelHasThem)
{
    struct Case {
        DWORD code;
        std::string qx7Bytes;
    };
    const Case cases[] = {
        {0xC0300000, Config5(0x0A, 0x0C, 0, 0, 1) + Config5(0x0A, 0x0B, 0, 0, 0) + Config5(0x08, 0x02, 0, 0, 0) +
                         CodeCommand("c0300000") + kPaperPathAuto},
        {0xC0200000, Config5(0x0A, 0x0C, 0, 0, 1) + Config5(0x0A, 0x0B, 0, 0, 1) + Config5(0x08, 0x02, 0, 0, 0) +
                         CodeCommand("c0200000") + kPaperPathAuto},
        {0x21210080, CodeCommand("21210080")},
        {0x0000ABCD, CodeCommand("0000abcd")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(encap_->StartJob(&dc_), 0);
        ASSERT_EQ(encap_->SpecialCommand(&dc_, c.code, 0), 0);
        ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
        EXPECT_EQ(FinishJob(), JobHeader() + (Qx7() ? c.qx7Bytes : "") + JobTrailer());
        NextJob();
    }
}

// Issues the same command before each of two banner pages. The first must appear inside the first
// page's start, and the second must leave no trace.
TEST_P(SpecialCommands, ABannerJobHoldsTheCommandForItsFirstPageAndDropsItLater)
{
    qx::engine::SetDevmodeField<WORD>(dc_, qx::engine::kDmLayout, kLayoutBanner);
    const std::string turnOver = Config5(0x0A, 0x0C, 0, 0, 1) + Config5(0x0A, 0x0B, 0, 0, 0) +
                                 Config5(0x08, 0x02, 0, 0, 0) + CodeCommand("c0300000") + kPaperPathAuto;
    ASSERT_EQ(encap_->StartJob(&dc_), 0);
    ASSERT_EQ(encap_->SpecialCommand(&dc_, 0xC0300000, 0), 0);
    PUBLICPAGEDATA first = A4Page(1, 4);
    BlankPage(first);
    // Held again by the layout, but the next page is not the banner's first, so it has to be
    // dropped.
    ASSERT_EQ(encap_->SpecialCommand(&dc_, 0xC0300000, 0), 0);
    PUBLICPAGEDATA second = A4Page(1, 4);
    BlankPage(second);
    ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
    const std::string job = FinishJob();
    const std::string held = Qx7() ? turnOver : "";
    EXPECT_NE(job.find(PageStart(held)), std::string::npos) << ::testing::PrintToString(job.substr(1200));
    // The count catches a copy anywhere in the job, which the search above would not notice.
    EXPECT_EQ(Occurrences(job, turnOver), Qx7() ? 1u : 0u);
}

// Each case prints two pages with the same settings and expects the code once, so a repeat on the
// second page would fail.
TEST_P(SpecialCommands, TheSimplexCodeGoesOnTheFirstSimplexPageOfListedPapersAndMedia)
{
    struct Case {
        bool simplexFlag;
        WORD paper;
        WORD media;
        WORD duplex;
        bool sent;
    };
    // Papers 20, 266 and 273 are listed, 274 lies just past a listed run, and paper 9 qualifies
    // only through media bit 0x2000. The last two cases fail on duplex and on the device flag.
    const Case cases[] = {
        {true, 20, 0x0C00, 1, true},  {true, 266, 0x0C00, 1, true}, {true, 273, 0x0C00, 1, true},
        {true, 9, 0x2001, 1, true},   {true, 9, 0x0C00, 1, false},  {true, 274, 0x0C00, 1, false},
        {true, 20, 0x0C00, 2, false}, {false, 20, 0x0C00, 1, false},
    };
    const std::string simplexCode = CodeCommand("21210080");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.paper << " media " << c.media << " duplex " << c.duplex);
        if (c.simplexFlag) {
            AddDeviceFlags(0x200000);
        }
        dc_.wDuplex = c.duplex;
        ASSERT_EQ(encap_->StartJob(&dc_), 0);
        for (int i = 0; i < 2; ++i) {
            PUBLICPAGEDATA page = A4Page(1, 4);
            page.wPaperSize = c.paper;
            page.abPrivate.wMediaId = c.media;
            BlankPage(page);
        }
        ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
        const std::string job = FinishJob();
        const bool written = c.sent && Qx7();
        EXPECT_EQ(Occurrences(job, simplexCode), written ? 1u : 0u);
        if (written) {
            // Pins the place as well: the code sits right after the colour-level row, where a held
            // banner command goes too.
            const std::string around = Config5(0x0A, 0x01, 0, 0, 0) + simplexCode + Config5(0x07, 0x08, 0, 0, 2);
            EXPECT_NE(job.find(around), std::string::npos) << ::testing::PrintToString(job.substr(1200));
        }
        NextJob();
    }
}

INSTANTIATE_TEST_SUITE_P(Models, SpecialCommands, ::testing::Values(kQx7Model, kQx5Model));

} // namespace
