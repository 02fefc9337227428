// Bitmap controls' key colour, and the owner-drawn text that clicks its check box or radio button.
#include <functional>

#include "ui/kit/bitmap_controls.h"
#include "ui/kit/control_links.h"
#include "ui/kit/kit_test_support.h"
#include "ui/kit/radio_group.h"
#include "ui/kit/static_controls.h"

namespace qx::kit::test {
namespace {

// Shared by three tests: item 700 is the picture in one and a label in another, and the OK button
// lies clear of the words so that a mouse release can land outside them.
constexpr char kBitmapTemplate[] = R"(DIALOG 0 0 160 60
CAPTION "Bitmaps"
CONTROL "" 700 static SS_OWNERDRAW 5 5 40 20
CONTROL "Check" 701 button WS_TABSTOP|BS_AUTOCHECKBOX 50 5 12 10
CONTROL "Print in grey" 702 button WS_TABSTOP|BS_OWNERDRAW 64 5 80 10
CONTROL "OK" 1 button WS_TABSTOP 60 40 40 14
)";

// A bitmap control whose picture the test paints: two key pixels and two others.
class PaintedBitmap : public CBitmapControl {
public:
    void Paint()
    {
        bitmap_ = CreateCompatibleBitmap(GetDC(nullptr), 4, 1);
        const HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, bitmap_);
        // Odd columns get the key colour, so pixels 1 and 3 are key pixels while 0 and 2 hold
        // RGB(10, 20, 30).
        for (int x = 0; x < 4; ++x)
            SetPixel(dc, x, 0, x % 2 ? kKeyColor : RGB(10, 20, 30));
        // A bitmap can be selected into only one device context at a time, so it has to come out
        // here before the recolouring or PixelAt can select it again.
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    COLORREF PixelAt(int x)
    {
        // A fresh memory context for each read leaves the bitmap unselected between calls, ready
        // for UpdateDisplay to work on.
        const HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, bitmap_);
        const COLORREF colour = GetPixel(dc, x, 0);
        SelectObject(dc, old);
        DeleteDC(dc);
        return colour;
    }
};

class ProbeCheck : public CCheckBox {
public:
    void OnClick(int activate) override
    {
        // The argument is recorded before the real handler runs, so the list shows how often and
        // with which value the words activated the box.
        clicks.push_back(activate);
        CCheckBox::OnClick(activate);
    }
    std::vector<int> clicks;
};

class BitmapControlsTest : public KitTest {};

TEST_F(BitmapControlsTest, KeyColouredPixelsTakeTheFaceColour)
{
    // Image 801 is a bitmap (kind 0) whose key colour is to be replaced (last field 1).
    const IMAGEROW rows[] = {{801, 0, 1}};
    SetBitmapTable(rows, 1);
    // The second pass makes the face equal to the key colour, the case in which there is nothing
    // to replace.
    for (bool faceIsKey : {false, true}) {
        TestDialog dialog(monitor.get(), kBitmapTemplate);
        PaintedBitmap picture;
        picture.Init(&dialog, 0, 9700, 700, 0, 0, 1, 1, 801);
        // Reading the row back proves that Init found image 801 in the table; without the flag of
        // 1 the pixel checks below would mean nothing.
        IMAGEROW row{};
        picture.GetImageRow(&row);
        EXPECT_EQ(row.keyColor, 1);
        picture.Paint();
        // The face has to change before UpdateDisplay, which is where the pixels are recoloured.
        if (faceIsKey)
            dialog.GetColors()->face = kKeyColor;
        dialog.Open();
        picture.UpdateDisplay();
        const COLORREF expected = faceIsKey ? kKeyColor : GetSysColor(COLOR_BTNFACE);
        EXPECT_EQ(picture.PixelAt(1), expected);
        EXPECT_EQ(picture.PixelAt(3), expected);
        EXPECT_EQ(picture.PixelAt(0), RGB(10, 20, 30)) << "other pixels keep their colour";
        dialog.Close();
    }
    // The rows are local to this test, so the table is emptied before they go out of scope and
    // cannot reach a later test.
    SetBitmapTable(nullptr, 0);
}

