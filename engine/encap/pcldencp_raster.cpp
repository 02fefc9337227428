/*
 * Turns page rows into PCL raster commands. BeginRaster configures the printer, picks a
 * compression and sizes one seed and one output buffer per plane row. For each row the caller runs
 * StartRowBlock first, then SendPlaneRow for its plane rows; SendPlaneRow encodes through
 * EncodeRow and writes through SendRow. Blank rows are mostly counted, not sent, and become one
 * vertical move before the next printed row. The seed buffers must match the row the printer holds
 * for comparison, so a move clears them as well. bGroupOpen tells every writer whether an escape
 * sequence is still open and can be continued.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/encap/device_flags.h"
#include "engine/encap/pcl_commands.h"
#include "engine/encap/pcldencp.h"
#include "engine/encap/raster_row.h"
#include "engine/raster/raster_compress.h"
#include "inc/jvx_error.h"
#include "inc/page_data.h"

namespace {

using namespace qx::encap;

constexpr DWORD kCommandMoves = 0x01;
constexpr DWORD kCommandNegativeMoves = 0x08;
// Either this bit or kFlagKAreas makes SendPlaneRow drop colour rows inside a black-only area;
// only kFlagKAreas makes FollowKAreas restart the raster.
constexpr DWORD kFlagKAreaRowEnds = 0x20000;
// Equals its capability bit 0x20. The printer is told method 0, and rows go out whole as with
// kUnencoded, but MoveRows still clears the seeds.
constexpr DWORD kUnencodedAlt = 32;
constexpr DWORD kRowInvert = 0x01;
constexpr DWORD kRowMirror = 0x04;

// Holds a row 13 inches wide at one bit per dot, rounded up to whole bytes and then to a multiple
// of four: 600 dpi gives 7800 bits, 975 bytes, so 976; 300 dpi gives 488.
size_t BlackRowBytes(const RASTERMODE& mode)
{
    return ((13u * mode.planes[0].wXResolution + 7) / 8 + 3) & ~size_t{3};
}

// Sizes every colour row from the first colour plane, or from plane 0 when the mode has just one.
// There is no rounding to four here: 300 dpi gives 488 bytes, and formats 2 and 64 take eight
// times that, 3904.
size_t ColourRowBytes(const RASTERMODE& mode)
{
    const RASTERMODEPLANE& entry = mode.wPlaneCount >= 2 ? mode.planes[1] : mode.planes[0];
    const size_t bytes = (13u * entry.wXResolution + 7) / 8;
    return entry.dwFormat == 2 || entry.dwFormat == 64 ? bytes * 8 : bytes;
}

// Counts the buffers black needs at the front of the row arrays. Plane counts 3, 5 and above 6
// carry no black. Formats 16 and 32 take two rows, and so does one-bit black at 600 lines beside
// 300 dpi colour.
WORD BlackPlaneRows(const RASTERMODE& mode)
{
    const auto& p = mode.planes;
    if (mode.wPlaneCount == 3 || mode.wPlaneCount == 5 || mode.wPlaneCount > 6) {
        return 0;
    }
    const bool twoSeeds = p[0].dwFormat == 16 || p[0].dwFormat == 32;
    const bool sharedSeed = p[0].dwFormat == 1 && p[0].wYResolution == 600 && p[1].wXResolution == 300;
    return twoSeeds || sharedSeed ? 2 : 1;
}

// Counts the buffers that follow the black ones, judged by the first colour plane's format. Four
// planes in format 32 give 6, so with two black rows the page uses 8 plane rows.
WORD ColourPlaneRows(const RASTERMODE& mode)
{
    const DWORD format = mode.planes[1].dwFormat;
    switch (mode.wPlaneCount) {
    case 2: return 1;
    case 3: return 3;
    case 4: return format == 16 || format == 32 ? 6 : (format == 128 ? 9 : 3);
    case 6: return format == 16 || format == 32 ? 10 : 5;
    default: return 0;
    }
}

// The escape row a print mode's quality-escape selector asks for before the raster starts.
WORD QualityEscapeRow(DWORD selector)
{
    switch (selector) {
    case 4: return 73;
    case 3: return 72;
    case 2: return 71;
    default: return 70;
    }
}

} // namespace

// Tells the printer the method already chosen in dwCompression. Method 9 also gets "\033*b0S"
// unless the model takes a CRD command; both unencoded forms fall to the default, method 0.
LONG PCLEncapsulator::WriteCompressionMethod(DeviceContext* dc)
{
    switch (dwCompression) {
    case kMethod2: return Write(dc, "\033*b2M");
    case kMethod3: return Write(dc, "\033*b3M");
    case kMethod9: {
        const LONG status = Write(dc, "\033*b9M");
        const bool crd = (encap.dwCommandCaps & (kCommandCrd | kCommandCrdExtended)) != 0;
        return status < 0 || crd ? status : Write(dc, "\033*b0S");
    }
    default: return Write(dc, "\033*b0M");
    }
}

// Reads rasterMode, so BeginRaster must store the new mode first. Black rows take the low indexes
// and colour rows follow. Seeds start as zeros, and an output buffer has twice the row plus two
// bytes to leave room for data that grows when encoded.
LONG PCLEncapsulator::AllocateRasterBuffers()
{
    wBlackPlanes = BlackPlaneRows(rasterMode);
    const WORD colourRows = ColourPlaneRows(rasterMode);
    // The cap keeps the index inside the fixed row arrays; since black comes first, a cut falls on
    // the last colour rows.
    wPlaneRows = static_cast<WORD>(std::min(wBlackPlanes + colourRows, kMaxPlaneRows));
    for (WORD p = 0; p < wPlaneRows; ++p) {
        const size_t bytes = p < wBlackPlanes ? BlackRowBytes(rasterMode) : ColourRowBytes(rasterMode);
        apSeedRow[p].assign(bytes, 0);
        apOutRow[p].assign(2 * bytes + 2, 0);
    }
    return 0;
}

// Starts the raster, or replaces a running one when the mode differs. Each stage runs only while
// status is not negative, and a failure releases the buffers, after which SendPlaneRow refuses
// rows with -4. The caller's mode may be changed on the way.
LONG PCLEncapsulator::BeginRaster(DeviceContext* dc, PUBLICPAGEDATA* page, RASTERMODE* mode, int)
{
    if (dc == nullptr || page == nullptr || mode == nullptr) {
        return -4;
    }
    wBlackPlanes = 1;
    // The comparison is bytewise over the whole structure, so plane entries beyond wPlaneCount
    // count as a difference too.
    if (bRasterStarted != 0 && std::memcmp(mode, &rasterMode, sizeof rasterMode) == 0) {
        return 0;
    }
    LONG status = 0;
    if (bRasterStarted != 0) {
        ReleaseRasterBuffers(dc);
        // "0Y" ends the combined sequence with its capital letter; the escape row that follows
        // must not land inside an open one.
        if ((encap.dwCommandCaps & kCommandGroups) != 0 && bGroupOpen != 0) {
            status = Write(dc, "0Y");
        }
        if (status >= 0) {
            status = WriteEscapeRow(dc, 78);
        }
    } else {
        bRasterStarted = 1;
    }
    // Three planes mean colour without black, so plane 0 takes the values of plane 1 before the
    // configuration is built and the mode is stored.
    if (mode->wPlaneCount == 3) {
        mode->planes[0].wXResolution = mode->planes[1].wXResolution;
        mode->planes[0].dwFormat = mode->planes[1].dwFormat;
    }
    const auto& p0 = mode->planes[0];
    const bool extended = (encap.dwCommandCaps & kCommandCrdExtended) != 0;
    // A model with only the extended capability gets a CRD just for 600 by 300 dpi; one with the
    // plain capability gets it for every mode.
    if (status >= 0 && ((encap.dwCommandCaps & kCommandCrd) != 0 ||
                        (extended && p0.wXResolution == 600 && p0.wYResolution == 300))) {
        qx::encap::Bytes block;
        status = qx::encap::BuildCRD(block, *mode, extended, false);
        if (status < 0) {
            JvxLogInternalError(status, kLogSource, 3648);
        } else {
            status = Write(dc, block.data(), block.size());
        }
    }
    rasterMode = *mode;
    if (status >= 0 && page->printMode.dwQualityEscape != 0) {
        status = WriteEscapeRow(dc, QualityEscapeRow(page->printMode.dwQualityEscape));
    }
    if (status >= 0) {
        status = WriteEscapeRow(dc, 77);
    }
    if (status >= 0) {
        // The order of the tests is the preference, not the bit value: caps 0x1C picks method 9,
        // 0x28 the alternative unencoded form, 0x0C method 3.
        const DWORD caps = encap.dwCompressionCaps;
        // Compression 64 (caps bit 0x40) has no defined stream form and is not chosen.
        dwCompression = (caps & 0x10) != 0   ? kMethod9
                        : (caps & 0x20) != 0 ? kUnencodedAlt
                        : (caps & 0x08) != 0 ? kMethod3
                        : (caps & 0x04) != 0 ? kMethod2
                        : (caps & 0x01) != 0 ? kUnencoded
                                             : 0;
        if (dwCompression == 0) {
            JvxLogInternalError(kEncapNoCompression, kLogSource, 3973);
            status = kEncapNoCompression;
        } else {
            status = WriteCompressionMethod(dc);
        }
    }
    if (status >= 0) {
        status = AllocateRasterBuffers();
    }
    bBlankRun = 0;
    wPendingBlankRows = 0;
    bGroupOpen = 0;
    // Methods 3 and 9 start at 0, so their first blank row is really encoded rather than taken
    // from a blank-row cache.
    adwSeedBlank.fill(dwCompression == kMethod3 || dwCompression == kMethod9 ? 0 : 1);
    if (status < 0) {
        ReleaseRasterBuffers(dc);
    }
    return status;
}

// Opens one output row before its plane rows are sent. lastRow works both ways: -1 on entry marks
// a blank row, and if it is still -1 on return the caller has nothing to send.
LONG PCLEncapsulator::StartRowBlock(DeviceContext* dc, int rowCount, WORD firstColourRow, SHORT* lastRow,
                                    DWORD rowFlags)
{
    if (dc == nullptr || lastRow == nullptr) {
        return -4;
    }
    wFirstColourRow = static_cast<SHORT>(firstColourRow);
    dwRowFlags = rowFlags;
    if (*lastRow == -1) {
        if (bBlankRun != 0) {
            ++wPendingBlankRows;
        } else {
            bBlankRun = 1;
            if (dwCompression == kMethod3 || dwCompression == kMethod9) {
                // The first blank row goes out as empty rows: the printer's seed rows become zero.
                *lastRow = static_cast<SHORT>(rowCount - 1);
                wPendingBlankRows = 0;
            } else {
                wPendingBlankRows = 1;
            }
        }
    } else {
        // Blank rows are settled before the row that ends the run. Distances are in 1/2400 inch:
        // two rows at 300 dpi give 16, which MoveRows turns back into 2. A resolution that divides
        // 2400 loses nothing in this round trip.
        if (bBlankRun != 0 && wPendingBlankRows > 0) {
            const LONG distance = wYResolution != 0 ? LONG{wPendingBlankRows} * 2400 / wYResolution : 0;
            const LONG status = MoveVertical(dc, distance);
            if (status < 0) {
                return status;
            }
            wPendingBlankRows = 0;
        }
        ++wRowPosition;
        bBlankRun = 0;
    }
    wLastRow = *lastRow;
    // Runs after the position is advanced, so the area test sees the row about to be sent.
    return FollowKAreas(dc);
}

// Encodes into the plane row's output buffer and returns the size, negative on failure. Method 2
// needs no seed; methods 3 and 9 code the difference from the previous row. Unencoded forms must
// not come here, as anything but 2 and 3 is coded as 9.
LONG PCLEncapsulator::EncodeRow(BYTE* row, size_t length, WORD planeRow, int)
{
    std::vector<BYTE>& out = apOutRow[planeRow];
    std::vector<BYTE>& seed = apSeedRow[planeRow];
    const std::span<const BYTE> data(row, length);
    int32_t size = 0;
    if (dwCompression == kMethod2) {
        size = CompressMode2(data, out);
    } else {
        size = dwCompression == kMethod3 ? CompressMode3(data, std::span(seed).first(length), out)
                                         : CompressMode9(data, std::span(seed).first(length), out);
        // Must follow the encoding, which still needs the previous row; from here on this row is
        // the one to compare with.
        std::memcpy(seed.data(), row, length);
    }
    return size;
}

// Sends one plane row and may invert or mirror the caller's bytes in place. A value of 0 in used
// means the row is blank. Plane rows at or past wPlaneRows are refused, which also covers calls
// made after the buffers are released.
LONG PCLEncapsulator::SendPlaneRow(DeviceContext* dc, BYTE* row, int length, int used, WORD planeRow)
{
    if (row == nullptr || length < 0 || planeRow >= wPlaneRows) {
        return -4;
    }
    // Every sheet a job lays out fits the raster; a row wider than it (a record made by hand)
    // is cut to the raster rather than run past the row buffers: the printer prints nothing
    // past it anyway.
    if (static_cast<size_t>(length) > apSeedRow[planeRow].size()) {
        length = static_cast<int>(apSeedRow[planeRow].size());
        used = std::min(used, length);
    }
    const bool kAreaRows = (encap.dwDeviceFlags & (kFlagKAreaRowEnds | kFlagKAreas)) != 0;
    // Colour rows vanish inside a black-only area. A negative wFirstColourRow turns this off.
    if (bInKArea != 0 && kAreaRows && wFirstColourRow >= 0 && planeRow >= wFirstColourRow) {
        return 0;
    }
    const size_t bytes = static_cast<size_t>(length);
    if ((dwRowFlags & kRowInvert) != 0) {
        std::ranges::transform(std::span(row, bytes), row, [](BYTE b) { return static_cast<BYTE>(~b); });
    }
    // Counting comes after the inversion, so it sees the dots as they will print, and before the
    // cache returns below, so blank rows are counted as well.
    if (usageCounter.Counting()) {
        usageCounter.CountRow(std::span(row, bytes), planeRow, rasterMode, wFirstColourRow);
    }
    // A cached encoding is valid only for a blank row after a blank row. The early returns can
    // then leave the seed alone, since it is zero already.
    const bool blankSeed = used == 0 && adwSeedBlank[planeRow] != 0;
    if (blankSeed && blankLengthA != 0 && bytes == blankLengthA && !blankCacheA.empty()) {
        return SendRow(dc, planeRow, wLastRow, bInKArea, blankCacheA.data() + 1, blankCacheA[0]);
    }
    if (blankSeed && blankLengthB != 0 && bytes == blankLengthB && !blankCacheB.empty()) {
        return SendRow(dc, planeRow, wLastRow, bInKArea, blankCacheB.data() + 1, blankCacheB[0]);
    }
    if ((dwRowFlags & kRowMirror) != 0) {
        qx::encap::MirrorRasterRow(std::span(row, bytes));
    }
    if (dwCompression == kUnencoded || dwCompression == kUnencodedAlt) {
        return SendRow(dc, planeRow, wLastRow, bInKArea, row, length);
    }
    const LONG size = EncodeRow(row, bytes, planeRow, used);
    if (size < 0) {
        return size;
    }
    // Two lengths can be cached, the first in A and the second in B. With 600 dpi black and 300
    // dpi colour these are 976 and 488; a third length is encoded afresh each time.
    if (blankSeed && size < 32) {
        // Caches hold the size in their first byte and up to 31 encoded bytes.
        auto& cache = blankLengthA == 0 ? blankCacheA : blankCacheB;
        auto& cacheLength = blankLengthA == 0 ? blankLengthA : blankLengthB;
        if (cacheLength == 0 && !cache.empty()) {
            cache[0] = static_cast<BYTE>(size);
            std::memcpy(cache.data() + 1, apOutRow[planeRow].data(), static_cast<size_t>(size));
            cacheLength = bytes;
        }
    }
    adwSeedBlank[planeRow] = used == 0 ? 1 : 0;
    return SendRow(dc, planeRow, wLastRow, bInKArea, apOutRow[planeRow].data(), size);
}

// Decides whether a plane row closes the output row. In a black-only area the last black row
// closes it because no colour row follows, and at 600 lines every black row is an output row of
// its own.
bool PCLEncapsulator::RowEnds(WORD planeRow, WORD lastRow, int inKArea) const
{
    const bool kAreaRows = inKArea != 0 && (encap.dwDeviceFlags & (kFlagKAreaRowEnds | kFlagKAreas)) != 0;
    return planeRow == lastRow ||
           (kAreaRows && (planeRow + 1 == wFirstColourRow || rasterMode.planes[0].wYResolution == 600));
}

// A lower-case letter keeps the combined sequence open for the next command, and a capital ends
// it.
const char* PCLEncapsulator::RowTerminator() const
{
    return (encap.dwCommandCaps & kCommandGroups) != 0 ? "w" : "W";
}

// Writes the byte count, the letter and the data. The "\033*b" prefix goes out once per group on
// models with groups and before each row on the others. An empty row still sends its count, as in
// "0w".
LONG PCLEncapsulator::SendRow(DeviceContext* dc, WORD planeRow, WORD lastRow, int inKArea, const BYTE* bytes,
                              int size)
{
    LONG status = 0;
    if (bGroupOpen == 0) {
        bGroupOpen = (encap.dwCommandCaps & kCommandGroups) != 0 ? 1 : 0;
        status = Write(dc, "\033*b");
    }
    if (status >= 0) {
        status = WriteNumber(dc, size);
    }
    if (status >= 0) {
        status = Write(dc, RowEnds(planeRow, lastRow, inKArea) ? RowTerminator() : "v");
    }
    if (status >= 0 && size > 0) {
        status = Write(dc, bytes, static_cast<size_t>(size));
    }
    return status;
}

LONG PCLEncapsulator::MoveVertical(DeviceContext* dc, LONG distance)
{
    return MoveRows(dc, distance);
}

// Moves by a distance in 1/2400 inch and keeps wRowPosition in step; zero writes nothing. Negative
// distances need their own capability bit.
LONG PCLEncapsulator::MoveRows(DeviceContext* dc, LONG distance)
{
    if (distance == 0) {
        return 0;
    }
    if (distance < 0 && (encap.dwCommandCaps & kCommandNegativeMoves) == 0) {
        JvxLogInternalError(kEncapBadMove, kLogSource, 1588);
        return kEncapBadMove;
    }
    long rows = distance * long{wYResolution} / 2400;
    wRowPosition = static_cast<WORD>(wRowPosition + rows);
    // The printer zeroes its seed rows on a vertical move, so the local copies must follow, or the
    // next row would be coded against data the printer has dropped.
    if (dwCompression == kMethod3 || dwCompression == kMethod9 || dwCompression == kUnencodedAlt) {
        for (auto& seed : apSeedRow) {
            std::ranges::fill(seed, BYTE{0});
        }
        adwSeedBlank.fill(1);
    }
    if ((encap.dwCommandCaps & kCommandMoves) == 0) {
        JvxLogInternalError(kEncapNoMove, kLogSource, 1819);
        return kEncapNoMove;
    }
    LONG status = 0;
    if (wMotionMode == 0) {
        // With black at twice the colour lines, a black-only area counts in black rows, so 3 rows
        // are sent as 6. wRowPosition was advanced by the undoubled number.
        if ((encap.dwDeviceFlags & kFlagKAreas) != 0 && bInKArea != 0 &&
            rasterMode.planes[0].wYResolution == 2 * rasterMode.planes[1].wYResolution) {
            rows *= 2;
        }
        if (bGroupOpen == 0) {
            status = Write(dc, "\033*b");
        }
        return status < 0 ? status : Write(dc, std::to_string(rows) + (bGroupOpen != 0 ? "y" : "Y"));
    }
    if (wMotionMode != 1 && wMotionMode != 3) {
        return 0;
    }
    // A cursor command cannot sit inside a raster group, so the group is closed with "0Y" and
    // reopened afterwards, leaving bGroupOpen true to the stream.
    const bool wasOpen = bGroupOpen != 0;
    if (wasOpen) {
        status = Write(dc, "0Y");
    }
    if (status >= 0) {
        // Converts rows to page units: 2 rows at 300 dpi with 600 units per inch are 4.
        const long units = wYResolution != 0 ? rows * wPageUnit / wYResolution : 0;
        status = Write(dc, std::string(wMotionMode == 1 ? "\033*p-" : "\033*p+") + std::to_string(units) + "X");
    }
    if (status >= 0 && wasOpen) {
        status = Write(dc, "\033*b");
    }
    return status;
}

LONG PCLEncapsulator::ReleaseRasterBuffers(DeviceContext*)
{
    // Covers all possible rows, not just wPlaneRows, so nothing stays from a mode that used more
    // of them.
    for (WORD p = 0; p < kMaxPlaneRows; ++p) {
        apSeedRow[p].clear();
        apOutRow[p].clear();
    }
    wPlaneRows = 0;
    return 0;
}
