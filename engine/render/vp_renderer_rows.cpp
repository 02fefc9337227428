/*
 * Merges black from a band, a second mask and a black mask into halftoned output rows and sends
 * them to the encapsulator. PrepareOutputRaster hands out cleared rows that share one buffer; once
 * they are filled, SendOutputRow trims them, merges black, runs the filter if it is active and
 * lets SendRowBlock send the result. The stages pass their data on through rowDescs, where a
 * byteCount of 0 marks a row as blank. iBlackPosition ties the black sources to the output, and
 * AdvanceBlackSource is called on both ways out of SendOutputRow.
 */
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
        // Bit n lands in bits 2n and 2n+1, so 0xA0 becomes 0xCC00 and 0x81 becomes 0xC003.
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
    // Each source byte fills two destination bytes, and the loop ends when a pair no longer fits:
    // with destBytes 5, at most two source bytes are used and the fifth byte stays untouched.
    for (size_t i = 0; i < sourceBytes && 2 * i + 1 < destBytes; ++i) {
        dest[2 * i] |= static_cast<BYTE>(kDoubled[source[i]] >> 8);
        dest[2 * i + 1] |= static_cast<BYTE>(kDoubled[source[i]]);
    }
}

} // namespace

int32_t VPRenderer::PrepareOutputRaster(KVRaster** out)
{
    // Clears the previous dots and may move the buffer, so the row pointers must be set again on
    // every call. rowBufferSize has to cover the rowRoom of every bit row handed out.
    rowBuffer.assign(rowBufferSize, 0);
    size_t position = 0;
    for (WORD p = 0; p < wPlaneCount; ++p) {
        const PlaneLayout& plane = planeLayout[p];
        for (WORD i = plane.firstBitRow; i < plane.firstBitRow + plane.bitRows && i < wBitRows; ++i) {
            rowDescs[i].row = rowBuffer.data() + position;
            rowDescs[i].firstByte = 0;
            rowDescs[i].byteCount = 0;
            position += plane.rowRoom;
        }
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

// Ors one group of source rows, with 1 for ink, into the black plane's bit rows. If the plane has
// twice the source's horizontal resolution, each source bit is doubled; other unequal ratios leave
// the plane unchanged.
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
        // With 4 bit rows and 2 bits per dot, rows 0 and 1 take the first source row and rows 2
        // and 3 the second. When the source has twice the plane's vertical resolution, each bit
        // row takes both source rows instead.
        const bool secondGroup = !pairInOne && k >= plane.bitsPerDot;
        const BYTE* a = secondGroup ? second : first;
        const BYTE* b = pairInOne ? second : nullptr;
        if (a == nullptr)
            continue;
        // Doubling needs two row bytes per source byte: a row length of 100 limits a wide merge to
        // 50 source bytes.
        const size_t bytes = std::min<size_t>(sourceBytes, wide ? row.length / 2 : row.length);
        for (const BYTE* source : {a, b}) {
            if (source == nullptr)
                continue;
            if (wide)
                OrWidened(row.row, source, bytes, row.length);
            else
                CSOrMemory(row.row, source, static_cast<DWORD>(bytes));
        }
        // Merged ink may lie anywhere in the row, so the used range grows to the full length; with
        // byteCount left at 0, SendRowBlock would take the row for blank.
        row.firstByte = 0;
        row.byteCount = row.length;
    }
}

// Steps the black source by one row group per output row, or only on every second call when the
// first colour plane has twice the horizontal colour resolution. dwPacing flips between 0 and all
// ones to tell the two calls apart.
void VPRenderer::AdvanceBlackSource()
{
    const int first = FirstColourPlane();
    const bool doubleX = first >= 0 && printMode.planes[first].wXResolution == 2 * printMode.wColourXRes;
    if (sBlackIndex >= 0 && (!doubleX || dwPacing != 0))
        iBlackPosition += wBlackRowsPerOutputRow;
    dwPacing = ~dwPacing;
}

const BYTE* VPRenderer::RowOrCarried(BITMAP_OBJ* source, const CarriedRows& carry, int position) const
{
    if (position >= 0)
        return SourceRow(source, position);
    // Negative positions count back from the end of the carried rows: with count 2, position -1 is
    // carried row 1, -2 is row 0 and -3 gives null.
    const int carried = position + carry.count;
    return carried >= 0 ? carry.rows.data() + static_cast<size_t>(carried) * carry.rowBytes : nullptr;
}

// Under a half-height print mode the black band reaches the page through the half-height
// mask.
BITMAP_OBJ* VPRenderer::BlackBandSource() const
{
    return HalfHeight() && pHalfMask != nullptr ? nullptr : pBlackBand;
}

// Band rows hold 0 for ink and are inverted; second-mask rows hold 1 for ink already. Rows
// before the band's first come from the rows carried over from the previous band.
VPRenderer::BlackRows VPRenderer::TakeBlackRows(BITMAP_OBJ* source, const CarriedRows& carry, int position,
                                               bool band)
{
    BlackRows black;
    if (position < 0 ? carry.count == 0 : source == nullptr)
        return black;
    black.bytes = position < 0 ? carry.rowBytes : source->pDesc->bmWidthBytes;
    const WORD rows = BlackGroupRows();
    for (WORD r = 0; r < rows; ++r) {
        const BYTE* row = RowOrCarried(source, carry, position + r);
        if (row == nullptr)
            continue;
        // A nonzero result from either helper is taken as ink; once one row has ink, later rows
        // are not tested.
        black.ink = black.ink || (band ? CSIsAllFFs(row, black.bytes) : CSIsAllZeros(row, black.bytes)) != 0;
        black.rows[r] = row;
    }
    if (!black.ink || !band)
        return black;
    // Only band rows are inverted into the buffer: the band rows of an output row point into
    // it while the second-mask rows are taken, so those leave it alone.
    if (blackRows.size() < size_t{rows} * black.bytes)
        blackRows.resize(size_t{rows} * black.bytes);
    for (WORD r = 0; r < rows; ++r)
        if (black.rows[r] != nullptr) {
            BYTE* inverted = blackRows.data() + size_t{r} * black.bytes;
            CSFlipMemory(inverted, black.rows[r], black.bytes);
            black.rows[r] = inverted;
        }
    return black;
}

