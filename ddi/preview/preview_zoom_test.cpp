/*
 * Checks the zoom arithmetic with tables of cases, mostly at 100 pixels per inch so that one pixel
 * equals one hundredth of an inch at level 1. The first test covers the centre's movement alone.
 * The second runs ZoomInto on a page with known geometry and compares the resulting edges.
 */
#include "ddi/preview/preview_zoom.h"

#include <gtest/gtest.h>

namespace qx::preview {
namespace {

TEST(PreviewZoom, AClickMovesTheCentreAndNeverWrapsPastAnEdge)
{
    const RECT view{0, 0, 400, 300};
    struct Case {
        const char* name;
        DWORD from[2];
        POINT click;
        DWORD to[2];
    };
    // The second case gives 400 + (300 - 200) = 500 and 500 + (250 - 150) = 600; the third would
    // reach -170 and -130 without the clamp.
    const Case cases[] = {
        {"on the view's centre", {400, 500}, {200, 150}, {400, 500}},
        {"an inch right and down", {400, 500}, {300, 250}, {500, 600}},
        {"pushed past the left and top edges", {30, 20}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        DWORD centre[2] = {c.from[0], c.from[1]};
        MoveZoomCentre(centre, c.click, view, 100, 100);
        EXPECT_EQ(centre[0], c.to[0]) << c.name;
        EXPECT_EQ(centre[1], c.to[1]) << c.name;
    }
}

TEST(PreviewZoom, TheWindowStaysOnThePageAndALargeOneTakesAllOfIt)
{
    PreviewImage page;
    PreviewGeometry g;
    // In the window's units the page is 800 by 1000.
    g.pageWidth = 4800, g.pageHeight = 6000; // 8 × 10 inch at 600 dpi
    g.resolutionX = g.resolutionY = 600;
    page.SetGeometry(g);
    struct Case {
        const char* name;
        int level;
        RECT view;
        DWORD centre[2];
        DWORD ppi;
        std::array<WORD, 4> rect;
    };
    // At level 2 the 200 by 100 view covers 100 by 50, so the edges lie 50 and 25 from the centre.
    // At the bottom right the expected window ends at 799 and 999, one short of the page size.
    const Case cases[] = {
        {"level 1 in the middle", 1, {0, 0, 200, 100}, {400, 500}, 100, {300, 450, 500, 550}},
        {"level 2 halves the window", 2, {0, 0, 200, 100}, {400, 500}, 100, {350, 475, 450, 525}},
        {"clamped at the top left", 1, {0, 0, 200, 100}, {0, 0}, 100, {0, 0, 200, 100}},
        {"clamped at the bottom right", 1, {0, 0, 200, 100}, {800, 1000}, 100, {599, 899, 799, 999}},
        {"larger than the page", 1, {0, 0, 1000, 1200}, {400, 500}, 100, {0, 0, 800, 1000}},
    };
    for (const Case& c : cases) {
        // ZoomInto may change the centre, so it gets a copy of the constant case.
        DWORD centre[2] = {c.centre[0], c.centre[1]};
        const auto zoom = ZoomInto(page, centre, c.level, c.view, c.ppi, c.ppi);
        ASSERT_TRUE(zoom) << c.name;
        EXPECT_EQ(zoom->rect, c.rect) << c.name;
        EXPECT_EQ(zoom->pixelsPerInchX, c.ppi * c.level);
    }
    DWORD centre[2] = {0, 0};
    // One axis without a resolution is enough for no window.
    EXPECT_FALSE(ZoomInto(page, centre, 1, RECT{0, 0, 10, 10}, 0, 96));
}

} // namespace
} // namespace qx::preview
