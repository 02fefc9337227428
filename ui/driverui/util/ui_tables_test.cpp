// The user interface's tables, as tables: images, layout rules and measurements.
#include "ui/driverui/util/ui_util.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/window/headless.h"
#include "ui/kit/bitmap_controls.h"
#include "ui/kit/wnd_object.h"

namespace {

// Checks the interface's lookup tables and measurement conversions against cases written out
// beside each test, with the failing case named in the message. Image rows are read directly and
// then through a bitmap control that has been given the same table. Layout rules are first read as
// bytes and then applied to a control bound to a window, where each step starts from the state the
// previous one left. Measurements are formatted, parsed and stepped separately because formatting
// rounds down and parsing rounds up.
TEST(ImageTable, RowsAreFoundByImageId)
{
    struct Case {
        WORD id;
        int found;
        BITMAPENTRY row;
    };
    const Case cases[] = {
        {2752, 1, {2752, 0, 1, 0}},
        {2744, 1, {2744, 0, 1, 0}},
        {2790, 1, {2790, 0, 1, 0}},
        {2745, 0, {9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        // Filled with nines so that a write on a miss shows: id 2745 has no row and must leave all
        // four as they were.
        BITMAPENTRY row{9, 9, 9, 9};
        EXPECT_EQ(FindBitmapEntry(c.id, &row), c.found) << c.id;
        // Joined into one string, so a failure prints the whole row rather than a single field.
        EXPECT_EQ(std::to_string(row.wImageId) + "," + std::to_string(row.wKind) + "," + std::to_string(row.wKeyColour) +
                      "," + std::to_string(row.wZero),
                  std::to_string(c.row.wImageId) + "," + std::to_string(c.row.wKind) + "," +
                      std::to_string(c.row.wKeyColour) + "," + std::to_string(c.row.wZero))
            << c.id;
    }
}

TEST(ImageTable, TheBitmapControlsReadTheSameRows)
{
    // Must come before Init, which looks the row up while loading the image.
    ProvideBitmapTable();
    CBitmapControl control;
    // There is no owner and no window here. The row is still filled, because LoadImage looks it up
    // before it tries the resource.
    control.Init(nullptr, -1, 9001, 100, 0, 0, 1, 1, 2769);
    IMAGEROW row{};
    control.GetImageRow(&row);
    EXPECT_EQ(row.imageId, 2769);
    EXPECT_EQ(row.kind, 0);
    EXPECT_EQ(row.keyColor, 1);
}

TEST(LayoutRules, RulesAreReadByLayoutId)
{
    struct Case {
        WORD key;
        BYTE rules[8]; // layouts 3461..3468
    };
    // Rules add up from bits: 5 is 1 + 4, attached and enabled but hidden; 7 adds visible; 0 means
    // the layout lacks the control.
    const Case cases[] = {
        {9509, {5, 5, 7, 5, 5, 5, 5, 5}}, {9239, {1, 1, 1, 1, 1, 1, 1, 1}}, {9041, {7, 0, 0, 0, 0, 0, 0, 0}},
        {9450, {7, 7, 7, 7, 1, 3, 3, 3}}, {9131, {5, 5, 5, 5, 5, 7, 5, 0}}, {9266, {7, 7, 7, 1, 1, 7, 7, 7}},
        {9272, {3, 3, 3, 1, 1, 3, 3, 3}}, {9442, {7, 7, 7, 7, 5, 5, 7, 5}}, {9221, {7, 7, 7, 3, 7, 7, 7, 3}},
    };
    for (const Case& c : cases) {
        for (WORD layout = kFirstLayoutId; layout <= kLastLayoutId; ++layout) {
            // 0xEE matches no expected rule, so a lookup that writes nothing fails the comparison.
            BYTE rule = 0xEE;
            EXPECT_EQ(GetLayoutRule(c.key, layout, &rule), 1);
            EXPECT_EQ(rule, c.rules[layout - kFirstLayoutId]) << c.key << " in layout " << layout;
        }
    }
    BYTE rule = 0xEE;
    // The result speaks for the control's row, not for the layout, so it is 1 even where no rule
    // is written.
    EXPECT_EQ(GetLayoutRule(9509, 3460, &rule), 1) << "the control has a row";
    EXPECT_EQ(rule, 0xEE) << "a layout outside the range leaves the rule unwritten";
    EXPECT_EQ(GetLayoutRule(9999, 3461, &rule), 0);
}

class LayoutRuleTest : public testing::Test {
protected:
    void SetUp() override
    {
        qx::window::ResetForTest();
        dialog_ = CreateWindowExW(0, u"static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        item_ = CreateWindowExW(0, u"static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, dialog_,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(300)), nullptr, nullptr);
        // Item id 300 matches the child window created above, which lets Bind find it; key 9041
        // selects the layout row.
        control_.Init(-1, 9041, 300, 0, 1, 1);
        const BINDREC bind{0, dialog_, nullptr};
        control_.Bind(&bind);
    }
    void TearDown() override { qx::window::ResetForTest(); }

    HWND dialog_ = nullptr;
    HWND item_ = nullptr;
    CWndObject control_;
};

TEST_F(LayoutRuleTest, AFullChangeDetachesThenAttachesAndAQuickChangeOnlyShows)
{
    // The steps below need an attached control to start from.
    ASSERT_EQ(control_.GetHwnd(), item_);
    // 9041 exists only in layout 3461.
    ApplyLayoutRule(&control_, 3462, 2);
    EXPECT_EQ(control_.GetHwnd(), nullptr) << "detached in the layout that lacks it";
    EXPECT_EQ(control_.IsAutoAttach(), 0);
    ApplyLayoutRule(&control_, 3462, 1);
    EXPECT_EQ(control_.GetHwnd(), nullptr) << "phase 1 leaves an absent control alone";

    // Returning to a layout that has the control takes both phases, and the window comes back with
    // the second.
    ApplyLayoutRule(&control_, 3461, 2);
    EXPECT_EQ(control_.GetHwnd(), nullptr) << "phase 2 detaches only";
    ApplyLayoutRule(&control_, 3461, 1);
    EXPECT_EQ(control_.GetHwnd(), item_);
    EXPECT_TRUE(IsWindowVisible(item_));
    EXPECT_TRUE(IsWindowEnabled(item_));

    // The rule here is 0, yet phase 0 applies just the visible and enabled bits, so the window is
    // hidden and disabled while the control keeps its handle.
    ApplyLayoutRule(&control_, 3462, 0);
    EXPECT_EQ(control_.GetHwnd(), item_) << "a quick change attaches and detaches nothing";
    EXPECT_FALSE(IsWindowVisible(item_));
    EXPECT_FALSE(IsWindowEnabled(item_));

    ApplyLayoutRule(&control_, 3470, 0);
    EXPECT_EQ(control_.IsAutoAttach(), 0) << "a layout outside the range changes nothing";
}

// The buffer has room for the largest input: 4294967295 dots are 14316557.650 inches, 12
// characters and the terminating zero.
std::u16string Format(DWORD dots, int unit)
{
    WCHAR text[kMeasurementChars] = {};
    FormatMeasurement(dots, text, unit);
    return text;
}

TEST(Measurements, FormatParseAndStep)
{
    struct FormatCase {
        DWORD dots;
        const char16_t* inches;
        const char16_t* millimetres;
    };
    // Fractions are cut off, not rounded: 15 dots are 12.7 tenths of a millimetre and give "1.2",
    // and 1 dot is 3.33 thousandths and gives "0.003".
    const FormatCase formats[] = {
        {3300, u"11.000", u"279.4"}, {2550, u"8.500", u"215.9"}, {15, u"0.050", u"1.2"}, {0, u"0.000", u"0.0"},
        {1, u"0.003", u"0.0"},
    };
    for (const FormatCase& c : formats) {
        EXPECT_EQ(Format(c.dots, kUnitInches), c.inches) << c.dots;
        EXPECT_EQ(Format(c.dots, 0), c.millimetres) << c.dots;
        EXPECT_EQ(Format(c.dots, 7), c.millimetres) << "any unit but 1 is millimetres";
    }

    struct ParseCase {
        const char16_t* text;
        int unit;
        DWORD dots;
    };
    // Dots round up: 8.501 inches is 2550.3 dots and gives 2551. Digits past the unit's decimals
    // are dropped first, so 8.5004 stays at 2550. The last case saturates instead of wrapping
    // round.
    const ParseCase parses[] = {
        {u"8.5", 1, 2550},      {u"8.5004", 1, 2550},  {u"8.501", 1, 2551}, {u"11", 1, 3300},
        {u"8.5 in", 1, 2550},   {u"210", 0, 2481},     {u"215.9", 0, 2550}, {u"279.44", 0, 3300},
        {u"abc", 1, 0},         {u"", 0, 0},           {u".5", 1, 150},     {u"99999999999", 1, 0xFFFFFFFF},
    };
    for (const ParseCase& c : parses)
        EXPECT_EQ(ParseMeasurement(c.text, c.unit), c.dots) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));

