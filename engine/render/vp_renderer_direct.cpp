// The direct path: bands already in the printer's form go to the encapsulator without
// halftoning, row block by row block, or on a KVA device as whole bands.
#include <algorithm>
#include <array>
#include <cstring>

#include "common/csmemfunc.h"
#include "engine/encap/pcldencp.h"
#include "engine/render/vp_renderer.h"
#include "inc/device_context.h"

namespace {

constexpr LONG kUnitsPerInch = 2400;

} // namespace

// Format 1 rows go out with their trimmed length as the used count, format 2 rows whole. The
// black band holds 0 for ink and is inverted for format 1; the masks hold 1 for ink already.
int32_t VPRenderer::SendDirectBlackRows(DeviceContext* dc, bool trimmed)
{
    BITMAP_OBJ* source = pBlackSource;
    if (source == nullptr)
        return 0;
    const BITMAP_DESC& desc = *source->pDesc;
    const bool invert = trimmed && source == pBlackBand;
    const WORD length = trimmed ? static_cast<WORD>(desc.bmWidth / 8) : desc.bmWidthBytes;
    const WORD height = source == pHalfMask.get() ? wHalfMaskRows : desc.bmHeight;
    blackRows.assign(desc.bmWidthBytes, 0);
    for (WORD r = 0; r < height; ++r) {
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
        status = pEncap->SendPlaneRow(dc, out, length, trimmed ? static_cast<int>(used) : 1, 0);
        if (status < 0)
            return status;
    }
    return 0;
}

// The first plane of a colour band row; null past the band.
const BYTE* VPRenderer::ColourRow(WORD row) const
{
    return pColourBand->SelectRow(row) == 0 ? pColourBand->GetRow(0) : nullptr;
}

// Colour rows of format 2 are in the printer's polarity already: each goes out as it is,
// with its trimmed length as the used count.
int32_t VPRenderer::SendDirectColourRows(DeviceContext* dc)
{
    if (pColourBand == nullptr)
        return 0;
    const BITMAP_DESC& desc = *pColourBand->pDesc;
    blackRows.resize(std::max<size_t>(blackRows.size(), desc.bmWidthBytes));
    for (WORD r = 0; r < desc.bmHeight; ++r) {
        const BYTE* row = ColourRow(r);
        if (row == nullptr)
            break;
        const DWORD used = CSIsAllFFs(row, desc.bmWidthBytes);
        SHORT last = used != 0 ? 0 : -1;
        int32_t status = pEncap->StartRowBlock(dc, 1, 1, &last, dwRowFlags);
        if (status >= 0 && last != -1) {
            std::memcpy(blackRows.data(), row, desc.bmWidthBytes);
            status = pEncap->SendPlaneRow(dc, blackRows.data(), desc.bmWidthBytes, static_cast<int>(used), 0);
        }
        if (status < 0)
            return status;
    }
    return 0;
}

// Per colour row a block of three: two rows of the black source and the colour row.
int32_t VPRenderer::SendThreeRowBand(DeviceContext* dc)
{
    if (pColourBand == nullptr)
        return 0;
    const BITMAP_DESC& colour = *pColourBand->pDesc;
    const WORD blackBytes = pBlackSource != nullptr ? pBlackSource->pDesc->bmWidthBytes : 0;
    const std::array<WORD, 3> lengths = {blackBytes, blackBytes, colour.bmWidthBytes};
    // Copies of the three rows: the encapsulator may work on a row in place.
    blackRows.assign(size_t{2} * blackBytes + colour.bmWidthBytes, 0);
    const std::array<BYTE*, 3> out = {blackRows.data(), blackRows.data() + blackBytes,
                                      blackRows.data() + 2 * size_t{blackBytes}};
    for (WORD r = 0; r < colour.bmHeight; ++r) {
        const std::array<const BYTE*, 3> rows = {SourceRow(pBlackSource, 2 * r), SourceRow(pBlackSource, 2 * r + 1),
                                                 ColourRow(r)};
        std::array<DWORD, 3> used{};
        for (size_t i = 0; i < rows.size(); ++i) {
            // A black source shorter than two rows per colour row sends blank rows for the rest.
            if (rows[i] == nullptr) {
                std::fill_n(out[i], lengths[i], static_cast<BYTE>(i < 2 ? 0 : 0xFF));
                continue;
            }
            std::memcpy(out[i], rows[i], lengths[i]);
            used[i] = i < 2 ? CSIsAllZeros(rows[i], lengths[i]) : CSIsAllFFs(rows[i], lengths[i]);
        }
        SHORT last = std::any_of(used.begin(), used.end(), [](DWORD u) { return u != 0; }) ? 2 : -1;
        int32_t status = pEncap->StartRowBlock(dc, 3, 2, &last, dwRowFlags);
        for (WORD i = 0; status >= 0 && last != -1 && i < out.size(); ++i)
            status = pEncap->SendPlaneRow(dc, out[i], lengths[i], static_cast<int>(used[i]), i);
        if (status < 0)
            return status;
    }
    return 0;
}

