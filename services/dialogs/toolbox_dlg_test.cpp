// How the dialogs draw their pictures: centred, scaled down only to leave room, and not at
// all without a picture or without room.
#include "services/dialogs/toolbox_dlg.h"

#include <gtest/gtest.h>

namespace {

using qx::services::CToolboxDlg;

// Deriving from CToolboxDlg lets the using-declarations make its protected static members callable
// from the tests. No object is created, as both members work without one.
struct PictureProbe : CToolboxDlg {
    using CToolboxDlg::DrawCentred;
    using CToolboxDlg::LoadRecoloured;
};

// The bounds start inverted, so the first drawn pixel sets all four sides through min and max.
// Right and bottom lie one past the last drawn pixel. If nothing is drawn they stay at {1000,
// 1000, -1, -1}, which the empty cases expect.
struct Drawn {
    int pixels = 0;
    RECT bounds{1000, 1000, -1, -1};
};

Drawn DrawInto(const RECT& box)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP canvas = CreateCompatibleBitmap(dc, 48, 48);
    const HGDIOBJ old = SelectObject(dc, canvas);
    const RECT all{0, 0, 48, 48};
    // White marks what was not drawn: the scan below counts each pixel of another colour, so a
    // white pixel in the swatch would go uncounted.
    const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    const HBITMAP swatch = PictureProbe::LoadRecoloured(75);
    EXPECT_NE(swatch, nullptr);
    PictureProbe::DrawCentred(dc, swatch, box);
    Drawn drawn;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            if (GetPixel(dc, x, y) == RGB(255, 255, 255))
                continue;
            ++drawn.pixels;
            drawn.bounds = {std::min<LONG>(drawn.bounds.left, x), std::min<LONG>(drawn.bounds.top, y),
                            std::max<LONG>(drawn.bounds.right, x + 1), std::max<LONG>(drawn.bounds.bottom, y + 1)};
        }
    }
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteObject(swatch);
    DeleteObject(white);
    DeleteObject(canvas);
    DeleteDC(dc);
    return drawn;
}

TEST(DialogPicture, CentredAndScaledOnlyToLeaveRoom)
{
    struct Case {
        RECT box;
        int pixels;
        RECT bounds;
    };
    // The swatch is 36 x 24. In the 38 x 26 box, 4 pixels of room leave 34 x 22, which is 94 % of
    // the width but 91 % of the height; the smaller counts, giving 32 x 21 at (3, 2).
    const Case cases[] = {
        {{0, 0, 40, 40}, 36 * 24, {2, 8, 38, 32}},   // room enough: as it is, centred
        {{0, 0, 38, 26}, 32 * 21, {3, 2, 35, 23}},   // 2 pixels of room: 91 %, leaving 4 or more
        {{10, 10, 14, 14}, 0, {1000, 1000, -1, -1}}, // no room at all: nothing
        {{0, 0, 5, 40}, 0, {1000, 1000, -1, -1}},    // 2 % of the width is no pixel: nothing
    };
    for (const Case& c : cases) {
        const Drawn drawn = DrawInto(c.box);
        EXPECT_EQ(drawn.pixels, c.pixels) << c.box.right;
        EXPECT_EQ(drawn.bounds.left, c.bounds.left);
        EXPECT_EQ(drawn.bounds.top, c.bounds.top);
        EXPECT_EQ(drawn.bounds.right, c.bounds.right);
        EXPECT_EQ(drawn.bounds.bottom, c.bounds.bottom);
    }
}

TEST(DialogPicture, TheKeyColourBecomesTheButtonFaceAndAMissingPictureIsNone)
{
    const HBITMAP swatch = PictureProbe::LoadRecoloured(75);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, swatch);
    // The swatch's corner holds the key colour and (10, 10) another one, so the pair shows that
    // only the key colour is replaced.
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(0x90, 0x90, 0x90));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(swatch);
    EXPECT_EQ(PictureProbe::LoadRecoloured(2753), nullptr);
}

} // namespace
