/*
 * Chooses the engine's stage objects from a short text, then decides for each rectangle which path
 * to take and how much memory it needs. The text gives one character per stage. An active
 * replication detector settles the path by itself; otherwise the ratio of destination to source
 * does, and the flags may then weaken the result. The output geometry is computed from that path
 * and must use the same detector, since a dereplicated rectangle is measured in reduced cells. The
 * low four bits of a path carry the pixel work, and the tone bit is added to them.
 */
#include "enhance/vd_engine.h"

#include "enhance/classes/class_filter.h"
#include "enhance/classes/interpolator.h"
#include "enhance/replication/replication_detector.h"
#include "enhance/tone/tone_stages.h"

#include <cstdlib>
#include <new>

namespace qx::enhance {
namespace {

char Digit(std::u16string_view choice, size_t position)
{
    // A text that is too short yields '\0', which matches no case below and so selects the stage
    // that does nothing.
    return position < choice.size() ? static_cast<char>(choice[position] & 0xFF) : '\0';
}

template <class Stage, class... Args>
Stage* Make(Args... args)
{
    // The nothrow form covers the object's own memory, the catch covers allocations inside its
    // constructor; both end as a null pointer.
    try {
        return new (std::nothrow) Stage(args...);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

ImageStage* MakeInterpolator(char digit, bool sse)
{
    switch (digit) {
    case '2':
        return Make<Interpolator2x>();
    case '3':
        // Without SSE this choice falls back to the plain interpolator. The cast gives both
        // branches a common pointer type.
        return sse ? static_cast<ImageStage*>(Make<Interpolator2xSse>(Kernels::kSimd)) : Make<Interpolator2x>();
    case '4':
        return Make<Interpolator2xTree>();
    case 'z':
        return Make<InterpolatorDiagnostic>();
    default:
        return Make<InterpolatorNone>();
    }
}

ImageStage* MakeFilter(char digit, bool sse)
{
    switch (digit) {
    case '1':
        return Make<ClassFilterStage>();
    case '2':
        return sse ? static_cast<ImageStage*>(Make<ClassFilterSse>(Kernels::kSimd)) : Make<ClassFilterStage>();
    case '3':
        return Make<ClassFilterTree>();
    default:
        return Make<FilterStageNone>();
    }
}

ReplicationStage* MakeDetector(char digit)
{
    if (digit == '1')
        return Make<ReplicationDetector>();
    return Make<NullReplicationDetector>();
}

ToneStage* MakeTone(char digit)
{
    if (digit == '1')
        return Make<ToneCorrector>();
    if (digit == 'z')
        return Make<ToneDiagnostic>();
    return Make<IdentityTone>();
}

// Scale thresholds per quality index: path 1 when destination x B / source >= A each way,
// path 2 when destination x D / source >= C.
struct ScaleRule {
    int64_t a, b, c, d;
};
// Index 0 asks for 9 / 4 = 2.25 times the source size for path 1 and 1 time for path 2; index 1
// asks for 4 and 2, index 2 for 8 and 4.
constexpr ScaleRule kScaleRules[3] = {{9, 4, 1, 1}, {4, 1, 2, 1}, {8, 1, 4, 1}};

int32_t ScalePath(const RECT& rect, const VDImageDesc& destination, uint32_t quality)
{
    // A quality outside 0 to 2 uses the rule at index 1; a negative number converted to unsigned
    // lands there too.
    const ScaleRule& rule = kScaleRules[quality < 3 ? quality : 1];
    // Widening before the subtraction keeps far-apart edges from overflowing, and a mirrored
    // rectangle counts by its size.
    const int64_t w = std::llabs(int64_t{rect.right} - rect.left);
    const int64_t h = std::llabs(int64_t{rect.bottom} - rect.top);
    if (w == 0 || h == 0)
        return kVDCopy;
    const auto reaches = [&](int64_t threshold, int64_t factor) {
        return destination.width * factor / w >= threshold && destination.height * factor / h >= threshold;
    };
    // Whatever reaches the first threshold also reaches the second, so the larger one has to be
    // tested first.
    if (reaches(rule.a, rule.b))
        return kVDDouble;
    if (reaches(rule.c, rule.d))
        return kVDFilter;
    return kVDCopy;
}

// Paths the flags do not allow fall back by clearing their bits.
int32_t Masked(int32_t path, int32_t flags)
{
    // Only the low bits are compared and cleared, so a tone bit already added survives the
    // fallback.
    switch (path & 0x0F) {
    case kVDDouble:
        return flags & (kVDInterpolate | kVDReplication) ? path : path & ~0x01;
    case kVDFilter:
        return flags & kVDSameSizeFilter ? path : path & ~0x02;
    case kVDDereplicateDouble:
        return flags & kVDReplication ? path : path & ~0x03;
    default:
        return path;
    }
}

} // namespace

void VDEngine::ChooseStages(std::u16string_view choice, bool sse)
{
    // Each reset destroys the stage chosen before; a stage is null afterwards if its allocation
    // failed.
    interpolator.reset(MakeInterpolator(Digit(choice, 0), sse));
    filter.reset(MakeFilter(Digit(choice, 1), sse));
    detector.reset(MakeDetector(Digit(choice, 2)));
    tone.reset(MakeTone(Digit(choice, 3)));
}

int32_t DecidePath(const ReplicationStage* detector, const RECT& rect, const VDImageDesc& destination, uint32_t quality,
                   int32_t flags)
{
    // Other depths get a plain copy without the tone bit, whatever the flags ask.
    if (destination.bitsPerPixel != 24)
        return kVDCopy;
    int32_t path = kVDCopy;
    // With an active detector the scale is not consulted: a rectangle that fails Check is copied,
    // however large the destination.
    if (detector != nullptr && detector->IsActive())
        path = detector->Check(rect) ? kVDDereplicateDouble : kVDCopy;
    else
        path = ScalePath(rect, destination, quality);
    // This return comes before Masked, so the chosen path stands even when the flags would not
    // allow it.
    if (flags & kVDBothAnalyses)
        return path | kVDToneFirst;
    if (flags & kVDToneCorrection)
        path += kVDToneFirst;
    return Masked(path, flags);
}

bool ComputeOutputGeometry(int32_t path, const RECT& rect, const ReplicationStage* detector, VDImageDesc* output,
                           int32_t* workSize)
{
    // The caller must fill in bitsPerPixel beforehand; on false, neither output nor workSize has
    // been written.
    const int64_t bits = output->bitsPerPixel;
    if (bits <= 0 || bits > 32)
        return false;
    const int64_t w = std::llabs(int64_t{rect.right} - rect.left);
    const int64_t h = std::llabs(int64_t{rect.bottom} - rect.top);
    // Unlike w and h these keep their sign, so a mirrored rectangle gives a negative output size.
    int64_t width = int64_t{rect.right} - rect.left;
    int64_t height = int64_t{rect.bottom} - rect.top;
    switch (path & 0x0F) {
    case kVDDouble:
        width *= 2;
        height *= 2;
        break;
    case kVDDereplicateDouble: {
        ReducedRect reduced;
        // With no margin only the rectangle's own cells count: 32 pixels at a factor of 4 are 8
        // cells and give 16 output pixels.
        if (detector == nullptr || detector->MapRect(rect, 0, &reduced) != 0)
            return false;
        width = int64_t{reduced.width} * 2;
        height = int64_t{reduced.height} * 2;
        break;
    }
    default:
        break;
    }
    // Rows are padded to 4 bytes: 9 pixels of 24 bits are 216 bits, which round up to 7 words or
    // 28 bytes.
    const int64_t imageSize = (std::llabs(width) * bits + 31) / 32 * 4 * std::llabs(height);
    int64_t work = w * h * (bits / 8);
    if ((path & 0x0F) != kVDCopy) {
        // Paths other than copy need a border of one pixel all round plus extra room: 8 x 8 at 24
        // bits gives n = 10 x 10 x 3 = 300 and 300 + 50 = 350 bytes.
        const int64_t n = (w + 2) * (h + 2) * (bits / 8);
        work = n + 4 * n / bits;
    }
    if (imageSize > INT32_MAX || work > INT32_MAX || width > INT32_MAX || height > INT32_MAX)
        return false;
    output->width = static_cast<int32_t>(width);
    output->height = static_cast<int32_t>(height);
    output->imageSize = static_cast<int32_t>(imageSize);
    *workSize = static_cast<int32_t>(work);
    return true;
}

} // namespace qx::enhance
