#include <algorithm>
#include <array>
#include <cstring>

#include "common/csmemfunc.h"
#include "engine/encap/pcldencp.h"
#include "engine/render/vp_renderer.h"
#include "inc/device_context.h"

namespace {

// Every bit of a byte doubled, most significant bit first.
constexpr std::array<WORD, 256> MakeDoublingTable()
{
    std::array<WORD, 256> table{};
    for (unsigned value = 0; value < 256; ++value) {
        WORD doubled = 0;
        for (unsigned bit = 0; bit < 8; ++bit)
            if ((value & (1u << bit)) != 0)
                doubled = static_cast<WORD>(doubled | (3u << (bit * 2)));
        table[value] = doubled;
    }
    return table;
}
constexpr std::array<WORD, 256> kDoubled = MakeDoublingTable();

void OrWidened(BYTE* dest, const BYTE* source, size_t sourceBytes, size_t destBytes)
{
    for (size_t i = 0; i < sourceBytes && 2 * i + 1 < destBytes; ++i) {
        dest[2 * i] |= static_cast<BYTE>(kDoubled[source[i]] >> 8);
        dest[2 * i + 1] |= static_cast<BYTE>(kDoubled[source[i]]);
    }
}

} // namespace

int32_t VPRenderer::PrepareOutputRaster(KVRaster** out)
{
    std::fill(rowBuffer.begin(), rowBuffer.end(), BYTE{0});
    size_t position = 0;
    for (WORD i = 0; i < wBitRows; ++i) {
        rowDescs[i].row = rowBuffer.data() + position;
        rowDescs[i].firstByte = 0;
        rowDescs[i].byteCount = 0;
        position += (rowDescs[i].length + 1u) & ~1u;
    }
    raster.rows = rowDescs.data();
    *out = &raster;
    return 0;
}

const BYTE* VPRenderer::SourceRow(BITMAP_OBJ* source, int row) const
{
    if (source == nullptr || row < 0 || row >= source->pDesc->bmHeight)
        return nullptr;
    return source->pDesc->bmBits + static_cast<size_t>(row) * source->pDesc->bmWidthBytes;
}

void VPRenderer::MergeBlackRows(const BYTE* first, const BYTE* second, WORD sourceBytes, WORD sourceXRes,
                                WORD sourceYRes)
{
    if (sBlackIndex < 0 || first == nullptr)
        return;
    const PlaneLayout& plane = planeLayout[sBlackIndex];
    const ILPlaneDesc& desc = planeDescs[sBlackIndex];
    const bool wide = desc.xResolution == 2 * sourceXRes;
    const bool pairInOne = sourceYRes == 2 * desc.yResolution;
    if (!wide && desc.xResolution != sourceXRes)
        return;
    if (!pairInOne && desc.yResolution != sourceYRes && desc.yResolution != 2 * sourceYRes)
        return;
    for (WORD k = 0; k < plane.bitRows; ++k) {
        ILOutputRowDesc& row = rowDescs[plane.firstBitRow + k];
        const bool secondGroup = !pairInOne && k >= plane.bitsPerDot;
        const BYTE* a = secondGroup ? second : first;
        const BYTE* b = pairInOne ? second : nullptr;
        if (a == nullptr)
            continue;
        const size_t bytes = std::min<size_t>(sourceBytes, wide ? row.length / 2 : row.length);
        for (const BYTE* source : {a, b}) {
            if (source == nullptr)
                continue;
            if (wide)
                OrWidened(row.row, source, bytes, row.length);
            else
                CSOrMemory(row.row, source, static_cast<DWORD>(bytes));
        }
        row.firstByte = 0;
        row.byteCount = row.length;
    }
}

void VPRenderer::AdvanceBlackSource()
{
    const int first = FirstColourPlane();
    const bool doubleX = first >= 0 && printMode.planes[first].wXResolution == 2 * printMode.wColourXRes;
    if (sBlackIndex >= 0 && (!doubleX || dwPacing != 0))
        iBlackPosition += wBlackRowsPerOutputRow;
    dwPacing = ~dwPacing;
}

