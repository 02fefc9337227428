// Brushes: realization through the driver's callback, once per brush.
#include "platform/gdi/brush.h"
#include "platform/gdi/surface.h"
#include "platform/win/last_error.h"

#include <gtest/gtest.h>

namespace qx::gdi {
namespace {

// Settings and records shared by the tests and RecordingRealize. They are global because the hook
// is a plain function with no context argument of its own.
struct Realizations {
    int calls = 0;
    BOOL answer = TRUE;
    ULONG size = 4;
    // Written into each realization, so its content shows which call made it.
    ULONG nextNumber = 0;
    RealizeRequest seen;
};
Realizations realizations;

BOOL RecordingRealize(BRUSHOBJ* pbo, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate, ULONG hatch)
{
    ++realizations.calls;
    realizations.seen = {nullptr, target, pattern, mask, xlate, hatch};
    // With size 0 the allocation gives null, so nothing is written and the number does not
    // advance.
    if (auto* number = static_cast<ULONG*>(BRUSHOBJ_pvAllocRbrush(pbo, realizations.size)))
        *number = realizations.nextNumber++;
    return realizations.answer;
}

class BrushRealization : public ::testing::Test {
protected:
    // Clears what the previous test left in the global.
    void SetUp() override { realizations = {}; }

    std::unique_ptr<Surface> target = Surface::Create({{8, 8}, 4, BMF_1BPP, false}, nullptr);
    std::unique_ptr<Surface> pattern = Surface::Create({{8, 8}, 4, BMF_1BPP, true}, nullptr);
    // Holds bare pointers to the surfaces above, which must be declared first to be ready here.
    RealizeRequest request{&RecordingRealize, target.get(), pattern.get(), nullptr, nullptr, HS_CROSS};
};

TEST_F(BrushRealization, DriverRealizesOnFirstUseOnly)
{
    auto brush = Brush::Realizable(request);
    EXPECT_EQ(brush->pvRbrush, nullptr);
    auto* first = static_cast<ULONG*>(BRUSHOBJ_pvGetRbrush(brush.get()));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, 0u);
    EXPECT_EQ(brush->pvRbrush, first);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush.get()), first);
    EXPECT_EQ(realizations.calls, 1);
    EXPECT_EQ(realizations.seen.target, target.get());
    EXPECT_EQ(realizations.seen.pattern, pattern.get());
    EXPECT_EQ(realizations.seen.hatch, HS_CROSS);

    // A second brush from the same request gets a realization of its own, numbered 1, rather than
    // sharing the first.
    auto other = Brush::Realizable(request);
    EXPECT_EQ(*static_cast<ULONG*>(BRUSHOBJ_pvGetRbrush(other.get())), 1u);
    EXPECT_EQ(realizations.calls, 2);
}

// Three calls in turn: the driver allocates but answers FALSE, answers TRUE without memory, then
// does both. Only the last is kept, so each earlier failure leads to another call.
TEST_F(BrushRealization, RefusedOrEmptyRealizationIsAskedForAgain)
{
    auto brush = Brush::Realizable(request);
    realizations.answer = FALSE;
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush.get()), nullptr);
    realizations.answer = TRUE;
    realizations.size = 0;
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush.get()), nullptr);
    realizations.size = 4;
    EXPECT_NE(BRUSHOBJ_pvGetRbrush(brush.get()), nullptr);
    EXPECT_EQ(realizations.calls, 3);
}

TEST_F(BrushRealization, SolidBrushesAndMisuse)
{
    // The two colours differ so that returning the device colour in place of the RGB one would
    // show.
    auto solid = Brush::Solid(0x00112233, 0x00332211);
    EXPECT_EQ(solid->iSolidColor, 0x00112233u);
    EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(solid.get()), 0x00332211u);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(solid.get()), nullptr);
    EXPECT_EQ(realizations.calls, 0);

    auto hatch = Brush::Realizable(request);
    EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(hatch.get()), kNotSolidColor);
    // Memory for a realization exists only while the driver is making one.
    EXPECT_EQ(BRUSHOBJ_pvAllocRbrush(hatch.get(), 4), nullptr);

    BRUSHOBJ foreign{};
    // The refused allocation above already set an error; clearing it proves that the next call
    // sets its own.
    SetLastError(0);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&foreign), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
} // namespace qx::gdi