void VPRenderer::MergeBlack(const BlackRows& black)
{
    if (black.ink)
        MergeBlackRows(black.rows[0], black.rows[1], black.bytes, wBlackXRes, wBlackYRes);
}

void VPRenderer::MergeMaskRows()
{
    BITMAP_OBJ* mask = HalfHeight() ? pHalfMask.get() : pBlackMask.get();
    if (mask == nullptr)
        return;
    const WORD rows = BlackGroupRows();
    const WORD height = HalfHeight() ? wHalfMaskRows : mask->pDesc->bmHeight;
    const WORD bytes = mask->pDesc->bmWidthBytes;
    const BYTE* row[2] = {nullptr, nullptr};
    bool ink = false;
    for (WORD r = 0; r < rows; ++r)
        if (iBlackPosition + r < height && (row[r] = SourceRow(mask, iBlackPosition + r)) != nullptr)
            ink = ink || CSIsAllZeros(row[r], bytes) != 0;
    if (ink)
        MergeBlackRows(row[0], row[1], bytes, wBlackXRes, wBlackYRes);
}

// The halftoner counts a row's last, partial byte of dots, which lies past the row's length
// when the band's width ends part-way through a byte; those dots are not sent, so the used
// bytes end at the length, as the filter and the blank-row test expect.
void VPRenderer::KeepUsedBytesInRows()
{
    for (WORD i = 0; i < wBitRows; ++i) {
        ILOutputRowDesc& row = rowDescs[i];
        // Length 10 with firstByte 2 and byteCount 9 gives end 10 and byteCount 8.
        const WORD end = std::min<WORD>(row.length, static_cast<WORD>(row.firstByte + row.byteCount));
        row.firstByte = std::min(row.firstByte, end);
        row.byteCount = static_cast<WORD>(end - row.firstByte);
    }
}

// Mask rows go in before the filter, so that the filter sees that black. The black source
// goes in before it under merge-before-filter; else after it, one row group late, since the
// filter hands out the row before the one it takes in.
int32_t VPRenderer::SendOutputRow()
{
    imageProfile.CapturePostHalftone(raster);
    KeepUsedBytesInRows();
    BlackRows black;
    BlackRows pureBlack;
    if (pColourBand != nullptr && sBlackIndex >= 0) {
        // Under the delay a group of two rows at iBlackPosition 0 gets position -2 and so comes
        // from the carried rows.
        const int position = iBlackPosition - (bMergeDelay != 0 ? BlackGroupRows() : 0);
        black = TakeBlackRows(BlackBandSource(), bandCarry, position, true);
        pureBlack = TakeBlackRows(pSecondMask.get(), secondMaskCarry, position, false);
        MergeMaskRows();
    }
    if (bFilterActive != 0) {
        if (bMergeBeforeFilter != 0) {
            MergeBlack(black);
            MergeBlack(pureBlack);
        }
        int32_t produced = 0;
        const int32_t filtered = pFilter->Process(&raster, &produced);
        if (filtered < 0 || produced == 0) {
            // The filter took this row in but gave none out, or failed; the black source still has
            // to keep pace with the rows taken in.
            AdvanceBlackSource();
            return filtered;
        }
    }
    if (bMergeBeforeFilter == 0) {
        MergeBlack(black);
        MergeBlack(pureBlack);
    }
    imageProfile.CapturePreEncapsulate(raster);
    const int32_t status = SendRowBlock();
    AdvanceBlackSource();
    return status;
}

int32_t VPRenderer::SendRowBlock()
{
    // Copies only the descriptors: the row pointers still lead to the same bytes, so the XOR done
    // below through rowDescs shows in what is sent.
    std::array<ILOutputRowDesc, 18> order = rowDescs;
    // The three swaps turn the order 0 1 2 3 4 5 into 0 1 3 5 2 4.
    if (wBitRows == 6) {
        std::swap(order[2], order[3]);
        std::swap(order[4], order[5]);
        std::swap(order[3], order[4]);
    }
    const bool empty = std::all_of(order.begin(), order.begin() + wBitRows,
                                   [](const ILOutputRowDesc& row) { return row.byteCount == 0; });
    // Goes in as the index of the last row, or -1 when all rows are blank. StartRowBlock gets its
    // address and can change it; a negative value afterwards means no row is sent.
    SHORT last = empty ? SHORT{-1} : static_cast<SHORT>(wBitRows - 1);
    const WORD firstColour = sColourIndex >= 0 ? planeLayout[sColourIndex].firstBitRow : wBitRows;
    int32_t status = pEncap->StartRowBlock(pDC, wBitRows, firstColour, &last, dwRowFlags);
    if (status < 0 || last < 0)
        return status < 0 ? status : 0;
    if (bGrayCode != 0)
        for (WORD p = 0; p < wPlaneCount; ++p)
            for (WORD k = 0; planeLayout[p].bitsPerDot > 1 && k + 1 < planeLayout[p].bitRows; k += 2) {
                // The first row of a pair becomes the XOR of both and the second stays as it is:
                // bits 1 and 1 go out as 0 and 1, while 1 and 0 are unchanged.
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
