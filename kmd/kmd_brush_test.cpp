// Brushes: solid colours in the packets themselves, hatches and patterns realized as
// KM_REALIZEBRUSH groups of their own and named by number.
#include <gtest/gtest.h>

#include "kmd/expected_packets.h"
#include "kmd/kmd_test_support.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/palette.h"

namespace kmdtest {
namespace {

using qx::gdi::Brush;
using qx::gdi::PaletteSpec;
using qx::gdi::Surface;
using qx::gdi::Xlate;

constexpr MIX kCopyPenMix = R2_COPYPEN | (R2_COPYPEN << 8);

PaletteSpec Indexed(std::vector<ULONG> colours)
{
    PaletteSpec desc;
    desc.mode = PAL_INDEXED;
    desc.colours = std::move(colours);
    return desc;
}

PaletteSpec BrushDevicePalette()
{
    PaletteSpec desc;
    desc.mode = PAL_BGR;
    return desc;
}

class BrushPackets : public PageTest {
protected:
    std::unique_ptr<Brush> Realizable(ULONG hatch, SURFOBJ* pattern = nullptr, SURFOBJ* mask = nullptr,
                                      XLATEOBJ* xlate = nullptr)
    {
        return Brush::Realizable({Get<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush), Surface(), pattern, mask, xlate,
                                  hatch});
    }

    BOOL Paint(BRUSHOBJ* brush) { return Get<PFN_DrvPaint>(INDEX_DrvPaint)(Surface(), nullptr, brush, nullptr, kCopyPenMix); }
};

// A hatch of a two-colour source goes out with its two colours, before the drawing that
// needs it; each realization takes the next number.
TEST_F(BrushPackets, HatchIsRealizedFirstAndNumbered)
{
    Xlate xlate(Indexed({0x000000, 0xFFFFFF}), BrushDevicePalette());
    auto first = Realizable(HS_FDIAGONAL, nullptr, nullptr, &xlate);
    auto second = Realizable(HS_CROSS);
    ASSERT_TRUE(Paint(first.get()));
    ASSERT_TRUE(Paint(second.get()));
    ASSERT_TRUE(Paint(first.get()));
    const std::vector<std::vector<BYTE>> expected{
        RealizeBrushPacket(HS_FDIAGONAL, 0x000000, 0xFFFFFF, false).Complete(),
        PaintPacket(false, Realized(0), nullptr, kCopyPenMix).Complete(),
        RealizeBrushPacket(HS_CROSS, 0x000000, 0xFFFFFF, false).Complete(),
        PaintPacket(false, Realized(1), nullptr, kCopyPenMix).Complete(),
        PaintPacket(false, Realized(0), nullptr, kCopyPenMix).Complete(),
    };
    EXPECT_EQ(Writes(), expected);
}

TEST_F(BrushPackets, HatchOfAnotherSourceIsBlackOnWhite)
{
    Xlate xlate(Indexed({0x102030, 0x405060, 0x708090}), BrushDevicePalette());
    auto brush = Realizable(HS_VERTICAL, nullptr, nullptr, &xlate);
    ASSERT_TRUE(Paint(brush.get()));
    EXPECT_EQ(Compare(Writes().at(0), RealizeBrushPacket(HS_VERTICAL, 0, 0xFFFFFF, false).Complete()), "same");
}

// A pattern with a mask: the packet announces two surfaces, the pattern with its palette
// and then the mask, which completes the group.
TEST_F(BrushPackets, PatternWithMaskSendsBothSurfaces)
{
    std::vector<BYTE> patternBits(8 * 4, 0xAA);
    std::vector<BYTE> maskBits(8 * 4, 0x0F);
    auto pattern = Surface::Create({{8, 8}, 4, BMF_1BPP, true}, patternBits.data());
    auto mask = Surface::Create({{8, 8}, 4, BMF_1BPP, true}, maskBits.data());
    Xlate xlate(Indexed({0x0000FF, 0x00FF00}), BrushDevicePalette());
    auto brush = Realizable(HS_DDI_MAX, pattern.get(), mask.get(), &xlate);
    ASSERT_TRUE(Paint(brush.get()));
    const ULONG palette[] = {0x0000FF, 0x00FF00};
    const std::vector<std::vector<BYTE>> expected{
        RealizeBrushPacket(HS_DDI_MAX, 0, 0, true),
        SurfaceHead(*pattern, palette),
        patternBits,
        SurfaceHead(*mask, {}).Complete(),
        maskBits,
        PaintPacket(false, Realized(0), nullptr, kCopyPenMix).Complete(),
    };
    EXPECT_EQ(Writes(), expected);
    ASSERT_EQ(Log().groups.size(), 2u);
    EXPECT_EQ(Log().groups[0].type, KM_REALIZEBRUSH);
    EXPECT_EQ(Log().groups[0].chunks.size(), 5u);
}

// A pattern brush without its pattern: the notice follows the packet that is already out,
// and the job draws no more.
TEST_F(BrushPackets, PatternWithoutSurfaceStopsTheJob)
{
    auto brush = Realizable(HS_DDI_MAX);
    ASSERT_TRUE(Paint(brush.get()));
    const std::vector<std::vector<BYTE>> expected{RealizeBrushPacket(HS_DDI_MAX, 0, 0, false), ErrorNotice(-16)};
    EXPECT_EQ(Writes(), expected);
    EXPECT_EQ(Log().errorNotices, (std::vector<LONG>{-16}));
}

TEST_F(BrushPackets, SolidBrushIsNeverRealized)
{
    auto brush = Brush::Solid(0x00112233, 0x00332211);
    ASSERT_TRUE(Get<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush)(brush.get(), Surface(), nullptr, nullptr, nullptr,
                                                                HS_CROSS));
    EXPECT_TRUE(Writes().empty());
    ASSERT_TRUE(Paint(brush.get()));
    EXPECT_EQ(Compare(Writes().at(0), PaintPacket(false, Solid(0x00332211), nullptr, kCopyPenMix).Complete()), "same");
}

} // namespace
} // namespace kmdtest