// Blank rows held back since the last band that printed, as one move.
int32_t VPRenderer::SendPendingMove(DeviceContext* dc, WORD yResolution)
{
    if (lPendingBlankRows == 0 || yResolution == 0)
        return 0;
    const LONG distance = lPendingBlankRows * kUnitsPerInch / yResolution;
    lPendingBlankRows = 0;
    return pEncap->MoveVertical(dc, distance);
}

int32_t VPRenderer::SendKVABlackBand(DeviceContext* dc)
{
    const WORD y = printMode.planes[0].wYResolution;
    int32_t status = pEncap->ConfigureRasterData(dc, 1, 0, y, y, 0, 0);
    if (status >= 0)
        status = SendPendingMove(dc, y);
    return status < 0 ? status : pEncap->SendBlackBand(dc, pBlackSource);
}

// A band with nothing seen only adds to the blank rows; one with black in it is configured
// but left to the black band's own send.
int32_t VPRenderer::SendKVAColourBand(DeviceContext* dc)
{
    if (bBlackSeen == 0 && bColourSeen == 0) {
        lPendingBlankRows += pColourBand != nullptr ? pColourBand->pDesc->bmHeight : 0;
        return 0;
    }
    const int first = FirstColourPlane();
    const WORD y = first < 0 ? 0 : printMode.planes[first].wYResolution;
    int32_t status = pEncap->ConfigureRasterData(dc, static_cast<int>(bBlackSeen), static_cast<int>(bColourSeen), y, y,
                                                 y, y);
    if (status >= 0)
        status = SendPendingMove(dc, y);
    if (status >= 0 && bColourSeen != 0 && bBlackSeen == 0)
        status = pEncap->SendColourBand(dc, pColourBand);
    return status;
}

// The K rows of a planar block: the black mask's rows with the black source's rows (in ink
// polarity) ORed in when `withSource`. Under the black-merge delay the source is one row
// group late, its first group of a band coming from the rows carried over.
void VPRenderer::FillPlanarBlack(BYTE* rows, WORD kRows, WORD length, int position, bool withSource)
{
    std::fill_n(rows, size_t{kRows} * length, BYTE{0});
    for (WORD k = 0; k < kRows; ++k) {
        BYTE* out = rows + size_t{k} * length;
        if (const BYTE* mask = SourceRow(pBlackMask.get(), position + k))
            std::memcpy(out, mask, std::min<WORD>(length, pBlackMask->pDesc->bmWidthBytes));
    }
    if (!withSource)
        return;
    const int sourcePosition = position - (bMergeDelay != 0 ? kRows : 0);
    BITMAP_OBJ* source = BlackBandSource();
    const bool band = source != nullptr;
    if (!band)
        source = pSecondMask.get();
    const CarriedRows& carry = band ? bandCarry : secondMaskCarry;
    const WORD sourceBytes = sourcePosition < 0 ? carry.rowBytes : source != nullptr ? source->pDesc->bmWidthBytes : 0;
    const WORD bytes = std::min(length, sourceBytes);
    blackRows.resize(std::max<size_t>(blackRows.size(), bytes));
    for (WORD k = 0; k < kRows; ++k) {
        const BYTE* row = RowOrCarried(source, carry, sourcePosition + k);
        if (row == nullptr)
            continue;
        if (band) {
            CSFlipMemory(blackRows.data(), row, bytes);
            row = blackRows.data();
        }
        CSOrMemory(rows + size_t{k} * length, row, bytes);
    }
}

