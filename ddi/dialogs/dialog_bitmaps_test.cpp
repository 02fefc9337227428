// The masked bitmaps of the print-time dialogs, on the headless window system.
#include <gtest/gtest.h>

#include <array>

#include "ddi/dialogs/dialog_bitmaps.h"
#include "platform/window/headless.h"
#include "ui/kit/bitmap_controls.h"

namespace {

// Key pixels at both ends with two other colours between them, so a test sees both what must
// change and what must stay.
constexpr std::array<COLORREF, 4> kPixels = {kKeyColor, 0x000000, 0x00007F, kKeyColor};

class DialogBitmap : public testing::Test {
protected:
    // The control is 12 by 6 and the bitmap 4 by 1; the positions the drawing test expects follow
    // from these sizes.
    void SetUp() override
    {
        qx::window::ResetForTest();
        control_ = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE | SS_OWNERDRAW, 0, 0, 12, 6, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_NE(control_, nullptr);
        screen_ = GetDC(control_);
        memory_ = CreateCompatibleDC(screen_);
        bitmap_ = CreateCompatibleBitmap(screen_, static_cast<int>(kPixels.size()), 1);
        old_ = SelectObject(memory_, bitmap_);
        for (size_t x = 0; x < kPixels.size(); ++x)
            SetPixel(memory_, static_cast<int>(x), 0, kPixels[x]);
        // A bitmap can be selected into one memory context at a time, so it is released here for
        // the drawing code to select into its own.
        SelectObject(memory_, old_);
    }

    void TearDown() override
    {
        DeleteObject(bitmap_);
        DeleteDC(memory_);
        ReleaseDC(control_, screen_);
        qx::window::ResetForTest();
    }

    COLORREF PixelOf(HDC dc, int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }

    // Selects the bitmap just for the read and puts the old one back, leaving it free for the next
    // drawing call.
    COLORREF BitmapPixel(int x)
    {
        SelectObject(memory_, bitmap_);
        const COLORREF pixel = PixelOf(memory_, x, 0);
        SelectObject(memory_, old_);
        return pixel;
    }

    HWND control_ = nullptr;
    HDC screen_ = nullptr;
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

TEST_F(DialogBitmap, KeyPixelsTakeTheButtonFace)
{
    DlgDrawTransparentBitmap(control_, bitmap_);
    const COLORREF face = GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
    for (size_t x = 0; x < kPixels.size(); ++x)
        EXPECT_EQ(BitmapPixel(static_cast<int>(x)), kPixels[x] == kKeyColor ? face : kPixels[x]) << x;
}

TEST_F(DialogBitmap, MissingControlOrBitmapLeavesItAlone)
{
    DlgDrawTransparentBitmap(nullptr, bitmap_);
    DlgDrawTransparentBitmap(control_, nullptr);
    // The valid context shows that a missing control alone is enough to stop the drawing.
    DlgDrawBitmap(nullptr, bitmap_, screen_);
    for (size_t x = 0; x < kPixels.size(); ++x)
        EXPECT_EQ(BitmapPixel(static_cast<int>(x)), kPixels[x]) << x;
}

// Centred in the control; a bitmap larger than the control starts at its corner.
TEST_F(DialogBitmap, DrawnCentredOrAtTheCorner)
{
    // x is (12 - 4) / 2 = 4 and y is (6 - 1) / 2 = 2 in integer division.
    DlgDrawBitmap(control_, bitmap_, screen_);
    for (size_t x = 0; x < kPixels.size(); ++x)
        EXPECT_EQ(PixelOf(screen_, 4 + static_cast<int>(x), 2), kPixels[x]) << x;

    const HBITMAP wide = CreateCompatibleBitmap(screen_, 20, 1);
    SelectObject(memory_, wide);
    for (int x = 0; x < 20; ++x)
        SetPixel(memory_, x, 0, x == 0 ? 0x0000FF : 0x00FF00);
    SelectObject(memory_, old_);
    // With no context given, the control's own is fetched and released inside the call. 20 is
    // wider than 12, so x is 0, while y is still centred at 2.
    DlgDrawBitmap(control_, wide, nullptr);
    const HDC own = GetDC(control_);
    EXPECT_EQ(PixelOf(own, 0, 2), 0x0000FFu) << "the first column at the control's left edge";
    EXPECT_EQ(PixelOf(own, 1, 2), 0x00FF00u);
    ReleaseDC(control_, own);
    DeleteObject(wide);
}

} // namespace
