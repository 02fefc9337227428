/*
 * Connects the job's drawing interface to the unpacker, page-feature and watermark code, and
 * manages the drawing state attached to a job. That state is created by the first DrawJobOf call
 * and stays in job->drawing. Ending a page flushes gathered images; ending the job finishes them
 * and empties the object cache.
 */
#include "ddi/draw/drawing_calls.h"

#include "ddi/draw/draw_job.h"
#include "ddi/draw/image_accumulator.h"
#include "ddi/draw/page_features.h"
#include "ddi/draw/unpackers.h"
#include "ddi/draw/watermark_draw.h"

namespace ddi::draw {
namespace {

class DrawingCalls final : public DrawingSink {
public:
    BOOL Draw(DeviceContext* dc, DWORD groupType) override { return KMUnpack(dc, groupType); }
    BOOL QueryDeviceFont(DeviceContext* dc) override { return DDIQueryDeviceFont(dc); }
    void DrawPageFeatures(DeviceContext* dc) override { DDIDrawPageFeatures(dc); }
    void DrawWatermark(DeviceContext* dc, const DDIWatermark& watermark) override
    {
        // DDIDrawWatermark takes a non-const pointer, so it works on a copy and the caller's
        // watermark stays unchanged.
        DDIWatermark copy = watermark;
        DDIDrawWatermark(dc, &copy);
    }
    void EndPage(DeviceContext* dc) override { FlushImages(dc); }
    void EndJob(DeviceContext* dc) override { FinishDrawing(dc); }
};

// Holds no state of its own, so one instance can serve every job.
DrawingCalls builtIn;

} // namespace

DrawingSink& BuiltInDrawingSink()
{
    return builtIn;
}

// The job keeps ownership; the returned pointer is valid only while job->drawing holds this state.
DrawJob* DrawJobOf(DeviceContext* dc)
{
    DDIJobData* job = JobDataOf(dc);
    if (job == nullptr)
        return nullptr;
    if (job->drawing == nullptr) {
        auto draw = std::make_shared<DrawJob>(dc);
        // The accumulator is optional, so users must check it for null.
        if (ImageAccumulatorAllowed(dc))
            draw->accumulator = std::make_shared<ImageAccumulator>(dc);
        job->drawing = draw;
    }
    return static_cast<DrawJob*>(job->drawing.get());
}

void FlushImages(DeviceContext* dc)
{
    DDIJobData* job = JobDataOf(dc);
    // Looks at job->drawing directly instead of calling DrawJobOf, so a page without drawing does
    // not create the state just to flush it.
    if (job == nullptr || job->drawing == nullptr)
        return;
    DrawJob* draw = static_cast<DrawJob*>(job->drawing.get());
    if (draw->accumulator != nullptr)
        draw->accumulator->Flush();
}

void FinishDrawing(DeviceContext* dc)
{
    DDIJobData* job = JobDataOf(dc);
    if (job == nullptr || job->drawing == nullptr)
        return;
    DrawJob* draw = static_cast<DrawJob*>(job->drawing.get());
    // Pending images are finished before the realized objects are cleared. The DrawJob itself
    // stays attached to the job.
    if (draw->accumulator != nullptr)
        draw->accumulator->Finish();
    draw->cache.Clear();
}

} // namespace ddi::draw
