/*
 * Writes plane rows in compact form by holding back empty ones until it is known what follows.
 * SendRow counts empty planes within a row and wholly empty rows; ink makes it write both counts
 * first, and MoveVertical writes the held rows before it moves. The counters are valid only within
 * one raster group.
 */
#include "engine/encap/pcldencp_ostrel.h"

#include <string>

OstrelEncapsulator::OstrelEncapsulator(VPCapabilities* caps, CSPerPrinter& printer, LONG* status)
    : PCLEncapsulator(caps, printer, status)
{
}

LONG OstrelEncapsulator::WritePendingEmptyRows(DeviceContext* dc)
{
    if (wPendingEmptyRows == 0) {
        return 0;
    }
    const LONG status = Write(dc, std::to_string(wPendingEmptyRows) + "y");
    wPendingEmptyRows = 0;
    return status;
}

LONG OstrelEncapsulator::SendRow(DeviceContext* dc, WORD planeRow, WORD lastRow, int inKArea, const BYTE* bytes,
                                 int size)
{
    LONG status = 0;
    if (bGroupOpen == 0) {
        // Without this capability bit the group is not kept open, so the next plane row writes the
        // prefix again and resets both counters.
        bGroupOpen = (encap.dwCommandCaps & 0x04) != 0 ? 1 : 0;
        status = Write(dc, "\033*b");
        wPendingEmptyRows = wPendingEmptyPlanes = 0;
    }
    if (status < 0) {
        return status;
    }
    const bool rowEnd = RowEnds(planeRow, lastRow, inKArea);
    if (size > 0) {
        status = WritePendingEmptyRows(dc);
        for (; status >= 0 && wPendingEmptyPlanes > 0; --wPendingEmptyPlanes) {
            status = Write(dc, "v");
        }
        if (status >= 0) {
            status = Write(dc, std::to_string(size) + (rowEnd ? RowTerminator() : "v"));
        }
        return status < 0 ? status : Write(dc, bytes, static_cast<size_t>(size));
    }
    const WORD emptyBefore = wPendingEmptyPlanes++;
    if (!rowEnd) {
        return 0;
    }
    wPendingEmptyPlanes = 0;
    // With four planes lastRow is 3: an empty last plane with three empty ones before it means the
    // whole row is empty. With ink in plane 0 only two precede it, and the bare terminator ends
    // the row.
    if (lastRow == emptyBefore) {
        ++wPendingEmptyRows;
        return 0;
    }
    return Write(dc, RowTerminator());
}

LONG OstrelEncapsulator::MoveVertical(DeviceContext* dc, LONG distance)
{
    const LONG status = WritePendingEmptyRows(dc);
    return status < 0 ? status : MoveRows(dc, distance);
}
