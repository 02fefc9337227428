// Bitmaps and device surfaces.
#include "platform/gdi/surface.h"
#include "platform/win/last_error.h"

#include <gtest/gtest.h>

namespace qx::gdi {
namespace {

// Drives the engine's bitmap calls from creation to deletion and checks the SURFOBJ fields a
// driver would read. The handle from EngCreateBitmap, cast to HSURF, is what the lock, associate,
// mark and delete calls take, and once it is deleted they are expected to fail. One bitmap lies
// over the test's own buffer, so that buffer has to outlive it; the others have rows of the
// engine's own.
TEST(Bitmaps, RowsRunDownwardsFromTheTopRowEitherWay)
{
    std::vector<BYTE> bits(300 * 10, 0xFF);
    HBITMAP bottomUp = EngCreateBitmap({2400, 10}, 300, BMF_1BPP, 0, bits.data());
    SURFOBJ* surface = EngLockSurface(reinterpret_cast<HSURF>(bottomUp));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->pvBits, bits.data());
    // With ten rows of 300 bytes the top row is the last in memory, at byte 2700, and steps of
    // -300 lead down to pvBits.
    EXPECT_EQ(surface->pvScan0, bits.data() + 9 * 300);
    EXPECT_EQ(surface->lDelta, -300);
    EXPECT_EQ(surface->cjBits, 3000u);
    EXPECT_EQ(surface->fjBitmap, 0);
    EXPECT_EQ(surface->iType, STYPE_BITMAP);
    EXPECT_EQ(surface->hsurf, reinterpret_cast<HSURF>(bottomUp));
    EXPECT_EQ(bits[0], 0xFF) << "the caller's bits are used as they are";
    EngUnlockSurface(surface);

    HBITMAP topDown = EngCreateBitmap({10, 3}, 32, BMF_24BPP, BMF_TOPDOWN, nullptr);
    SURFOBJ* own = EngLockSurface(reinterpret_cast<HSURF>(topDown));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->pvScan0, own->pvBits);
    EXPECT_EQ(own->lDelta, 32);
    EXPECT_EQ(own->fjBitmap, BMF_TOPDOWN);
    // Three rows of 32 bytes make 96, so 95 is the very last byte, zeroed because BMF_NOZEROINIT
    // was not passed.
    EXPECT_EQ(static_cast<BYTE*>(own->pvBits)[95], 0);

    EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(bottomUp)));
    EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(topDown)));
    EXPECT_FALSE(EngDeleteSurface(reinterpret_cast<HSURF>(topDown)));
    EXPECT_EQ(EngLockSurface(reinterpret_cast<HSURF>(topDown)), nullptr);
}

TEST(Bitmaps, ImpossibleShapesAreRefused)
{
    // Some miss by one: 33 pixels at 1 bit need 5 bytes, not 4, and ten 24-bit pixels need 30, not
    // 29.
    const struct {
        SIZEL size;
        LONG stride;
        ULONG format;
    } cases[] = {
        {{0, 10}, 4, BMF_1BPP},    {{10, -1}, 4, BMF_1BPP},     {{33, 1}, 4, BMF_1BPP},
        {{10, 1}, 29, BMF_24BPP},  {{10, 1}, 64, BMF_8RLE},     {{10, 1}, 0, BMF_8BPP},
        {{0x7FFF, 0x7FFF}, 0x20000, BMF_8BPP},
    };
    for (const auto& c : cases) {
        // Cleared on each pass, so an error left by the previous shape cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(EngCreateBitmap(c.size, c.stride, c.format, 0, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

TEST(DeviceSurfaces, AssociationGivesTheDevicesPdevAndHooks)
{
    int pdev = 0;
    EngineDevice device(reinterpret_cast<DHPDEV>(&pdev));
    HSURF handle = reinterpret_cast<HSURF>(EngCreateBitmap({16, 16}, 4, BMF_1BPP, 0, nullptr));
    EXPECT_TRUE(EngAssociateSurface(handle, device.Handle(), HOOK_BITBLT | HOOK_TEXTOUT));
    EXPECT_TRUE(EngMarkBandingSurface(handle));
    Surface* surface = Surface::Find(handle);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->dhpdev, reinterpret_cast<DHPDEV>(&pdev));
    EXPECT_EQ(surface->hdev, device.Handle());
    EXPECT_EQ(surface->hooks, HOOK_BITBLT | HOOK_TEXTOUT);
    EXPECT_TRUE(surface->banding);

    // The address of a plain int was never registered as a device, so looking it up finds nothing.
    EXPECT_FALSE(EngAssociateSurface(handle, reinterpret_cast<HDEV>(&pdev), 0));
    EXPECT_TRUE(EngDeleteSurface(handle));
    EXPECT_FALSE(EngMarkBandingSurface(handle));
}

} // namespace
} // namespace qx::gdi
