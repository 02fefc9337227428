// Half-height print modes: each pair of band rows becomes one output row. The colour band's
// row pairs are averaged in place; the black is gathered into the half-height mask.
#include <algorithm>

#include "engine/render/vp_renderer.h"

namespace {

// ORs into half-height mask row j what source rows p = 2j and q = 2j+1 give, all in ink
// polarity (1 = ink): p OR q for the first row, else (NOT s AND p) OR q with s = row 2j-1,
// which the row above took already.
void CombineRowPairs(const BITMAP_OBJ& source, bool bandPolarity, BITMAP_OBJ& half, WORD halfRows)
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
            out[i] |= static_cast<BYTE>((~above & (p[i] ^ flip)) | (q[i] ^ flip));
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

WORD HalfRowsOf(const BITMAP_OBJ& source, const BITMAP_OBJ& half)
{
    return std::min<WORD>(half.pDesc->bmHeight, source.pDesc->bmHeight / 2);
}

} // namespace

// The half-height mask holds ink as 1, like the black mask, and takes the black of both the
// black band and the black mask: it is the page's only black source under this mode, so
// neither may be lost. The colour band is always halved, since its first half is what the
// halftoning reads.
void VPRenderer::HalveBand()
{
    wHalfMaskRows = 0;
    if (pColourBand != nullptr)
        AverageRowPairs(*pColourBand);
    if (pHalfMask == nullptr)
        return;
    pHalfMask->Fill(0);
    if (pBlackBand != nullptr) {
        wHalfMaskRows = HalfRowsOf(*pBlackBand, *pHalfMask);
        CombineRowPairs(*pBlackBand, true, *pHalfMask, wHalfMaskRows);
    }
    if (pColourBand != nullptr && pBlackMask != nullptr) {
        const WORD rows = HalfRowsOf(*pBlackMask, *pHalfMask);
        CombineRowPairs(*pBlackMask, false, *pHalfMask, rows);
        wHalfMaskRows = std::max(wHalfMaskRows, rows);
    }
}
