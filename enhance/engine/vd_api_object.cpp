// The four operations of the interface. Each validates what it is given and turns any
// exception into -1, since the caller is another module.
#include "enhance/engine/vd_api_object.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace qx::enhance {
namespace {

template <class Body>
int32_t Guarded(Body body) noexcept
{
    try {
        return body();
    } catch (...) {
        return -1;
    }
}

bool IsInside(const RECT& r, const VDImageDesc& image)
{
    // The height may be negative, so its absolute value is the limit for the rectangle. It is
    // widened first because the absolute value of the smallest 32-bit integer does not fit in 32
    // bits.
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= image.width &&
           int64_t{r.bottom} <= std::llabs(int64_t{image.height});
}

} // namespace

VDApiObject::VDApiObject(std::u16string_view stageChoice, bool sse, std::u16string_view spareChoice)
{
    // The stored text is cut to leave the last element free, as copy adds no terminator.
    // ChooseStages gets the full text.
    stageChoice.copy(engine_.stageChoice, std::size(engine_.stageChoice) - 1);
    spareChoice.copy(engine_.spareChoice, std::size(engine_.spareChoice) - 1);
    engine_.ChooseStages(stageChoice, sse);
}

int32_t VDApiObject::Open(const BYTE* pixels, const VDImageDesc* source, const VDSettings* settings)
{
    return Guarded([&] {
        // An object takes one source in its life: once `source_` is set, a further Open is
        // refused.
        if (pixels == nullptr || source == nullptr || settings == nullptr || source_)
            return -1;
        return OpenSource(pixels, *source, *settings);
    });
}

int32_t VDApiObject::OpenSource(const BYTE* pixels, const VDImageDesc& source, const VDSettings& settings)
{
    // Only 24-bit pixels can be copied, so a 32-bit source is refused here rather than on
    // every later Process.
    if (source.bitsPerPixel != 24)
        return -1;
    const int64_t stride = RowStride(source.width, source.bitsPerPixel);
    if (stride <= 0 || source.height == 0 || stride * std::llabs(int64_t{source.height}) > INT32_MAX)
        return -1;
    auto bitmap = std::unique_ptr<WorkBitmap>(new (std::nothrow) WorkBitmap);
    if (!bitmap || !bitmap->InitOver(const_cast<BYTE*>(pixels), source))
        return -1;
    // Set only after every check has passed, so a refused source leaves the object free for
    // another Open.
    source_ = std::move(bitmap);
    settings_ = settings;
    // The cast makes negative values large, so one comparison catches both ends: 0, 1 and 2 stay,
    // while -1 and 3 become 1.
    if (static_cast<uint32_t>(settings_.words[1]) >= 3)
        settings_.words[1] = 1;
    const int32_t flags = settings_.words[2];
    const ImageView whole = source_->View();
    // The analyses cover the whole image once, at opening, so that every later rectangle is
    // planned and toned from the same results. kVDBothAnalyses asks for both, whatever the other
    // flags say.
    if ((flags & (kVDReplication | kVDBothAnalyses)) && engine_.detector)
        engine_.detector->Analyze(whole);
    if ((flags & (kVDToneCorrection | kVDBothAnalyses)) && engine_.tone)
        engine_.tone->Analyze(whole);
    return 0;
}

int32_t VDApiObject::Release()
{
    // The object must have been created with new, and the caller must not touch it afterwards.
    delete this;
    return 0;
}

// Decides how a rectangle is handled and how large its output is, without touching pixels. Returns
// the path, or -1 without a source or for a rectangle outside it. GetOutputInfo and Process both
// go through here, so for equal arguments they agree on the geometry.
int32_t VDApiObject::Plan(const RECT& rect, const VDImageDesc& destination, int32_t* workSize,
                          VDImageDesc* output) const
{
    if (!source_ || !IsInside(rect, source_->desc()))
        return -1;
    *output = destination;
    // Starts from the rectangle's own size; ComputeOutputGeometry then receives it together with
    // the path.
    output->width = rect.right - rect.left;
    output->height = rect.bottom - rect.top;
    const int32_t path = DecidePath(engine_.detector.get(), rect, destination,
                                    static_cast<uint32_t>(settings_.words[1]), settings_.words[2]);
    if (!ComputeOutputGeometry(path, rect, engine_.detector.get(), output, workSize))
        return -1;
    return path;
}