    struct StepCase {
        DWORD dots;
        int unit;
        int kind;
        int down;
        DWORD result;
    };
    // Steps are taken in the unit's fractions and then turned back into dots: 2550 dots are 2159
    // tenths of a millimetre, one small step makes 2169, and that is 2561.8 dots, so 2562.
    // Stepping 10 dots down by an inch stops at 0.
    const StepCase steps[] = {
        {2550, 1, 0, 0, 2580}, {2550, 1, 0, 1, 2520}, {2550, 1, 1, 0, 2850}, {2550, 0, 0, 0, 2562},
        {2550, 0, 1, 1, 2432}, {2550, 1, 5, 0, 2550}, {10, 1, 1, 1, 0},
    };
    for (const StepCase& c : steps)
        EXPECT_EQ(StepMeasurement(c.dots, c.unit, c.kind, c.down), c.result)
            << c.dots << " unit " << c.unit << " kind " << c.kind << " down " << c.down;
}

TEST(Measurements, ClampShortKeepsTheRangeAndSixteenBits)
{
    EXPECT_EQ(ClampShort(50, 0, 100), 50);
    EXPECT_EQ(ClampShort(-5, 0, 100), 0);
    EXPECT_EQ(ClampShort(500, 0, 100), 100);
    // 70000 lies within the requested range, so the 16-bit limit is what cuts it here.
    EXPECT_EQ(ClampShort(70000, 0, 100000), 32767);
    EXPECT_EQ(ClampShort(-70000, -100000, 0), -32768);
}

} // namespace
