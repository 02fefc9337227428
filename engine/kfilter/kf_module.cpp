/*
 * Keeps one filter context in a locked memory block and passes rows through it. Configure has to
 * succeed first; Process and Flush refuse while there is no context. An unchanged configuration
 * keeps the context and the row held inside it, while any other valid request releases the block
 * before building a new one. The destructor releases whatever is left.
 */
#include "engine/kfilter/kf_module.h"

#include <algorithm>

#include "engine/imaging/plat_memory.h"
#include "engine/kfilter/kf_filter.h"

namespace {

constexpr uint16_t kFilterPlanes = 4;

bool SamePlane(const ILPlaneDesc& a, const ILPlaneDesc& b)
{
    return a.ink == b.ink && a.levels == b.levels && a.xResolution == b.xResolution &&
           a.yResolution == b.yResolution;
}

} // namespace

KFModule::~KFModule()
{
    Release();
}

// Compares the planes by value against the saved copy, so the caller may pass another array with
// equal contents. It reads four planes, which Configure has checked for beforehand.
bool KFModule::SameAs(const KFConfiguration& c) const
{
    return configured_ && context_ != nullptr && c.planeCount == last_.planeCount && c.printMode == last_.printMode &&
           c.media == last_.media && c.blackRowBytes == last_.blackRowBytes &&
           c.colourRowBytes == last_.colourRowBytes &&
           std::equal(lastPlanes_.begin(), lastPlanes_.end(), c.planes, SamePlane);
}

void KFModule::Release()
{
    // The context lies inside the locked block, so it is shut down before the unlock, and the
    // unlock comes before the free. A block that was allocated but never locked is only freed.
    if (context_ != nullptr) {
        KFDeinit(context_);
        PlatUnlock(block_);
    }
    if (block_ != nullptr)
        PlatFree(block_);
    block_ = nullptr;
    context_ = nullptr;
    configured_ = false;
    pending_ = false;
}

int32_t KFModule::Configure(const KFConfiguration& configuration)
{
    if (configuration.planes == nullptr || configuration.planeCount != kFilterPlanes)
        return kKFRefused;
    if (SameAs(configuration))
        return 0;
    // Any held row is dropped here, even if the new configuration is then refused.
    Release();
    const uint32_t size =
        KFGetBuffSize(configuration.planes, configuration.blackRowBytes, configuration.colourRowBytes);
    if (size == 0)
        return kKFRefused;
    int32_t status = PlatAllocGuarded(size, &block_);
    if (status >= 0)
        status = PlatLockGuarded(block_, &context_);
    if (status >= 0)
        status = KFInit(context_, configuration.printMode, configuration.media, configuration.planes,
                        configuration.blackRowBytes, configuration.colourRowBytes);
    // Release copes with each stage of failure: no block, a block without a lock, or a locked
    // block that KFInit refused.
    if (status < 0) {
        Release();
        return status;
    }
    last_ = configuration;
    std::copy_n(configuration.planes, kFilterPlanes, lastPlanes_.begin());
    // Points at the module's own copy, because the caller's array need not outlive the call.
    last_.planes = lastPlanes_.data();
    configured_ = true;
    return 0;
}

int32_t KFModule::Process(KVRaster* raster, int32_t* produced)
{
    *produced = 0;
    if (context_ == nullptr)
        return kKFRefused;
    // The same raster serves as input and output, which works because the filter copies the input
    // into its context before it writes the held row out.
    const int32_t result = KFProcessRaster(context_, raster, raster, 0);
    if (result < 0)
        return result;
    *produced = result;
    // Set even when nothing was produced, since the row just taken in is now the held one.
    pending_ = true;
    return 0;
}

int32_t KFModule::Flush(KVRaster* raster, int32_t* produced)
{
    *produced = 0;
    if (context_ == nullptr)
        return kKFRefused;
    const int32_t result = KFFlush(context_, raster, 0);
    if (result < 0)
        return result;
    *produced = result;
    pending_ = false;
    return 0;
}
