/*
 * Keeps one zeroed ILWorld in a guarded memory block and moves it through its states. A job must
 * begin before a page opens, and saving or restoring needs an open page; calls out of order return
 * kILRefused and change nothing. Finishing a job releases what it holds and zeroes the record, so
 * the same block can serve another job. Deleting releases the same things before freeing the
 * block.
 */
#include "halftone/il_world_state.h"

#include "engine/imaging/plat_memory.h"
#include "halftone/il_capture.h"
#include "halftone/il_configuration.h"
#include "halftone/il_run_ahead.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

// Frees nothing: handles and pointers still held in the record are lost, so release them first.
void Wipe(ILWorld& world)
{
    std::memset(&world, 0, sizeof world);
}

void StopWorkers(ILWorld& world)
{
    // Deleting null is harmless, so this also suits a job that ran on one thread. Clearing
    // runAheadChosen lets the next job decide afresh.
    delete world.runAhead;
    world.runAhead = nullptr;
    world.runAheadChosen = 0;
}

} // namespace

int32_t ILCreateWorld(HGLOBAL* handle, ILWorld** world)
{
    *handle = nullptr;
    *world = nullptr;
    HGLOBAL block = nullptr;
    int32_t status = PlatAllocGuarded(sizeof(ILWorld), &block);
    void* bytes = nullptr;
    if (status >= 0)
        status = PlatLockGuarded(block, &bytes);
    if (status < 0) {
        PlatFree(block);
        return status;
    }
    auto* created = static_cast<ILWorld*>(bytes);
    Wipe(*created);
    *handle = block;
    *world = created;
    // Both outputs are already set, so if this fails the caller gets the error along with a world
    // it still has to delete.
    status = ILCaptureOpen(*created);
    created->toolkitFlag = 0;
    return status;
}

// A world whose job never ended still holds its configuration and capture.
int32_t ILDeleteWorld(HGLOBAL handle)
{
    void* bytes = nullptr;
    if (PlatLockGuarded(handle, &bytes) >= 0) {
        auto* world = static_cast<ILWorld*>(bytes);
        ILReleaseConfiguration(*world);
        ILCaptureClose(*world);
        StopWorkers(*world);
    }
    PlatUnlock(handle);
    return PlatFree(handle);
}

int32_t ILBeginJob(ILWorld& world)
{
    if (world.jobStarted)
        return kILRefused;
    world.jobStarted = 1;
    return kILOk;
}

int32_t ILFinishJob(ILWorld& world)
{
    if (!world.jobStarted)
        return kILRefused;
    const int32_t status = ILReleaseConfiguration(world);
    world.jobStarted = 0;
    ILCaptureClose(world);
    StopWorkers(world);
    // Comes last because the steps above need the handles and pointers in the record. It also
    // clears pageOpen, so a job may finish with its page open.
    Wipe(world);
    return status;
}

int32_t ILOpenPage(ILWorld& world)
{
    if (!world.jobStarted || world.pageOpen)
        return kILRefused;
    world.pageOpen = 1;
    world.firstBand = 1;
    world.paletteBuilt = 0;
    return kILOk;
}

int32_t ILClosePage(ILWorld& world)
{
    if (!world.jobStarted || !world.pageOpen)
        return kILRefused;
    world.pageOpen = 0;
    return kILOk;
}

int32_t ILSaveWorld(ILWorld& world, void* user)
{
    if (!world.pageOpen)
        return kILRefused;
    if (world.htcb.SaveData == nullptr)
        return kILFault;
    return world.htcb.SaveData(&world, sizeof world, user);
}

// The saved image comes from the host: only its counters, phases and flags are taken, and
// only when it was saved under the configuration in force. Pointers and handles stay ours.
int32_t ILRestoreWorld(ILWorld& world, void* user)
{
    if (!world.pageOpen)
        return kILRefused;
    if (world.htcb.RestoreData == nullptr)
        return kILFault;
    // Loading into a separate copy leaves the live world untouched when the host fails or the
    // image is refused.
    auto saved = std::make_unique<ILWorld>();
    const int32_t status = world.htcb.RestoreData(saved.get(), sizeof(ILWorld), user);
    if (status < 0)
        return status;
    // The saved pointer is an address from the time of saving; the comparison must read the planes
    // just loaded.
    saved->config.planes = saved->planes;
    // The plane count is tested before the comparison runs: 6 passes, 7 is refused.
    if (saved->configured != world.configured || saved->config.planeCount > kMaxPlanes ||
        (world.configured && !ILSameConfiguration(world, saved->config)))
        return kILRefused;
    world.perConfig.rowCounter = saved->perConfig.rowCounter;
    std::copy(std::begin(saved->band.phases), std::end(saved->band.phases), world.band.phases);
    std::copy(std::begin(saved->band.palette), std::end(saved->band.palette), world.band.palette);
    world.band.errorExtent = saved->band.errorExtent;
    world.band.errorRowsClear = saved->band.errorRowsClear;
    world.band.kHasMoreRows = saved->band.kHasMoreRows;
    world.band.directionCounter = saved->band.directionCounter;
    world.paletteBuilt = saved->paletteBuilt;
    world.firstBand = saved->firstBand;
    return status;
}

int32_t ILCountMemory(uint32_t* count, const ILConfiguration& configuration)
{
    // Planning on a temporary world leaves any running job's blocks alone.
    auto scratch = std::make_unique<ILWorld>();
    Wipe(*scratch);
    return ILPlanMemory(*scratch, configuration, count, false);
}
