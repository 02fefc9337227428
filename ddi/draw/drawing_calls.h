#pragma once
// The built-in drawing sink: the drawing groups of a job unpacked and mapped into the render
// planes, the page borders and the watermark.
#include "ddi/drawing_sink.h"

namespace ddi::draw {

DrawingSink& BuiltInDrawingSink();

// End of a page: the pending image bands are drawn.
void FlushImages(DeviceContext* dc);

// End of the job's drawing: the image accumulator is finished and the realized objects let
// go.
void FinishDrawing(DeviceContext* dc);

} // namespace ddi::draw
