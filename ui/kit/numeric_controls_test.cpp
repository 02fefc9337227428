// Numeric edits, scroll bars, spinner pairs and sliders under scripted input.
#include "ui/kit/control_links.h"
#include "ui/kit/kit_test_support.h"
#include "ui/kit/numeric_controls.h"
#include "ui/kit/slider.h"

#include <string>

namespace qx::kit::test {
namespace {

// Drives the controls in a small dialog built from this template, or without a window where the
// arithmetic is enough, and compares the kept number with what the window shows. The ids 500 to
// 503 in the template are the ones the Init calls and window lookups use. Where a dialog is
// opened, Init binds the controls to it first. Queued input takes effect when messages are pumped,
// so the checks on it follow PumpMessages.
constexpr char kNumericTemplate[] = R"(DIALOG 0 0 200 90
CAPTION "Numbers"
CONTROL "" 500 edit WS_TABSTOP|WS_BORDER 5 5 60 12
CONTROL "" 501 scrollbar SBS_VERT 70 5 10 40
CONTROL "" 502 scrollbar SBS_HORZ 90 5 80 10
CONTROL "" 503 static SS_OWNERDRAW 5 50 120 30
CONTROL "OK" 1 button WS_TABSTOP 150 70 40 14
)";

class NumericTest : public KitTest {
protected:
    // Types into the field as a person would, then moves the focus away.
    void TypeAndLeave(HWND window, std::u16string_view text)
    {
        const HWND field = GetDlgItem(window, 500);
        SetFocus(field);
        // Selecting everything makes the first typed character replace the old text.
        SendMessageW(field, EM_SETSEL, 0, -1);
        qx::window::Type(text, field);
        qx::window::PumpMessages();
        // Losing the focus is what makes the field read its text back and clamp or snap it.
        SetFocus(GetDlgItem(window, 1));
    }
};

TEST_F(NumericTest, SteppedFieldSnapsOntoTheSixStepTable)
{
    TestDialog dialog(monitor.get(), kNumericTemplate);
    CNumEdit edit;
    // The limits of 0 and 0 don't matter, as the final 1 turns on stepped mode with 2 to 16.
    edit.Init(&dialog, 0, 9500, 500, 0, 0, 1, 1, 0, 0, 1);
    const HWND window = dialog.Open();
    EXPECT_EQ(GetDlgItemInt(window, 500, nullptr, FALSE), 2u);
    struct Case {
        const char16_t* typed;
        int shown;
    };
    for (const Case& c : {Case{u"5", 4}, Case{u"8", 8}, Case{u"12", 9}, Case{u"1", 2}, Case{u"16", 16}}) {
        TypeAndLeave(window, c.typed);
        EXPECT_EQ(edit.GetValue(), c.shown) << std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed));
        EXPECT_EQ(GetDlgItemInt(window, 500, nullptr, FALSE), static_cast<UINT>(c.shown));
    }
    // The field holds 16, so a 7 put in at either end gives 716 or 167, both over the maximum.
    qx::window::Type(u"7", GetDlgItem(window, 500));
    qx::window::PumpMessages();
    EXPECT_EQ(GetDlgItemInt(window, 500, nullptr, FALSE), 16u) << "typing past 16 shows the maximum";
    // Setting the text directly skips the check on typed characters, so 17 reaches the read-back,
    // which falls to 2 and not to 16.
    SetDlgItemTextW(window, 500, u"17");
    edit.ReadWindowState();
    EXPECT_EQ(edit.GetValue(), 2) << "17 read back falls to entry 1";
    dialog.Close();
}

TEST_F(NumericTest, DigitsBeyondTheMaximumShowTheMaximumAndOtherKeysAreRefused)
{
    TestDialog dialog(monitor.get(), kNumericTemplate);
    CNumEdit edit;
    edit.Init(&dialog, 0, 9500, 500, 0, 0, 1, 1, 1, 999, 0);
    edit.SetValue(100);
    const HWND window = dialog.Open();
    const HWND field = GetDlgItem(window, 500);
    SetFocus(field);
    SendMessageW(field, EM_SETSEL, 3, 3);
    qx::window::Type(u"5", field);
    qx::window::PumpMessages();
    EXPECT_EQ(GetDlgItemInt(window, 500, nullptr, FALSE), 999u);
    EXPECT_EQ(edit.AcceptChar(8), 1) << "backspace";
    EXPECT_EQ(edit.AcceptChar(u'-'), 0);
    EXPECT_EQ(edit.AcceptChar(u'a'), 0);
    SetDlgItemTextW(window, 500, u"0");
    edit.ReadWindowState();
    EXPECT_EQ(edit.GetValue(), 1) << "reading back clamps to the minimum";
    // The largest 32-bit number still parses; it is cut to 32767 and then to 999, where a bare
    // cast to 16 bits would give -1.
    SetDlgItemTextW(window, 500, u"4294967295");
    edit.ReadWindowState();
    EXPECT_EQ(edit.GetValue(), 999) << "a huge number is clamped, not wrapped";
    dialog.Close();
}