// One block per colour row: K (one or two rows) then C, M and Y, all in ink polarity (the
// colour planes come in band polarity and are inverted; testing the inverted rows for zeros
// is testing the band's rows for 0xFF). Without any black only C, M and Y go.
int32_t VPRenderer::SendPlanarBand(DeviceContext* dc)
{
    if (pColourBand == nullptr)
        return 0;
    const BITMAP_DESC& colour = *pColourBand->pDesc;
    const bool withBlack = pBlackSource != nullptr || BlackFormat() != 0;
    const WORD kRows = !withBlack ? 0 : wColourYRes != 0 && wBlackYRes / wColourYRes >= 2 ? 2 : 1;
    const WORD kLength = pBlackSource != nullptr ? pBlackSource->pDesc->bmWidthBytes : colour.bmWidthBytes;
    const WORD rowCount = static_cast<WORD>(kRows + 3);
    std::array<ILOutputRowDesc, 5> block{};
    std::vector<BYTE> bytes(size_t{kRows} * kLength + 3u * colour.bmWidthBytes);
    for (WORD k = 0; k < rowCount; ++k) {
        const size_t offset = k < kRows ? size_t{k} * kLength
                                        : size_t{kRows} * kLength + static_cast<size_t>(k - kRows) * colour.bmWidthBytes;
        block[k] = {bytes.data() + offset, k < kRows ? kLength : colour.bmWidthBytes, 0, 0, 0};
    }
    for (WORD r = 0; r < colour.bmHeight; ++r) {
        if (pColourBand->SelectRow(r) != 0)
            break;
        for (BYTE p = 0; p < 3; ++p)
            CSFlipMemory(block[kRows + p].row, pColourBand->GetRow(p), colour.bmWidthBytes);
        const int position = r * kRows;
        const bool mergeNow = bFilterActive == 0 || bMergeBeforeFilter != 0;
        if (kRows > 0)
            FillPlanarBlack(block[0].row, kRows, kLength, position, mergeNow);
        int32_t status = 0;
        if (bFilterActive != 0) {
            for (ILOutputRowDesc& row : block)
                row.byteCount = row.length;
            KVRaster filtered{planeDescs.data(), block.data(), rowCount, static_cast<uint16_t>(kRows > 0 ? 4 : 3),
                              wColourXRes, wColourYRes};
            int32_t produced = 0;
            if (pFilter->Process(&filtered, &produced) < 0 || produced == 0)
                continue;
            if (bMergeDelay != 0 && kRows > 0)
                FillPlanarBlack(block[0].row, kRows, kLength, position, true);
        }
        if ((status = SendPlanarBlock(dc, block.data(), rowCount, kRows)) < 0)
            return status;
    }
    return 0;
}

int32_t VPRenderer::SendPlanarBlock(DeviceContext* dc, ILOutputRowDesc* block, WORD rowCount, WORD kRows)
{
    std::array<DWORD, 5> used{};
    bool any = false;
    for (WORD k = 0; k < rowCount; ++k) {
        used[k] = CSIsAllZeros(block[k].row, block[k].length);
        any = any || used[k] != 0;
    }
    SHORT last = any ? static_cast<SHORT>(rowCount - 1) : SHORT{-1};
    int32_t status = pEncap->StartRowBlock(dc, rowCount, kRows, &last, dwRowFlags);
    for (SHORT k = 0; status >= 0 && k <= last; ++k)
        status = pEncap->SendPlaneRow(dc, block[k].row, block[k].length, static_cast<int>(used[k]),
                                      static_cast<WORD>(k));
    return status;
}

int32_t VPRenderer::SendDirectBand(DeviceContext* dc)
{
    const WORD black = BlackFormat();
    const WORD colour = ColourFormat();
    if (black != 0 && colour == 0) {
        if (black == 2)
            return SendDirectBlackRows(dc, false);
        if (black == 1)
            return bKVADevice ? SendKVABlackBand(dc) : SendDirectBlackRows(dc, true);
        return kRenderBadFormat;
    }
    if (black == 0 && colour != 0) {
        switch (colour) {
        case 4:
            if (!bKVADevice)
                return 0;
            bBlackSeen = 0;
            bColourSeen = 1;
            return SendKVAColourBand(dc);
        case 2: return SendDirectColourRows(dc);
        case 1: return SendPlanarBand(dc);
        default: return kRenderBadFormat;
        }
    }
    if (black != 0) {
        switch (colour) {
        case 2: return SendThreeRowBand(dc);
        case 1: return SendPlanarBand(dc);
        case 4: return SendKVAColourBand(dc);
        default: return kRenderBadFormat;
        }
    }
    return kRenderBadFormat;
}
