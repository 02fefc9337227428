// Bitmap controls' key colour, and the owner-drawn text that clicks its check box.
#include "ui/kit/bitmap_controls.h"
#include "ui/kit/control_links.h"
#include "ui/kit/kit_test_support.h"
#include "ui/kit/static_controls.h"

namespace qx::kit::test {
namespace {

constexpr char kTemplate[] = R"(DIALOG 0 0 160 60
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
        for (int x = 0; x < 4; ++x)
            SetPixel(dc, x, 0, x % 2 ? kKeyColor : RGB(10, 20, 30));
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    COLORREF PixelAt(int x)
    {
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
        clicks.push_back(activate);
        CCheckBox::OnClick(activate);
    }
    std::vector<int> clicks;
};

class BitmapControlsTest : public KitTest {};

TEST_F(BitmapControlsTest, KeyColouredPixelsTakeTheFaceColour)
{
    const IMAGEROW rows[] = {{801, 0, 1}};
    SetBitmapTable(rows, 1);
    for (bool faceIsKey : {false, true}) {
        TestDialog dialog(monitor.get(), kTemplate);
        PaintedBitmap picture;
        picture.Init(&dialog, 0, 9700, 700, 0, 0, 1, 1, 801);
        IMAGEROW row{};
        picture.GetImageRow(&row);
        EXPECT_EQ(row.keyColor, 1);
        picture.Paint();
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
    SetBitmapTable(nullptr, 0);
}

TEST_F(BitmapControlsTest, TheTextClicksItsCheckBoxOnReleaseAndSpace)
{
    TestDialog dialog(monitor.get(), kTemplate);
    CFocusLink link;
    CRadioGroup* noGroup = nullptr;
    ProbeCheck check;
    check.Init(&dialog, 0, 9701, 701, 0, 0, 1, 1, noGroup);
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
    EXPECT_EQ(GetCapture(), nullptr);
    qx::window::Type(u" ", item);
    qx::window::Type(u"x", item);
    qx::window::PumpMessages();
    EXPECT_EQ(check.clicks, (std::vector<int>{1, 1})) << "space clicks, other keys do not";
    dialog.Close();
}

TEST_F(BitmapControlsTest, HelpOnALabelOpensTheHelpOfItsControl)
{
    TestDialog dialog(monitor.get(), kTemplate);
    CCheckButton check;
    check.Init(&dialog, 0, 9701, 701, 0, 0, 1, 1);
    check.SetValue(0);
    CStaticControl label;
    label.Init(&dialog, 0, 9703, 700, 0, 0, 1, 1, &check);
    const HWND window = dialog.Open();
    qx::window::ClearHelpJournal();
    qx::window::AskHelp(GetDlgItem(window, 700));
    qx::window::PumpMessages();
    EXPECT_TRUE(qx::window::HelpJournal().empty()) << "the check box has no help id";
    CCheckButton helped;
    helped.Init(&dialog, 0, 9704, 701, 0, 555, 1, 1);
    label.SetTarget(&helped);
    BINDREC record{0, window, TestDialog::Proc};
    helped.Bind(&record);
    qx::window::AskHelp(GetDlgItem(window, 700));
    qx::window::PumpMessages();
    const auto journal = qx::window::HelpJournal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].pairs, (std::vector<DWORD>{701, 555}));
    dialog.Close();
}

} // namespace
} // namespace qx::kit::test