TEST_F(NumericTest, ScrollCodesMoveByTheTable)
{
    struct Case {
        int vertical;
        short stepped;
        short start;
        WORD code;
        short expected;
    };
    // Plain rows run in 0 to 10 with a line step of 1, and the vertical ones wrap at the ends: 10
    // up gives 0. Stepped rows ignore those limits: 8 down gives 6. The row with code 7 expects no
    // movement.
    const Case cases[] = {
        {1, 0, 10, SB_LINEUP, 0},   {1, 0, 0, SB_LINEDOWN, 10},  {1, 0, 5, SB_PAGEUP, 10},
        {1, 0, 5, SB_PAGEDOWN, 0},  {0, 0, 0, SB_LINELEFT, 0},   {0, 0, 3, SB_LINERIGHT, 4},
        {0, 0, 5, SB_PAGELEFT, 0},  {1, 1, 16, SB_LINEUP, 16},   {1, 1, 8, SB_LINEDOWN, 6},
        {0, 1, 8, SB_LINERIGHT, 9}, {1, 0, 5, 7, 5},
    };
    for (const Case& c : cases) {
        CScrollControl scroll;
        scroll.Init(nullptr, 0, 9501, 501, 0, 0, 1, 1, 0, 10, 1, c.stepped);
        scroll.SetValue(c.start);
        scroll.OnScroll(MAKEWPARAM(c.code, 0), 0, c.vertical);
        EXPECT_EQ(scroll.GetValue(), c.expected) << c.vertical << " " << c.stepped << " " << c.start << " " << c.code;
    }
    CScrollControl thumb;
    thumb.Init(nullptr, 0, 9501, 501, 0, 0, 1, 1, 0, 10, 1, 0);
    thumb.OnScroll(MAKEWPARAM(SB_THUMBTRACK, 40), 0, 1);
    EXPECT_EQ(thumb.GetValue(), 10) << "thumb positions are clamped";
}

TEST_F(NumericTest, SpinnerPairsPassValuesBothWays)
{
    TestDialog dialog(monitor.get(), kNumericTemplate);
    CControlLink link;
    CRangeNumEdit edit;
    CRangeScroll scroll;
    // Both controls get the same link; the edit registers as its first and the scroll bar as its
    // second.
    edit.Init(&dialog, 0, 9500, 500, 0, 0, 1, 1, 0, 50, 0, &link);
    scroll.Init(&dialog, 0, 9501, 501, 0, 0, 1, 1, 0, 50, 1, 0, &link);
    const HWND window = dialog.Open();
    TypeAndLeave(window, u"30");
    EXPECT_EQ(edit.GetValue(), 30);
    EXPECT_EQ(scroll.GetValue(), 30) << "the edit passes its value on";
    EXPECT_EQ(GetScrollPos(GetDlgItem(window, 501), SB_CTL), 30);
    // The message goes to the dialog with the bar's handle, the way Windows reports a scroll bar
    // control; line up on a vertical bar adds 1.
    PostMessageW(window, WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), reinterpret_cast<LPARAM>(GetDlgItem(window, 501)));
    qx::window::PumpMessages();
    EXPECT_EQ(scroll.GetValue(), 31);
    EXPECT_EQ(edit.GetValue(), 31);
    EXPECT_EQ(GetDlgItemInt(window, 500, nullptr, FALSE), 31u) << "scrolling rewrites the field";
    link.SetEnabled(0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, 500)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, 501)));
    dialog.Close();
}

TEST_F(NumericTest, SliderGeometryAndInput)
{
    TestDialog dialog(monitor.get(), kNumericTemplate);
    CSliderControl slider;
    slider.Init(&dialog, 0, 9300, 503, 0, 0, 1, 1, 0, 4, 0, 1, nullptr);
    // A width of 114 leaves a track of 100 starting at 7, so positions 0 to 4 lie 25 pixels apart.
    // Offset 60 is 2.4 steps and rounds to 2; 63 is 2.52 and rounds to 3.
    slider.ComputeTrack(RECT{0, 0, 114, 40});
    EXPECT_EQ(slider.Track().right - slider.Track().left, 100);
    EXPECT_EQ(slider.PositionToPixel(2), 7 + 50);
    EXPECT_EQ(slider.PixelToPosition(7 + 60), 2);
    EXPECT_EQ(slider.PixelToPosition(7 + 63), 3);
    EXPECT_EQ(slider.PixelToPosition(-50), 0) << "clamped into the track";
    const HWND window = dialog.Open();
    const HWND item = GetDlgItem(window, 503);
    RECT client{};
    GetClientRect(item, &client);
    slider.ComputeTrack(client);
    const int y = (slider.Track().top + slider.Track().bottom) / 2;
    qx::window::MouseDown(item, {slider.PositionToPixel(3), y});
    qx::window::MouseMove(item, {slider.PositionToPixel(1), y});
    qx::window::PumpMessages();
    EXPECT_EQ(slider.GetValue(), 0) << "dragging draws but does not move the position";
    qx::window::MouseUp(item, {slider.PositionToPixel(3), y});
    qx::window::PumpMessages();
    EXPECT_EQ(slider.GetValue(), 3);
    // This press is at y 0, above the track, so the release inside it has no press to complete.
    qx::window::MouseDown(item, {slider.PositionToPixel(1), 0});
    qx::window::MouseUp(item, {slider.PositionToPixel(1), y});
    qx::window::PumpMessages();
    EXPECT_EQ(slider.GetValue(), 3) << "a press outside the track moves nothing";
    qx::window::KeyDown(VK_RIGHT, item);
    qx::window::PumpMessages();
    EXPECT_EQ(slider.GetValue(), 3) << "keys act on release";
    qx::window::KeyUp(VK_RIGHT, item);
    // The release before this took the slider from 3 to 4; this second press would go past the
    // maximum.
    qx::window::PressKey(VK_RIGHT, false, item);
    qx::window::PumpMessages();
    EXPECT_EQ(slider.GetValue(), 4) << "one step per release, stopping at the maximum";
    dialog.Close();
}

} // namespace
} // namespace qx::kit::test
