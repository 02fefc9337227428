// A KVA device halftones for itself: its colour bands get the user's colour adjustment, or
// are made grey, here.
#include "engine/dc_devmode.h"
#include "engine/imaging/color_adjuster.h"
#include "engine/render/vp_renderer.h"

void VPRenderer::AdjustKVAColourBand(const DeviceContext& dc)
{
    const BITMAP_DESC& band = *pColourBand->pDesc;
    if (band.bmBitsPixel != 8 || band.bmPlanes != 3)
        return;
    const std::array<DWORD, 3> codes =
        ColourAdjustCodes(qx::engine::DevmodeField<WORD>(dc, qx::engine::kDmColorAdjust));
    const bool adjust = codes[0] != 0 || codes[1] != 0 || codes[2] != 0;
    if (!adjust && bGreyBand == 0)
        return;
    ColorAdjuster adjuster;
    if (adjust)
        adjuster.Select(codes[0], codes[1], codes[2]);
    for (WORD r = 0; r < band.bmHeight && pColourBand->SelectRow(r) == 0; ++r) {
        BYTE* red = pColourBand->GetRow(0);
        BYTE* green = pColourBand->GetRow(1);
        BYTE* blue = pColourBand->GetRow(2);
        if (adjust) {
            // Black and white pixels stay as they are.
            for (int x = 0; x < band.bmWidth; ++x)
                adjuster.Apply(&red[x], &green[x], &blue[x]);
            continue;
        }
        for (int x = 0; x < band.bmWidth; ++x)
            red[x] = green[x] = blue[x] = static_cast<BYTE>((30 * red[x] + 59 * green[x] + 11 * blue[x]) / 100);
    }
}