int32_t VDApiObject::GetOutputInfo(const RECT* rect, const VDImageDesc* destination, int32_t* workSize,
                                   VDImageDesc* output)
{
    return Guarded([&] {
        if (rect == nullptr || destination == nullptr || workSize == nullptr || output == nullptr)
            return -1;
        // Planned into locals, so the caller's two results stay as they were when planning fails.
        VDImageDesc planned;
        int32_t work = 0;
        if (Plan(*rect, *destination, &work, &planned) < 0)
            return -1;
        *output = planned;
        *workSize = work;
        return 0;
    });
}

int32_t VDApiObject::Process(const RECT* rect, const VDImageDesc* destination, BYTE* outputPixels,
                             VDImageDesc* output)
{
    return Guarded([&] {
        if (rect == nullptr || destination == nullptr || outputPixels == nullptr || output == nullptr)
            return -1;
        VDImageDesc planned;
        int32_t work = 0;
        const int32_t path = Plan(*rect, *destination, &work, &planned);
        if (path < 0)
            return -1;
        WorkBitmap target;
        if (!target.InitOver(outputPixels, planned))
            return -1;
        *output = planned;
        return Run(path, *rect, target);
    });
}

int32_t VDApiObject::Run(int32_t path, const RECT& rect, const WorkBitmap& target)
{
    // The low four bits of the path name the operation and kVDToneFirst is a separate flag. A
    // result of 1 means a copy without tone correction; the other successful paths return 0.
    const RECT whole = target.Inner();
    const bool toneFirst = (path & kVDToneFirst) != 0;
    switch (path & 0x0F) {
    case kVDCopy:
        if (CopyRect24(*source_, rect, target, whole) != 0)
            return -1;
        if (toneFirst && engine_.tone)
            engine_.tone->Apply(target.View());
        return toneFirst ? 0 : 1;
    case kVDDouble:
    case kVDFilter:
        return RunStrips(path, rect, target);
    // Runs in one piece, not in strips: the reduced copy is built for the whole rectangle and then
    // doubled into the target.
    case kVDDereplicateDouble: {
        WorkBitmap reduced;
        if (!engine_.detector || !reduced.InitDereplicated(*source_, rect, *engine_.detector))
            return -1;
        return RunStage(path, reduced, target);
    }
    default:
        return -1;
    }
}

int32_t VDApiObject::RunStrips(int32_t path, const RECT& rect, const WorkBitmap& target)
{
    const int32_t height = rect.bottom - rect.top;
    // With 32 rows a strip, a height of 100 gives strips at 0, 32, 64 and 96, the last of 4 rows.
    // Zero or less means a single strip.
    const int32_t step = stripRows_ > 0 ? std::min(stripRows_, height) : height;
    const int32_t scale = (path & 0x0F) == kVDDouble ? 2 : 1;
    for (int32_t top = 0; top < height; top += step) {
        const int32_t rows = std::min(step, height - top);
        WorkBitmap padded;
        WorkBitmap output;
        // Each strip gets its own padded copy from the source and writes its own rows of the
        // target. When doubling, the strip at row 32 writes from output row 64.
        if (!padded.InitPadded(*source_, RECT{rect.left, rect.top + top, rect.right, rect.top + top + rows}) ||
            !output.InitRows(target, top * scale, rows * scale))
            return -1;
        if (const int32_t result = RunStage(path, padded, output); result != 0)
            return result;
    }
    return 0;
}

// Tone first when the path asks for it, the output pre-filled from the working copy, then
// the path's stage.
int32_t VDApiObject::RunStage(int32_t path, const WorkBitmap& copy, const WorkBitmap& target)
{
    // Tone has to come before the copy below, so that both the pre-filled output and the windows
    // the stage reads hold corrected pixels.
    if ((path & kVDToneFirst) && engine_.tone)
        engine_.tone->Apply(copy.View());
    // Inner leaves out the padding, so the two sizes are equal or exactly double and the copy
    // picks its branch from that. The stages rely on this fill for every pixel they do not change.
    if (CopyRect24(copy, copy.Inner(), target, target.Inner()) != 0)
        return -1;
    // Both doubling paths use the interpolator. Without a stage the pre-filled pixels are the
    // result.
    ImageStage* stage = (path & 0x0F) == kVDFilter ? engine_.filter.get() : engine_.interpolator.get();
    if (stage)
        stage->Process(copy.View(), target.View());
    return 0;
}

} // namespace qx::enhance