TEST_F(BitmapControlsTest, TheTextClicksItsCheckBoxOnReleaseAndSpace)
{
    TestDialog dialog(monitor.get(), kBitmapTemplate);
    CFocusLink link;
    CRadioGroup* noGroup = nullptr;
    ProbeCheck check;
    check.Init(&dialog, 0, 9701, 701, 0, 0, 1, 1, noGroup);
    // The first end of the link is the control that receives the clicks; the words get the same
    // link in their Init.
    link.SetFirst(&check);
    CTextButton text;
    text.Init(&dialog, 0, 9702, 702, 0, 0, 1, 1, 0, &link);
    const HWND window = dialog.Open();
    const HWND item = GetDlgItem(window, 702);
    qx::window::MouseDown(item, {5, 5});
    qx::window::PumpMessages();
    EXPECT_EQ(GetCapture(), item);
    // Released outside the text, the capture still brings the release here.
    qx::window::MouseUp(GetDlgItem(window, 1), {5, 5});
    qx::window::PumpMessages();
    EXPECT_EQ(check.clicks, std::vector<int>{1});
    // A capture left behind would keep sending mouse input for other windows to the words.
    EXPECT_EQ(GetCapture(), nullptr);
    qx::window::Type(u" ", item);
    qx::window::Type(u"x", item);
    qx::window::PumpMessages();
    EXPECT_EQ(check.clicks, (std::vector<int>{1, 1})) << "space clicks, other keys do not";
    dialog.Close();
}

// A captionless check box and a radio pair, each with the words that stand for it.
constexpr char kWordsTemplate[] = R"(DIALOG 0 0 160 60
CAPTION "Words"
CONTROL "" 701 button WS_TABSTOP|BS_AUTOCHECKBOX 5 5 10 10
CONTROL "Flip pages up" 702 button WS_TABSTOP|BS_OWNERDRAW 17 4 80 12
CONTROL "" 703 button WS_TABSTOP|WS_GROUP|BS_AUTORADIOBUTTON 5 20 10 10
CONTROL "" 704 button BS_AUTORADIOBUTTON 5 32 10 10
CONTROL "Second" 705 button WS_TABSTOP|BS_OWNERDRAW 17 31 80 12
CONTROL "OK" 1 button WS_TABSTOP 110 40 40 14
)";

