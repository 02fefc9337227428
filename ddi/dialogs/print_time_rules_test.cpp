// The print-time options dialog's rules without a window.
#include <gtest/gtest.h>

#include "ddi/dialogs/print_time_controls.h"
#include "ddi/dialogs/print_time_rules.h"

namespace print_time {
namespace {

TEST(PrintTimeRules, MediaListed)
{
    // 0x8000 has the report bit but takes no two-sided printing, so it is listed for a report
    // until two-sided is selected as well; 0x8400 meets both conditions. The second row shows that
    // `allowed` alone can refuse an entry.
    struct Case {
        WORD media;
        bool twoSided, report, allowed, listed;
    } const cases[] = {
        {0x0C00, false, false, true, true}, {0x0C00, false, false, false, false}, {0x0001, true, false, true, false},
        {0x0400, true, false, true, true},  {0x0C00, false, true, true, false},   {0x8000, false, true, true, true},
        {0x8400, true, true, true, true},   {0x8000, true, true, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaListed(c.media, c.twoSided, c.report, c.allowed), c.listed) << c.media;
}

TEST(PrintTimeRules, PreferredQuality)
{
    // Best wins over draft when both carry 0x200, and the option flags 0x80 and 0x400 give 0 even
    // with draft preferred. Flag 0x4 has no such effect, so the last row still gives 2.
    struct Case {
        DWORD best, draft;
        WORD optionFlags, preferred;
    } const cases[] = {
        {0x200, 0x200, 0, 0}, {0, 0x200, 0, 2}, {0, 0, 0, 1}, {0, 0x200, 0x80, 0}, {0, 0, 0x400, 0}, {0, 0x200, 0x4, 2},
    };
    for (const Case& c : cases) {
        // The middle word carries 0x200 in each case although the function does not read it: 1 is
        // the fallback when neither outer quality is preferred.
        const MEDIAENTRY entry{0x0C00, 288, 0, 0, {c.best, 0x200, c.draft}};
        EXPECT_EQ(PreferredQuality(entry, c.optionFlags), c.preferred) << c.best << " " << c.draft;
    }
}

TEST(PrintTimeRules, QualityAfterMediaChange)
{
    // In the third row the page's quality 2 had 34 and now has 17, so the search starts at 1 and
    // finds 34 there. In the fourth, 1 has 17 as well and 0 is the first match. The last row has
    // no 34 left, so the page's 0 stays.
    struct Case {
        const char* name;
        WORD quality, preferred;
        DWORD before[3], after[3];
        WORD result;
    } const cases[] = {
        {"preferred keeps the resolution", 1, 0, {17, 17, 17}, {17, 17, 256}, 0},
        {"page keeps its quality", 1, 2, {17, 17, 17}, {17, 17, 256}, 1},
        {"first of 1, 0, 2", 2, 2, {34, 17, 34}, {17, 34, 17}, 1},
        {"then 0", 2, 1, {34, 17, 34}, {34, 17, 17}, 0},
        {"none keeps the page's", 0, 1, {34, 34, 34}, {17, 17, 17}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QualityAfterMediaChange(c.quality, c.preferred, c.before, c.after), c.result) << c.name;
}

TEST(PrintTimeRules, TwoSidedControlsAllowed)
{
    // Port 3 is neither parallel nor USB, which does not matter until a case sets 0x800000. The
    // missing DuplexBooklet value does not block either.
    const TwoSidedConditions allowed{0x200000, 3, std::nullopt, 0, false, 0};
    // The option flags 0x813 share no bit with 0x80, 0x400 or 0x4, so that case still passes.
    struct Case {
        const char* name;
        void (*change)(TwoSidedConditions&);
        bool result;
    } const cases[] = {
        {"allowed", [](TwoSidedConditions&) {}, true},
        {"not by the model", [](TwoSidedConditions& c) { c.dialogFlags = 0x800000; }, false},
        {"port test on a file", [](TwoSidedConditions& c) { c.dialogFlags |= 0x800000; }, false},
        {"port test on a parallel port",
         [](TwoSidedConditions& c) {
             // Or-ing keeps 0x200000 from the base conditions; a plain assignment would fail the
             // first check before the port is looked at.
             c.dialogFlags |= 0x800000;
             c.portType = 1;
         },
         true},
        {"port test on USB",
         [](TwoSidedConditions& c) {
             c.dialogFlags |= 0x800000;
             c.portType = 4;
         },
         true},
        {"unit installed", [](TwoSidedConditions& c) { c.duplexBooklet = u"01"; }, true},
        {"unit missing", [](TwoSidedConditions& c) { c.duplexBooklet = u"10"; }, false},
        {"empty value", [](TwoSidedConditions& c) { c.duplexBooklet = u""; }, false},
        {"option flag 0x80", [](TwoSidedConditions& c) { c.optionFlags = 0x80; }, false},
        {"option flag 0x400", [](TwoSidedConditions& c) { c.optionFlags = 0x400; }, false},
        {"option flag 4", [](TwoSidedConditions& c) { c.optionFlags = 0x4; }, false},
        {"other option flags", [](TwoSidedConditions& c) { c.optionFlags = 0x813; }, true},
        {"report", [](TwoSidedConditions& c) { c.report = true; }, false},
        {"N-up", [](TwoSidedConditions& c) { c.layout = 16; }, true},
        {"layout 4", [](TwoSidedConditions& c) { c.layout = 4; }, false},
        {"layout 8", [](TwoSidedConditions& c) { c.layout = 8; }, false},
        {"layout 32", [](TwoSidedConditions& c) { c.layout = 32; }, false},
        {"layout 256", [](TwoSidedConditions& c) { c.layout = 256; }, false},
        {"layout 512", [](TwoSidedConditions& c) { c.layout = 512; }, false},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one change from reaching the next.
        TwoSidedConditions conditions = allowed;
        c.change(conditions);
        EXPECT_EQ(TwoSidedControlsAllowed(conditions), c.result) << c.name;
    }
}

TEST(PrintTimeRules, TwoSidedMode)
{
    // Layout 16 with code 1, 3 or 4 turns the sheet and swaps modes 2 and 3; code 2 does not.
    // Selection 2 on landscape with code 1 goes to 3 and back to 2. With layout 0 the code has no
    // effect, so code 1 leaves 2.
    struct Case {
        WORD selection;
        bool landscape;
        WORD layout;
        BYTE nupCode;
        WORD mode;
    } const cases[] = {
        {1, false, 0, 0, 1},  {1, true, 16, 1, 1},  {2, false, 0, 0, 2}, {2, true, 0, 0, 3},
        {3, false, 0, 0, 3},  {3, true, 0, 0, 2},   {2, true, 16, 1, 2}, {2, false, 16, 3, 3},
        {3, false, 16, 4, 2}, {2, false, 16, 2, 2}, {2, false, 0, 1, 2},
        // The placement order in the code's top bits leaves the grid, and the turn, as they are.
        {2, false, 16, 0x41, 3}, {3, false, 16, 0xC4, 2}, {2, false, 16, 0x82, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TwoSidedMode(c.selection, c.landscape, c.layout, c.nupCode), c.mode)
            << c.selection << " " << c.landscape << " " << c.layout << " " << int(c.nupCode);
}

// Information buttons draw 2800, the grayscale kinds' 2801, the other way round when the texts read
// right to left.
TEST(PrintTimeRules, InformationBitmaps)
{
    // The ids of the draft, both-sides, book, tablet, best and normal buttons in
    // print_time_state.h.
    for (const int button : {4614, 4615, 4626, 4627, 4630, 4631}) {
        EXPECT_EQ(InformationBitmap(button, false), kBitmapInfo) << button;
        EXPECT_EQ(InformationBitmap(button, true), kBitmapInfoTurned) << button;
    }
    // kInfoGreyHighQuality and kInfoGreyBlackOnly, which start from the turned bitmap.
    for (const int button : {4628, 4629}) {
        EXPECT_EQ(InformationBitmap(button, false), kBitmapInfoTurned) << button;
        EXPECT_EQ(InformationBitmap(button, true), kBitmapInfo) << button;
    }
}

} // namespace
} // namespace print_time
