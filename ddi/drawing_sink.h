#pragma once
// Where the dispatcher hands the drawing packets of a job (bit blits, paths, lines, paints,
// stretches, copies, text, realized brushes) and the device-font query. The mapping of the
// drawing calls fills it in; until a packet type is mapped it is acknowledged and dropped.
#include "ddi/ddi_job.h"

struct DDIWatermark;

namespace ddi {

class DrawingSink {
public:
    virtual ~DrawingSink() = default;
    // The group is in the job's pending chunks with the packet reader at its start.
    // 1 done, 0 failed (the handler stores its own error status).
    virtual BOOL Draw(DeviceContext* dc, DWORD groupType) = 0;
    // 1 when the queried font is a device font, else 0.
    virtual BOOL QueryDeviceFont(DeviceContext* dc) = 0;
    // The page borders and the watermark that the page machine draws around a pass.
    virtual void DrawPageFeatures(DeviceContext*) {}
    virtual void DrawWatermark(DeviceContext*, const DDIWatermark&) {}
    // The page's drawing is over (pending images are drawn), and the job's.
    virtual void EndPage(DeviceContext*) {}
    virtual void EndJob(DeviceContext*) {}
};

// The process's sink; a test may put its own in place (null restores the built-in one).
DrawingSink& CurrentDrawingSink();
void SetDrawingSink(DrawingSink* sink);

} // namespace ddi
