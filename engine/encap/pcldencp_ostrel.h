#pragma once
// The encapsulator for printers that take compact empty rows: an empty plane row inside a
// row is a bare "v", trailing empty plane rows are dropped, and a run of wholly empty rows
// becomes one relative vertical offset inside the open raster group.
#include "engine/encap/pcldencp.h"

class OstrelEncapsulator : public PCLEncapsulator {
public:
    OstrelEncapsulator(VPCapabilities* caps, CSPerPrinter& printer, LONG* status);

    LONG MoveVertical(DeviceContext* dc, LONG distance) override;
    LONG SendRow(DeviceContext* dc, WORD planeRow, WORD lastRow, int inKArea, const BYTE* bytes,
                 int size) override;

private:
    LONG WritePendingEmptyRows(DeviceContext* dc);

    WORD wPendingEmptyRows = 0;
    WORD wPendingEmptyPlanes = 0;
};
