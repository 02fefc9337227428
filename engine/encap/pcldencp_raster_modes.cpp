// Switching the raster mode inside a page: the one-plane raster of a black-only area and the
// return to the page's full mode, and the operations that change the compression or send a
// method-9 row on their own.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/encap/device_flags.h"
#include "engine/encap/pcl_commands.h"
#include "engine/encap/pcldencp.h"
#include "engine/raster/raster_compress.h"
#include "inc/jvx_error.h"
#include "inc/page_data.h"
#include "inc/page_scan.h"

namespace {

using namespace qx::encap;

constexpr DWORD kBlackFilterOff = 2;

// A restart never picks the unencoded forms 32 and 64 that BeginRaster may.
DWORD RestartCompression(DWORD caps)
{
    if ((caps & 0x10) != 0) {
        return kMethod9;
    }
    if ((caps & 0x08) != 0) {
        return kMethod3;
    }
    if ((caps & 0x04) != 0) {
        return kMethod2;
    }
    return (caps & 0x01) != 0 ? kUnencoded : 0;
}

} // namespace

// The raster mode a restart configures: the page's whole mode, or its black plane alone.
RASTERMODE PCLEncapsulator::RestartMode(int fullMode) const
{
    // Starting from zeros leaves the colour entries empty when the black plane is taken alone.
    RASTERMODE mode{};
    if (fullMode != 0) {
        mode = rasterMode;
    } else {
        mode.wPlaneCount = 1;
        mode.planes[0] = rasterMode.planes[0];
    }
    if (mode.wPlaneCount == 3) {
        mode.planes[0].wXResolution = mode.planes[1].wXResolution;
        mode.planes[0].dwFormat = mode.planes[1].dwFormat;
    }
    return mode;
}

// Ends the running raster and starts it again with the full or black-only mode. rasterMode itself
// stays untouched, which is what lets a later call with fullMode set bring the page's mode back.
// The row buffers keep their size.
LONG PCLEncapsulator::RestartRaster(DeviceContext* dc, int fullMode)
{
    if (dc == nullptr) {
        return -4;
    }
    LONG status = 0;
    // Held blank rows belong to the old raster, so their move goes out before that raster is
    // ended.
    if (wPendingBlankRows > 0 && wYResolution != 0) {
        status = MoveVertical(dc, LONG{wPendingBlankRows} * 2400 / wYResolution);
    }
    wPendingBlankRows = 0;
    if (status >= 0 && (encap.dwCommandCaps & kCommandGroups) != 0 && bGroupOpen != 0) {
        status = Write(dc, "0Y");
        // With the flag cleared, the next SendRow writes "\033*b" again, which it needs after the
        // escape rows and the configuration below.
        bGroupOpen = 0;
    }
    if (status >= 0) {
        status = WriteEscapeRow(dc, 78);
    }
    const RASTERMODE mode = RestartMode(fullMode);
    const bool extended = (encap.dwCommandCaps & kCommandCrdExtended) != 0;
    const bool at600x300 = mode.planes[0].wXResolution == 600 && mode.planes[0].wYResolution == 300;
    if (status >= 0 && ((encap.dwCommandCaps & kCommandCrd) != 0 || (extended && at600x300))) {
        // Unlike BeginRaster, which passes false, a restart takes this setting from the page's
        // print mode; without page data it is false.
        const bool doubled = dc->pPageData != nullptr && dc->pPageData->printMode.dwFlags != 0;
        qx::encap::Bytes block;
        status = qx::encap::BuildCRD(block, mode, extended, doubled);
        if (status < 0) {
            JvxLogInternalError(status, kLogSource, 3648);
        } else {
            status = Write(dc, block.data(), block.size());
        }
    }
    if (status >= 0) {
        status = WriteEscapeRow(dc, 77);
    }
    if (status >= 0) {
        status = WriteRestartCompression(dc);
    }
    // The next blank row counts as the first of a new run, so under methods 3 and 9 it is sent
    // rather than just counted.
    bBlankRun = 0;
    return status;
}

// Chooses the method anew from the capabilities and stores it, so a page that began in form 32
// goes on in another one after a restart.
LONG PCLEncapsulator::WriteRestartCompression(DeviceContext* dc)
{
    dwCompression = RestartCompression(encap.dwCompressionCaps);
    switch (dwCompression) {
    case kMethod9: {
        const LONG status = Write(dc, "\033*b9M");
        return status < 0 || (encap.dwCommandCaps & kCommandCrd) != 0 ? status : Write(dc, "\033*b0S");
    }
    case kMethod3: return Write(dc, "\033*b3M");
    case kMethod2: return Write(dc, "\033*b2M");
    case kUnencoded: return Write(dc, "\033*b0M");
    default:
        JvxLogInternalError(kEncapNoCompression, kLogSource, 7144);
        return kEncapNoCompression;
    }
}

