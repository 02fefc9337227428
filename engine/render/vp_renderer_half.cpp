// Half-height print modes: each pair of band rows becomes one output row. The colour band's
// row pairs are averaged in place; the black is gathered into the half-height mask.
#include <algorithm>

#include "engine/render/vp_renderer.h"

namespace {

// Half-height mask row j from source rows p = 2j and q = 2j+1, all in ink polarity (1 = ink):
// p OR q for the first row, else (NOT s AND p) OR q with s = row 2j-1, so that a dot inked
// in both s and p is not doubled into the row above.
void CombineRowPairs(BITMAP_OBJ& source, bool bandPolarity, BITMAP_OBJ& half, WORD halfRows)
{
    const BITMAP_DESC& from = *source.pDesc;
    const BITMAP_DESC& to = *half.pDesc;
    const WORD bytes = std::min(from.bmWidthBytes, to.bmWidthBytes);
    const BYTE flip = bandPolarity ? 0xFF : 0x00;
    const auto row = [&](int r) { return from.bmBits + static_cast<size_t>(r) * from.bmWidthBytes; };
    for (WORD j = 0; j < halfRows; ++j) {
        const BYTE* p = row(2 * j);
        const BYTE* q = row(2 * j + 1);
        BYTE* out = to.bmBits + static_cast<size_t>(j) * to.bmWidthBytes;
        for (WORD i = 0; i < bytes; ++i) {
            const BYTE above = j == 0 ? BYTE{0} : static_cast<BYTE>(row(2 * j - 1)[i] ^ flip);
            out[i] = static_cast<BYTE>((~above & (p[i] ^ flip)) | (q[i] ^ flip));
        }
    }
}

void AverageRowPairs(BITMAP_OBJ& band)
{
    const BITMAP_DESC& desc = *band.pDesc;
    const size_t bytes = (static_cast<size_t>(desc.bmBitsPixel) * desc.bmWidth + 7) / 8;
    for (WORD j = 0; 2 * j + 1 < desc.bmHeight; ++j)
        for (BYTE plane = 0; plane < desc.bmPlanes; ++plane) {
            band.SelectRow(static_cast<WORD>(2 * j));
            const BYTE* a = band.GetRow(plane);
            const BYTE* b = band.GetNextRow(plane);
            band.SelectRow(j);
            BYTE* out = band.GetRow(plane);
            if (a == nullptr || b == nullptr || out == nullptr)
                continue;
            for (size_t i = 0; i < bytes; ++i)
                out[i] = static_cast<BYTE>((a[i] + b[i]) >> 1);
        }
    band.SelectRow(0);
}

} // namespace

// The half-height mask holds ink as 1, like the black mask, whichever source it came from:
// it is merged as a mask.
void VPRenderer::HalveBand()
{
    wHalfMaskRows = 0;
    if (pBlackBand != nullptr && pHalfMask != nullptr) {
        wHalfMaskRows = std::min<WORD>(pHalfMask->pDesc->bmHeight, pBlackBand->pDesc->bmHeight / 2);
        CombineRowPairs(*pBlackBand, true, *pHalfMask, wHalfMaskRows);
        return;
    }
    if (pColourBand == nullptr)
        return;
    AverageRowPairs(*pColourBand);
    if (pBlackMask != nullptr && pHalfMask != nullptr) {
        wHalfMaskRows = std::min<WORD>(pHalfMask->pDesc->bmHeight, pBlackMask->pDesc->bmHeight / 2);
        CombineRowPairs(*pBlackMask, false, *pHalfMask, wHalfMaskRows);
    }
}