int32_t VPRenderer::SendOutputRow()
{
    imageProfile.CapturePostHalftone(raster);
    if (pColourBand != nullptr && sBlackIndex >= 0) {
        const WORD rows = std::min<WORD>(wBlackRowsPerOutputRow, 2);
        if (pBlackBand != nullptr) {
            const WORD bytes = pBlackBand->pDesc->bmWidthBytes;
            const BYTE* band[2] = {SourceRow(pBlackBand, iBlackPosition), SourceRow(pBlackBand, iBlackPosition + 1)};
            const bool ink = (band[0] != nullptr && CSIsAllFFs(band[0], bytes) != 0) ||
                             (rows > 1 && band[1] != nullptr && CSIsAllFFs(band[1], bytes) != 0);
            if (ink) {
                const BYTE* inverted[2] = {nullptr, nullptr};
                for (WORD r = 0; r < rows; ++r)
                    if (band[r] != nullptr) {
                        CSFlipMemory(blackRows.data() + r * bytes, band[r], bytes);
                        inverted[r] = blackRows.data() + r * bytes;
                    }
                MergeBlackRows(inverted[0], inverted[1], bytes, wBlackXRes, wBlackYRes);
            }
        }
        if (pBlackMask != nullptr) {
            const WORD bytes = pBlackMask->pDesc->bmWidthBytes;
            const BYTE* mask[2] = {SourceRow(pBlackMask.get(), iBlackPosition),
                                   rows > 1 ? SourceRow(pBlackMask.get(), iBlackPosition + 1) : nullptr};
            const bool ink = (mask[0] != nullptr && CSIsAllZeros(mask[0], bytes) != 0) ||
                             (mask[1] != nullptr && CSIsAllZeros(mask[1], bytes) != 0);
            if (ink)
                MergeBlackRows(mask[0], mask[1], bytes, wBlackXRes, wBlackYRes);
        }
    }
    imageProfile.CapturePreEncapsulate(raster);
    const int32_t status = SendRowBlock();
    AdvanceBlackSource();
    return status;
}

int32_t VPRenderer::SendRowBlock()
{
    std::array<ILOutputRowDesc, 18> order = rowDescs;
    if (wBitRows == 6) {
        std::swap(order[2], order[3]);
        std::swap(order[4], order[5]);
        std::swap(order[3], order[4]);
    }
    const bool empty = std::all_of(order.begin(), order.begin() + wBitRows,
                                   [](const ILOutputRowDesc& row) { return row.byteCount == 0; });
    SHORT last = empty ? SHORT{-1} : static_cast<SHORT>(wBitRows - 1);
    const WORD firstColour = sColourIndex >= 0 ? planeLayout[sColourIndex].firstBitRow : wBitRows;
    int32_t status = pEncap->StartRowBlock(pDC, wBitRows, firstColour, &last, dwRowFlags);
    if (status < 0 || last < 0)
        return status < 0 ? status : 0;
    if (bGrayCode != 0)
        for (WORD p = 0; p < wPlaneCount; ++p)
            for (WORD k = 0; planeLayout[p].bitsPerDot > 1 && k + 1 < planeLayout[p].bitRows; k += 2) {
                ILOutputRowDesc& a = rowDescs[planeLayout[p].firstBitRow + k];
                const ILOutputRowDesc& b = rowDescs[planeLayout[p].firstBitRow + k + 1];
                for (WORD i = 0; i < a.length; ++i)
                    a.row[i] ^= b.row[i];
            }
    for (SHORT i = 0; i <= last && i < static_cast<SHORT>(wBitRows); ++i) {
        status = pEncap->SendPlaneRow(pDC, order[i].row, order[i].length, order[i].byteCount, static_cast<WORD>(i));
        if (status < 0)
            return status;
    }
    return 0;
}

int32_t VPRenderer::SendDirectBlackRows(DeviceContext* dc, bool invert)
{
    BITMAP_OBJ* source = pBlackSource;
    if (source == nullptr)
        return 0;
    const BITMAP_DESC& desc = *source->pDesc;
    const WORD length = invert ? static_cast<WORD>(desc.bmWidth / 8) : desc.bmWidthBytes;
    blackRows.assign(desc.bmWidthBytes, 0);
    for (WORD r = 0; r < desc.bmHeight; ++r) {
        const BYTE* row = SourceRow(source, r);
        const DWORD used = invert ? CSIsAllFFs(row, length) : CSIsAllZeros(row, length);
        SHORT last = used != 0 ? 0 : -1;
        int32_t status = pEncap->StartRowBlock(dc, 1, 1, &last, dwRowFlags);
        if (status < 0)
            return status;
        if (last == -1)
            continue;
        BYTE* out = blackRows.data();
        if (invert)
            CSFlipMemory(out, row, length);
        else
            std::memcpy(out, row, length);
        status = pEncap->SendPlaneRow(dc, out, length, invert ? static_cast<int>(used) : 1, 0);
        if (status < 0)
            return status;
    }
    return 0;
}

int32_t VPRenderer::SendDirectBand(DeviceContext* dc)
{
    const WORD black = BlackFormat();
    const WORD colour = ColourFormat();
    if (black != 0 && colour == 0 && !bKVADevice && (black == 1 || black == 2))
        return SendDirectBlackRows(dc, black == 1);
    return kRenderBadFormat;
}
