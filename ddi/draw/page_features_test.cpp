/*
 * Checks the recorded border lines: in four N-up cells the points must stay inside the cell and
 * off the sheet's edge, and on a plain page chosen coordinates must match exactly.
 */
#include "ddi/draw/page_features.h"

#include "ddi/draw/draw_fixture.h"

namespace ddi::draw::test {
namespace {

class Borders : public DrawFixture {
protected:
    Borders()
    {
        UsePlanes(true, false);
        SetDevmodeField<WORD>(dc_, kOptionFlagsAt, 0x08);
    }
};

TEST_F(Borders, StayInsideEveryNupCell)
{
    SetDevmodeField<WORD>(dc_, kLayoutWordAt, kLayoutPagesPerSheet);
    page_->pageData.pfPage.dwWidth = 1200;
    page_->pageData.pfPage.dwHeight = 1600;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1200, 0}, std::pair{0, 1600}, std::pair{1200, 1600}}) {
        planes_.calls.clear();
        dc_.xCellOrigin = static_cast<WORD>(x);
        dc_.yCellOrigin = static_cast<WORD>(y);
        DDIDrawPageFeatures(&dc_);
        ASSERT_EQ(planes_.calls.size(), 7u);
        for (const RecordedCall& call : planes_.calls) {
            EXPECT_EQ(call.style, 18);
            for (const KVPOINT& p : call.points) {
                EXPECT_GE(p.x, x);
                EXPECT_LT(p.x, x + 1200);
                EXPECT_GE(p.y, y);
                EXPECT_LT(p.y, y + 1600);
                // Recorded points include the cell origin. In the right-hand cells the outer line
                // at 1198 lands on 2398, exactly the limit; in the lower cells 1599 is clamped to
                // 1598 and lands on 3198.
                EXPECT_LE(p.x, 2400 - 2);
                EXPECT_LE(p.y, 3200 - 2);
            }
        }
    }
}

TEST_F(Borders, FramePlainPageAndOnlyWhenAsked)
{
    DDIDrawPageFeatures(&dc_);
    ASSERT_EQ(planes_.calls.size(), 7u);
    const auto& top = planes_.calls[0].points;
    EXPECT_EQ(top[0].x, 0);
    EXPECT_EQ(top[0].y, 1);
    EXPECT_EQ(top[1].x, 2398);
    const auto& right = planes_.calls[6].points;
    EXPECT_EQ(right[0].x, 2399);
    EXPECT_EQ(right[1].y, 3198);
    // Without this the seven calls of the first run would still be recorded and the final check
    // would fail.
    planes_.calls.clear();
    SetDevmodeField<WORD>(dc_, kOptionFlagsAt, 0);
    DDIDrawPageFeatures(&dc_);
    EXPECT_TRUE(planes_.calls.empty());
}

} // namespace
} // namespace ddi::draw::test
