/*
 * Takes the bitmaps of one band from arrival to output: it settles the resolutions, moves black
 * dots out of the colour band into masks, and sends the band either directly or through the
 * halftoner. ReceiveBitmaps drives this and leaves the band pointers, page and resolutions in
 * members, which the later steps and the halftoning callbacks read. Separation edits the colour
 * band in place, so it has to run before RenderBand picks a path. On the halftoning path the plane
 * descriptions must be filled before the output layout, which is computed from them.
 */
#include <algorithm>
#include <array>

#include "engine/dc_devmode.h"
#include "engine/engine_log.h"
#include "engine/render/black_separation.h"
#include "engine/render/vp_renderer.h"
#include "inc/device_context.h"
#include "inc/page_data.h"
#include "inc/virtual_printer.h"
#include "inc/vp_cap.h"

namespace {

constexpr WORD kJobFlagRowBlock4 = 0x4;
constexpr WORD kJobFlagMethod8 = 0x20;
constexpr WORD kJobFlagBestAlt = 0x80;
constexpr WORD kJobFlagBestAlt2 = 0x400;

WORD LevelsOf(WORD format)
{
    switch (format) {
    case 16: return 3;
    case 32: return 4;
    case 128: return 8;
    default: return 2;
    }
}

// Bits needed to store one dot with the levels LevelsOf gives for the same format: 3 and 4 levels
// both take 2 bits, 8 levels take 3. The two switches must be changed together.
WORD BitsPerDotOf(WORD format)
{
    switch (format) {
    case 16:
    case 32: return 2;
    case 128: return 3;
    default: return 1;
    }
}

// Both tables have sixteen entries because they are indexed with a value masked to four bits, so
// no setting can read past the end.
constexpr DWORD kAdjustCodes[16] = {14, 13, 12, 11, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0};
constexpr DWORD kCurveCodes[16] = {12, 11, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

BYTE PageFlags(const PUBLICPAGEDATA& pd)
{
    return static_cast<BYTE>(pd.abPrivate.wMediaId >> 8);
}

// Grey (bits 0 and 1) and tinted grey (bit 3) come from the job's colour mode. The media id's
// high byte, which the page flags share, carries media bits there: read as the colour
// treatment it turned plain paper (0x0C00) sepia and media 0x1104 and 0x1111 grey.
BYTE ColourTreatment(const PUBLICPAGEDATA& pd)
{
    return static_cast<BYTE>(pd.abPrivate.wColorMode);
}

// The leftmost dot is the highest bit of a byte: bit 10 is byte 1, mask 0x20. Only the upper
// bounds are checked, so row and bit must not be negative.
void SetMaskBit(BITMAP_OBJ& mask, int row, int bit)
{
    const BITMAP_DESC& desc = *mask.pDesc;
    // Scaled dots can fall outside the mask when its size is not an exact multiple of the band's;
    // they are dropped rather than written into the next row or past the buffer.
    if (row >= desc.bmHeight || bit >= desc.bmWidth)
        return;
    desc.bmBits[static_cast<size_t>(row) * desc.bmWidthBytes + bit / 8] |= static_cast<BYTE>(0x80 >> (bit % 8));
}

} // namespace

// Returns the status of RenderBand. Without a job it leaves early and writes neither output
// position; otherwise both positions get the same value, even when rendering failed.
int32_t VPRenderer::ReceiveBitmaps(DeviceContext* dc, PUBLICPAGEDATA* pd, SHORT, SHORT colourY, BITMAP_OBJ* colour,
                                   WORD colourXDpi, WORD colourYDpi, void*, SHORT, SHORT blackY, BITMAP_OBJ* black,
                                   WORD blackXDpi, WORD blackYDpi, SHORT* nextY, SHORT* nextY2)
{
    if (pEncap == nullptr)
        return kVPNoJob;
    pColourBand = colour;
    pBlackBand = black;
    pPage = pd;
    imageProfile.CaptureFrontEnd(colour, black);
    const auto jobFlags = qx::engine::DevmodeField<WORD>(*dc, qx::engine::kDmJobFlags);
    dwRowFlags = (jobFlags & kJobFlagRowBlock4) != 0 ? 6 : 2;
    wColourXRes = printMode.wColourXRes;
    wColourYRes = printMode.wColourYRes;
    // The two resolutions are replaced as a pair: if the print mode leaves either one at 0, both
    // come from the caller, so a mode value is never mixed with a caller value.
    if (wColourXRes == 0 || wColourYRes == 0) {
        wColourXRes = colourXDpi;
        wColourYRes = colourYDpi;
    }
    wBlackXRes = printMode.wBlackXRes;
    wBlackYRes = printMode.wBlackYRes;
    if (wBlackXRes == 0 || wBlackYRes == 0) {
        wBlackXRes = blackXDpi;
        wBlackYRes = blackYDpi;
    }
    bGreyBand = (ColourTreatment(*pd) & 0x3) != 0 && colour != nullptr;
    SetBandFlags();
    // What the separation finds belongs to this band alone.
    bBlackSeen = bColourSeen = 0;
    // Needs the resolutions set above, because they give the scale from colour dots to mask dots.
    if (colour != nullptr)
        SeparateBands(*pd);
    iBlackPosition = 0;
    SHORT next = 0;
    const int32_t status = RenderBand(dc, colourY, blackY, &next);
    // Runs whatever the status is, while the band pointers still refer to this band.
    KeepCarryRows();
    if (nextY != nullptr)
        *nextY = next;
    if (nextY2 != nullptr)
        *nextY2 = next;
    return status;
}

// Pure black leaves the colour band for the masks: the second mask takes (0, 0, 0) alone,
// the black mask what is left at or below its limit.
void VPRenderer::SeparateBands(const PUBLICPAGEDATA& pd)
{
    // This mask goes first because separated dots are taken out of the colour band; in the other
    // order the black mask would already have claimed the (0, 0, 0) dots.
    if (pSecondMask != nullptr) {
        pSecondMask->Fill(0);
        SeparateBlack(*pSecondMask, 0);
    }
    if (pBlackMask == nullptr)
        return;
    pBlackMask->Fill(0);
    const WORD colourFormat = ColourFormat();
    // Colour format 4 is always separated, format 2 never, and other formats only when the mode
    // has a black format. If the test fails the mask stays cleared, so no black from an earlier
    // band remains in it.
    if (colourFormat == 4 || (colourFormat != 2 && BlackFormat() != 0)) {
        const bool loose =
            bFilterActive != 0 || bKVADevice || ((PageFlags(pd) & 0x8) != 0 && pd.abPrivate.wQuality == 2);
        SeparateBlack(*pBlackMask, loose ? 1 : 0);
    }
}

// How many mask dots a colour dot covers across and down; the same for the whole band.
VPRenderer::BlackScale VPRenderer::BlackMaskScale() const
{
    // Black at 600 over colour at 300 gives 2, so one colour dot marks a 2 by 2 square. The
    // division drops fractions, and the floor of 1 makes a coarser black still mark one dot.
    return {wColourXRes != 0 ? std::max(1, wBlackXRes / wColourXRes) : 1,
            wColourYRes != 0 ? std::max(1, wBlackYRes / wColourYRes) : 1};
}

// With a scale of 2 by 2, row 3 and x 5 mark bits 10 and 11 in mask rows 6 and 7.
void VPRenderer::MarkBlack(BITMAP_OBJ& mask, BlackScale scale, int row, int x)
{
    for (int dy = 0; dy < scale.y; ++dy)
        for (int dx = 0; dx < scale.x; ++dx)
            SetMaskBit(mask, row * scale.y + dy, x * scale.x + dx);
}

// Three 1-bit planes with 0 for ink: a dot inked in all three is black; it leaves the planes
// (made white) for the mask.
void VPRenderer::SeparatePlanarBlack(BITMAP_OBJ& mask)
{
    const BITMAP_DESC& band = *pColourBand->pDesc;
    if (band.bmPlanes < 3 || band.bmBitsPixel != 1)
        return;
    // Rounded up so a partly used last byte is covered: a width of 10 gives 2 bytes, and the 6
    // bits beyond the width are examined as well.
    const int bytes = (band.bmWidth + 7) / 8;
    const BlackScale scale = BlackMaskScale();
    for (WORD r = 0; r < band.bmHeight && pColourBand->SelectRow(r) == 0; ++r) {
        BYTE* c = pColourBand->GetRow(0);
        BYTE* m = pColourBand->GetRow(1);
        BYTE* y = pColourBand->GetRow(2);
        for (int i = 0; i < bytes; ++i) {
            // A bit ends up set only where all three planes hold 0. For 0x0F, 0x3F and 0x1F the OR
            // is 0x3F and the result 0xC0, the two leftmost dots.
            const BYTE black = static_cast<BYTE>(~(c[i] | m[i] | y[i]));
            if (black == 0)
                continue;
            c[i] |= black;
            m[i] |= black;
            y[i] |= black;
            for (int bit = 0; bit < 8; ++bit)
                if ((black & (0x80 >> bit)) != 0)
                    MarkBlack(mask, scale, r, i * 8 + bit);
        }
    }
}

// Band data formats 64 (three 8-bit planes) and 2 (one 8-bit plane) hold a byte per pixel;
// format 1 holds bits. A band of any other layout is left as it is.
void VPRenderer::SeparateBlack(BITMAP_OBJ& mask, BYTE limit)
{
    // The planar path has no use for the limit, since a 1-bit dot is either inked or not, and it
    // leaves the seen flags untouched.
    if (printMode.wBandFormat == 1) {
        SeparatePlanarBlack(mask);
        return;
    }
    const BITMAP_DESC& band = *pColourBand->pDesc;
    const bool chunky = printMode.wBandFormat == 64;
    if ((!chunky && printMode.wBandFormat != 2) || band.bmBitsPixel != 8 || (chunky && band.bmPlanes < 3))
        return;
    const BlackScale scale = BlackMaskScale();
    const int width = band.bmWidth;
    const WORD height = band.bmHeight;
    SeparatedRow seen;
    for (WORD r = 0; r < height; ++r) {
        // A row must be selected before its planes are fetched. The first failure ends the
        // separation, but rows already done keep their changes.
        if (pColourBand->SelectRow(r) != 0)
            break;
        BYTE* red = pColourBand->GetRow(0);
        // With a single plane the same row stands in for all three components, so one routine
        // serves both formats.
        BYTE* green = chunky ? pColourBand->GetRow(1) : red;
        BYTE* blue = chunky ? pColourBand->GetRow(2) : red;
        const SeparatedRow row =
            SeparateBlackRow(red, green, blue, width, limit, [&](int x) { MarkBlack(mask, scale, r, x); });
        seen.black |= row.black;
        seen.colour |= row.colour;
    }
    // The flags are ORed because a band can be separated twice, once for each mask; ReceiveBitmaps
    // clears them beforehand. SendKVAColourBand uses them to decide whether the band is blank.
    if (bKVADevice && chunky) {
        bBlackSeen |= seen.black;
        bColourSeen |= seen.colour;
    }
}

// True when the first colour plane differs from the band in format or in either resolution.
// Without a colour band or a colour plane there is nothing to halftone, and the band goes the
// direct way.
bool VPRenderer::NeedsHalftoning() const
{
    const int first = FirstColourPlane();
    if (pColourBand == nullptr || first < 0)
        return false;
    const PRINTMODEPLANE& plane = printMode.planes[first];
    return plane.wFormat != printMode.wBandFormat || plane.wXResolution != printMode.wColourXRes ||
           plane.wYResolution != printMode.wColourYRes;
}

int32_t VPRenderer::RenderBand(DeviceContext* dc, SHORT colourY, SHORT blackY, SHORT* nextY)
{
    imageProfile.CapturePreHalftone(pColourBand, pBlackBand, pBlackMask.get());
    // A band whose first row cannot be selected is treated as absent from here on, so later code
    // needs only a null check.
    if (pColourBand != nullptr && pColourBand->SelectRow(0) != 0)
        pColourBand = nullptr;
    if (pBlackBand != nullptr && pBlackBand->SelectRow(0) != 0)
        pBlackBand = nullptr;
    if (bKVADevice && pColourBand != nullptr)
        AdjustKVAColourBand(*dc);
    if (HalfHeight()) {
        HalveBand();
        pBlackSource = pHalfMask.get();
    } else {
        // The caller's black band takes precedence over the separated mask. The result can be
        // null, and the code that uses the source has to allow for that.
        pBlackSource = pBlackBand != nullptr ? pBlackBand : pBlackMask.get();
    }
    const bool blackPrimary = printMode.wBlackPrimary != 0 && printMode.wBandFormat == 0;
    const BITMAP_OBJ* sent = blackPrimary || pColourBand == nullptr ? pBlackBand : pColourBand;
    // The next position follows the band that sets the page advance: y 100 with a height of 64
    // gives 164. With no such band the position stays at y. It is stored before sending, so a
    // failure does not leave it unset.
    const SHORT y = blackPrimary || pColourBand == nullptr ? blackY : colourY;
    *nextY = static_cast<SHORT>(y + (sent != nullptr ? sent->pDesc->bmHeight : 0));
    if (bKVADevice || !NeedsHalftoning())
        return SendDirectBand(dc);
    return HalftoneBand(dc);
}

// The three colour fields of the adjustment word (bits 12-15, 4-7, 8-11) as adjustment codes.
std::array<DWORD, 3> VPRenderer::ColourAdjustCodes(WORD adjust)
{
    // An adjustment word of 0x1230 has the fields 1, 3 and 2 in this order, giving the codes 13,
    // 11 and 12. Its lowest four bits are not used here; PrepareConfiguration takes them for the
    // gain code.
    return {kAdjustCodes[(adjust >> 12) & 0xF], kAdjustCodes[(adjust >> 4) & 0xF], kAdjustCodes[(adjust >> 8) & 0xF]};
}

// Requires a colour band, which NeedsHalftoning has established. An error is only remembered and
// everything is still filled in, because HalftoneBand lays out the output before it looks at the
// status.
int32_t VPRenderer::PrepareConfiguration()
{
    const DeviceContext& dc = *pDC;
    const auto jobFlags = qx::engine::DevmodeField<WORD>(dc, qx::engine::kDmJobFlags);
    const auto adjust = qx::engine::DevmodeField<WORD>(dc, qx::engine::kDmColorAdjust);
    configuration.planes = planeDescs.data();
    configuration.planeCount = printMode.wPlaneCount;
    int32_t status = 0;
    switch (printMode.wBandFormat) {
    case 64: configuration.inputFormat = kInputChunkyRow; break;
    case 2: configuration.inputFormat = kInputIndex8; break;
    case 1: configuration.inputFormat = 6; break;
    case 0: break;
    default: status = kRenderBadFormat;
    }
    const BITMAP_DESC& band = *pColourBand->pDesc;
    configuration.inputXResolution = wColourXRes;
    configuration.inputYResolution = wColourYRes;
    // Computed in 32 bits so an oversized row is noticed before it is narrowed: 2550 one-bit
    // pixels make 319 bytes. The negative status keeps a truncated width from reaching the
    // halftoner.
    const uint32_t rowWidth = (uint32_t{band.bmBitsPixel} * band.bmWidth + 7) / 8;
    if (rowWidth > 0xFFFF)
        status = kRenderUnusableSize;
    configuration.rowWidth = static_cast<uint16_t>(rowWidth);
    configuration.ditherOverride = 0;
    configuration.media = pCaps->GetMediaCooldotID(pPage->abPrivate.wMediaId);
    configuration.printMode = wHalftonePrintMode;
    const WORD quality = pPage->abPrivate.wQuality;
    configuration.quality = quality == 0 ? ((jobFlags & (kJobFlagBestAlt | kJobFlagBestAlt2)) != 0 ? 3 : 0)
                            : quality == 2 ? 2 : 1;
    configuration.toneCurveCode = kCurveCodes[pPage->abPrivate.wToneSetting & 0xF];
    const std::array<DWORD, 3> adjustCodes = ColourAdjustCodes(adjust);
    std::copy(adjustCodes.begin(), adjustCodes.end(), configuration.colorAdjustCodes);
    configuration.gainCode = kCurveCodes[adjust & 0xF];
    configuration.method8Flag = (jobFlags & kJobFlagMethod8) != 0;
    // Must follow the assignments above, since it overrides two of the codes taken from the
    // adjustment word.
    if (configuration.method8Flag) {
        configuration.colorAdjustCodes[1] = 4;
        configuration.gainCode = 12;
    }
    const BYTE flags = ColourTreatment(*pPage);
    if (bEncapFlag800 != 0 && (flags & 0x1) != 0 && (configuration.quality == 1 || configuration.quality == 2) &&
        (configuration.gainCode == 11 || configuration.gainCode == 0))
        configuration.gainCode = 12;
    // Tint wins over grey: colour mode bits 0x9 set tint and leave grey at 0.
    configuration.tint = (flags & 0x8) != 0;
    configuration.grey = (flags & 0x8) != 0 ? 0 : (flags & 0x1);
    configuration.reserved = 0;
    SetUpPlanes();
    return status;
}

void VPRenderer::SetUpPlanes()
{
    const WORD count = printMode.wPlaneCount;
    const int first = FirstColourPlane();
    const WORD colourLevels = first < 0 ? 2 : LevelsOf(printMode.planes[first].wFormat);
    const ILInk colourInks[3] = {kInkCyan, kInkMagenta, kInkYellow};
    sBlackIndex = sColourIndex = -1;
    wBlackBitRowsPerColourRow = 0;
    if (count == 1) {
        planeDescs[0] = {kInkBlack, LevelsOf(BlackFormat()), printMode.wBlackXRes, printMode.wBlackYRes,
                         kNoCalibration};
        sBlackIndex = 0;
        // Colour planes only: the black index stays -1, so the layout treats no plane as black.
        wBlackBitRowsPerColourRow = 1;
    } else if ((count == 3 && pColourBand != nullptr) || (count == 4 && BlackFormat() == 0)) {
        for (size_t i = 0; i < 3; ++i)
            planeDescs[i] = {colourInks[i], colourLevels, printMode.wColourXRes, printMode.wColourYRes,
                             kNoCalibration};
        sColourIndex = 0;
    } else {
        const PRINTMODEPLANE& p0 = printMode.planes[0];
        planeDescs[0] = {kInkBlack, LevelsOf(BlackFormat()), p0.wXResolution, p0.wYResolution, kNoCalibration};
        for (size_t i = 1; i < count && i < planeDescs.size(); ++i) {
            const PRINTMODEPLANE& p = printMode.planes[i];
            // Planes after the first four keep the ink and calibration already in their
            // descriptions; only levels and resolutions are renewed.
            const uint32_t ink = i < 4 ? colourInks[i - 1] : planeDescs[i].ink;
            planeDescs[i] = {ink, colourLevels, p.wXResolution, p.wYResolution, planeDescs[i].calibration};
        }
        sBlackIndex = 0;
        sColourIndex = 1;
        // Counts bit rows, not dots: black with 2 bits per dot and twice the colour's vertical
        // resolution gives 4 for each colour row.
        wBlackBitRowsPerColourRow = BitsPerDotOf(BlackFormat());
        if (p0.wYResolution > printMode.planes[1].wYResolution)
            wBlackBitRowsPerColourRow *= 2;
    }
}

// The bytes of dots the halftoner writes into a row of a plane: the colour band's pixels at
// the plane's x resolution, in whole bytes.
size_t VPRenderer::HalftonedRowBytes(WORD colourWidth, WORD planeXRes) const
{
    if (wColourXRes == 0)
        return 0;
    // Multiplies before dividing to keep precision: 1001 pixels at 300 on a plane at 600 become
    // 2002 dots, or 251 bytes.
    return (size_t{colourWidth} * planeXRes / wColourXRes + 7) / 8;
}

void VPRenderer::LayOutOutput()
{
    const WORD count = std::min<WORD>(printMode.wPlaneCount, 6);
    const int first = FirstColourPlane();
    const BITMAP_OBJ* source = pBlackSource != nullptr ? pBlackSource : pColourBand;
    const WORD colourWidth = pColourBand->pDesc->bmWidth;
    WORD smallestY = wColourYRes;
    WORD smallestX = 0xFFFF;
    wBlackRowsPerOutputRow = 0;
    for (WORD i = 0; i < count; ++i) {
        PlaneLayout& plane = planeLayout[i];
        const ILPlaneDesc& desc = planeDescs[i];
        if (static_cast<SHORT>(i) == sBlackIndex && count > 1) {
            plane.bitsPerDot = BitsPerDotOf(BlackFormat());
            plane.rowLength = static_cast<WORD>(source->pDesc->bmWidth * (desc.xResolution / printMode.wBlackXRes) / 8);
            // How many rows of black source belong to one output row: black at 600 over colour at
            // 300 gives 2.
            wBlackRowsPerOutputRow = first < 0 ? 1 : static_cast<WORD>(desc.yResolution / printMode.planes[first].wYResolution);
        } else if (count == 1) {
            plane.bitsPerDot = BitsPerDotOf(BlackFormat());
            plane.rowLength = static_cast<WORD>(source->pDesc->bmWidth / 8);
            wBlackRowsPerOutputRow = 1;
        } else {
            const int xFactor = desc.xResolution > printMode.wColourXRes ? 2 : 1;
            plane.bitsPerDot = desc.levels > 2 ? BitsPerDotOf(printMode.planes[first].wFormat) : 1;
            plane.rowLength = static_cast<WORD>(colourWidth * xFactor / 8);
        }
        smallestY = std::min(smallestY, desc.yResolution);
        smallestX = std::min(smallestX, desc.xResolution);
    }
    WORD bitRow = 0;
    size_t bufferSize = 0;
    for (WORD i = 0; i < count; ++i) {
        PlaneLayout& plane = planeLayout[i];
        // A finer plane gets two dot rows per output row. With black at 600, colour at 300 and 2
        // bits per black dot, black takes 4 bit rows and a 1-bit colour plane takes 1.
        plane.verticalFactor = planeDescs[i].yResolution > smallestY ? 2 : 1;
        plane.bitRows = static_cast<WORD>(plane.bitsPerDot * plane.verticalFactor);
        plane.firstBitRow = bitRow;
        // The halftoner writes whole bytes of dots: when the band's width ends part-way
        // through a byte, that last byte lies past the row's length. The row's room holds
        // it, so it never reaches the next row, and it is not sent.
        const size_t halftoned = HalftonedRowBytes(colourWidth, planeDescs[i].xResolution);
        // A width of 1010 at the plane's own resolution sends 126 bytes, while the halftoner
        // writes 127; rounding up to an even count reserves 128.
        plane.rowRoom = (std::max<size_t>(plane.rowLength, halftoned) + 1) & ~size_t{1};
        // Only lengths are set here and the row pointers stay null. The bound keeps the index
        // inside the 18 descriptions.
        for (WORD k = 0; k < plane.bitRows && bitRow < rowDescs.size(); ++k)
            rowDescs[bitRow++] = {nullptr, plane.rowLength, 0, 0, 0};
        bufferSize += plane.bitRows * plane.rowRoom;
    }
    wPlaneCount = count;
    wBitRows = bitRow;
    raster = {planeDescs.data(), rowDescs.data(), wBitRows, wPlaneCount, smallestX, smallestY};
    rowBufferSize = bufferSize;
    const size_t blackBytes = pBlackSource != nullptr ? pBlackSource->pDesc->bmWidthBytes : 0;
    // Zeroed room for four rows of the black source, or empty when there is none.
    blackRows.assign(blackBytes * 2 * 2, 0);
}

int32_t VPRenderer::HalftoneBand(DeviceContext*)
{
    if (pHalftone == nullptr)
        return kILRefused;
    // Comes before the configuration and layout are rewritten for this band; a failure ends the
    // band with both untouched.
    int32_t status = FlushOnNewGeometry();
    if (status < 0)
        return status;
    const int32_t configured = PrepareConfiguration();
    const WORD height = pColourBand->pDesc->bmHeight;
    // In half-height modes two band rows make one output row, so a band of 64 rows is halftoned as
    // 32.
    const WORD rows = HalfHeight() ? static_cast<WORD>(height / 2) : height;
    LayOutOutput();
    ConfigureBlackFilter();
    status = configured;
    if (status >= 0)
        status = pHalftone->SetConfiguration(&configuration);
    // Passing this object lets the halftoner call back for the bands, the palette and each output
    // row, so the members set up above must stay unchanged until it returns.
    if (status >= 0)
        status = pHalftone->HalfToneBand(rows, this);
    rowBuffer.clear();
    // The page renderer reads -1400 from a band as the printer's cancel: a band the
    // halftoning refuses is a print mode this page cannot be rendered in.
    if (status == kILRefused) {
        qx::engine::LogError(status, u"vp_rend", __LINE__);
        status = kRenderBadFormat;
    }
    return status;
}