// At each row to send: enter the black-only area that starts here, or leave the one that
// ended and look for the next.
LONG PCLEncapsulator::FollowKAreas(DeviceContext* dc)
{
    const PUBLICPAGEDATA* page = dc->pPageData;
    // Without the device flag, or with the page's filter off, the raster is never restarted for an
    // area.
    if ((encap.dwDeviceFlags & kFlagKAreas) == 0 ||
        (page != nullptr && page->printMode.dwBlackFilterMode == kBlackFilterOff)) {
        return 0;
    }
    // The end is exclusive: an area from 100 to 200 is entered at row 100 and left at row 200.
    if (wKAreaStart <= wRowPosition && wRowPosition < wKAreaEnd) {
        const LONG status = RestartRaster(dc, 0);
        // Marks the start as used, so the later rows of the same area do not restart the raster
        // again.
        wKAreaStart = kNoKArea;
        bInKArea = 1;
        return status;
    }
    if (wRowPosition < wKAreaEnd) {
        return 0;
    }
    // A move that jumps over a whole area also ends up here: going from row 90 to 250 past the
    // area 100 to 200 restarts the full mode without having entered.
    const LONG status = RestartRaster(dc, 1);
    // Kept aside because the next line overwrites it, and the search for the next area continues
    // from this row.
    const WORD after = wKAreaEnd;
    wKAreaStart = wKAreaEnd = kNoKArea;
    if (page != nullptr &&
        PSIGetNextKArea(page->pPageScanInfo, dc->pPageData, after, &wKAreaStart, &wKAreaEnd, wYResolution) < 0) {
        // A failed search may have left partial values; with both set to kNoKArea the rest of the
        // page is treated as having no area.
        wKAreaStart = wKAreaEnd = kNoKArea;
    }
    bInKArea = 0;
    return status;
}

// Sets or clears the area flag without restarting the raster. From then on SendPlaneRow and
// RowEnds treat rows as black-only or full according to the flag.
LONG PCLEncapsulator::SetBlackAreaMode(DeviceContext* dc, int leave)
{
    if (leave != 0) {
        bInKArea = 0;
        return 0;
    }
    if (dwCompression == kMethod9) {
        // A move of zero rows makes the printer clear its seed rows without advancing; the loop
        // below clears the local ones to match.
        Write(dc, bGroupOpen != 0 ? "0y" : "\033*b0Y");
        for (WORD p = 0; p < wPlaneRows; ++p) {
            std::ranges::fill(apSeedRow[p], BYTE{0});
        }
    }
    bInKArea = 1;
    return 0;
}

// Writes the command alone and leaves dwCompression as it is. Digit 3 becomes "3m" inside an open
// group and "\033*b3M" otherwise.
LONG PCLEncapsulator::SetCompressionMode(DeviceContext* dc, WORD digit)
{
    const std::string mode = std::to_string(digit);
    if (bGroupOpen != 0) {
        return Write(dc, mode + "m");
    }
    return Write(dc, "\033*b" + mode + "M");
}

// Encodes a row with method 9 whatever dwCompression says, using the buffers of plane row 0. It
// writes no "\033*b", so the caller must have an open sequence.
LONG PCLEncapsulator::SendMode9Row(DeviceContext* dc, BYTE* row, int length, int, int lastPlane)
{
    if (row == nullptr || length < 0 || wPlaneRows == 0 || static_cast<size_t>(length) > apSeedRow[0].size()) {
        return -4;
    }
    const size_t bytes = static_cast<size_t>(length);
    std::vector<BYTE>& seed = apSeedRow[0];
    const int32_t size = CompressMode9(std::span<const BYTE>(row, bytes), std::span(seed).first(bytes), apOutRow[0]);
    if (size < 0) {
        return size;
    }
    // Done only after a successful encoding, so a failed row leaves the seed at the last row
    // encoded.
    std::memcpy(seed.data(), row, bytes);
    LONG status = Write(dc, std::to_string(size) + (lastPlane != 0 ? "w" : "v"));
    if (status >= 0 && size > 0) {
        status = Write(dc, apOutRow[0].data(), static_cast<size_t>(size));
    }
    return status;
}