TEST_F(BitmapControlsTest, TheWordsTickAndClearTheirCheckBoxAndSelectTheirRadio)
{
    TestDialog dialog(monitor.get(), kWordsTemplate);
    CFocusLink boxLink, radioLink;
    CCheckButton box;
    box.Init(&dialog, 0, 9701, 701, 0, 0, 1, 1);
    // CCheckButton has no link parameter, so its end is set by hand; the linked radio button
    // further down receives its link through Init instead.
    boxLink.SetFirst(&box);
    CTextButton boxWords;
    boxWords.Init(&dialog, 0, 9702, 702, 0, 0, 1, 1, 0, &boxLink);
    CRadioGroup group;
    group.Init(&dialog, 0, 9706, 0, 0, 0, 1, 1, nullptr);
    CLinkedCheckBox first, second;
    // The first radio button has no words beside it, so it gets a link that nothing else uses.
    CFocusLink noWords;
    first.Init(&dialog, 0, 9703, 703, 0, 0, 1, 1, &group, &noWords);
    second.Init(&dialog, 0, 9704, 704, 0, 0, 1, 1, &group, &radioLink);
    CTextButton secondWords;
    secondWords.Init(&dialog, 0, 9705, 705, 0, 0, 1, 1, 0, &radioLink);
    const HWND window = dialog.Open();
    // Starts with the first button selected, so that the later click on the second one's words has
    // a selection to move. The group then takes its selection from the values of its members.
    first.SetValue(1);
    group.UpdateFromMembers();
    const HWND boxWindow = GetDlgItem(window, 701);
    const HWND words = GetDlgItem(window, 702);

    // Each step starts from the state the previous one left, so the order of the table matters.
    struct Step {
        const char* act;
        std::function<void()> run;
        int ticked;
    };
    // The box starts clear and goes 1, 0, 1; the double click then toggles twice, 1 to 0 and back
    // to 1, so it ends ticked. Handling only one of its two clicks would leave 0.
    const Step steps[] = {
        {"a click", [&] { qx::window::Click(words); }, 1},
        {"a second click", [&] { qx::window::Click(words); }, 0},
        {"a space", [&] { qx::window::Type(u" ", words); }, 1},
        {"a double click, two clicks", [&] { qx::window::DoubleClick(words); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.act);
        // Only a rise in the count is checked, since a double click may report more than one
        // change.
        const int modified = dialog.modified;
        step.run();
        qx::window::PumpMessages();
        // The window's own check mark and the control's stored value are compared separately,
        // because either could change without the other.
        EXPECT_EQ(SendMessageW(boxWindow, BM_GETCHECK, 0, 0), step.ticked);
        EXPECT_EQ(box.GetValue(), step.ticked);
        EXPECT_GT(dialog.modified, modified) << "the owner hears of the change";
    }

    // The steps left the box ticked, so a space that still got through would show up as 0.
    box.SetEnabled(0);
    qx::window::Type(u" ", words);
    qx::window::PumpMessages();
    EXPECT_EQ(box.GetValue(), 1) << "a disabled box keeps its tick";

    // The second pass clicks words whose radio button is already selected, where a plain toggle
    // would clear it.
    for (int click = 0; click < 2; ++click) {
        qx::window::Click(GetDlgItem(window, 705));
        qx::window::PumpMessages();
        EXPECT_EQ(group.GetSelected(), &second);
        EXPECT_EQ(second.GetValue(), 1) << "a click on the words selects, never clears";
        EXPECT_EQ(SendMessageW(GetDlgItem(window, 704), BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(first.GetValue(), 0);
    }
    dialog.Close();
}

TEST_F(BitmapControlsTest, HelpOnALabelOpensTheHelpOfItsControl)
{
    TestDialog dialog(monitor.get(), kBitmapTemplate);
    CCheckButton check;
    check.Init(&dialog, 0, 9701, 701, 0, 0, 1, 1);
    check.SetValue(0);
    CStaticControl label;
    // The label's last argument is the control whose help it opens; this one was set up with help
    // id 0.
    label.Init(&dialog, 0, 9703, 700, 0, 0, 1, 1, &check);
    const HWND window = dialog.Open();
    qx::window::ClearHelpJournal();
    qx::window::AskHelp(GetDlgItem(window, 700));
    qx::window::PumpMessages();
    EXPECT_TRUE(qx::window::HelpJournal().empty()) << "the check box has no help id";
    CCheckButton helped;
    helped.Init(&dialog, 0, 9704, 701, 0, 555, 1, 1);
    label.SetTarget(&helped);
    // The dialog is already open when this control is set up, so it is bound to the window by
    // hand.
    BINDREC record{0, window, TestDialog::Proc};
    helped.Bind(&record);
    qx::window::AskHelp(GetDlgItem(window, 700));
    qx::window::PumpMessages();
    const auto journal = qx::window::HelpJournal();
    ASSERT_EQ(journal.size(), 1u);
    // The pair holds the target's item id 701 and its help id 555, not the label's own id 700.
    EXPECT_EQ(journal[0].pairs, (std::vector<DWORD>{701, 555}));
    dialog.Close();
}

} // namespace
} // namespace qx::kit::test
