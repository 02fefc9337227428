// Render primitive lists from outside, played through the real render engine: the record
// stream of a page fed to the list store in blocks (a length byte, then 1 + 4 × that many
// bytes), then every band drawn into a band bitmap of the format the first byte chooses. A
// list read back from a spooled page may hold anything: it must give errors, never a crash, a
// leak or a band that does not end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_machine_root.h"
#include "render/engine/render_engine.h"
#include "render/list/rpl_store.h"
#include "render/rpl_playback.h"
#include "render/test/rb_test_support.h"

using namespace qx::render;

namespace {

constexpr WORD kBands = 4;
constexpr WORD kBandHeight = 16;
constexpr SHORT kWidth = 96;

void Feed(RenderPrimitiveList& list, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const size_t n = std::min<size_t>(1 + data[0] * 4u, size - 1);
        RLWriteBlock(&list, data + 1, static_cast<WORD>(n), 0x40000);
        data += 1 + n;
        size -= std::min(size, 1 + n);
    }
}

void PlayBands(RenderPrimitiveList& list, DeviceContext* dc, PAGESTUFFtag& page, uint32_t mode)
{
    if (REOpenPage(&list, nullptr, mode, nullptr, dc, &page, 0) != 0)
        return;
    const int bits = IsOneBitMode(mode) ? 1 : 8;
    BITMAP_DESC band{};
    band.bmWidth = kWidth;
    band.bmHeight = kBandHeight;
    band.bmWidthBytes = static_cast<WORD>((kWidth * bits + 31) / 32 * 4);
    band.bmPlanes = static_cast<BYTE>(PlanesOf(mode));
    band.bmBitsPixel = static_cast<BYTE>(bits);
    std::vector<BYTE> rows(size_t{band.bmWidthBytes} * band.bmPlanes * kBandHeight, 0xFF);
    band.bmBits = rows.data();
    for (WORD b = 1; b <= kBands; ++b)
        RLRenderRPL(&list, b, &band, 0, 0xFFFF);
    REClosePage(RLEngineHolder(&list));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::fuzz::UseOwnMachineRoot("qx-list-play-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static constexpr uint32_t kModes[] = {kModeMono0, kModeMono1, kModePlanar, kModeIndex8, kModeRgb24};
    if (size < 1 || size > 100000)
        return 0;
    test::RenderJob job;
    PAGESTUFFtag page = test::Page(kBands, kBandHeight, kBandHeight, kWidth, kRPLFlagKeepObjects);
    RenderPrimitiveList list{};
    if (RLOpenPage(&list, &page, 0, nullptr, &job.dc) != 0)
        std::abort();
    Feed(list, data + 1, size - 1);
    PlayBands(list, &job.dc, page, kModes[data[0] % std::size(kModes)]);
    RLClosePage(&list, &job.dc);
    if (job.dc.pMemB->GetAmountAllocated() != 0)
        std::abort();
    return 0;
}
