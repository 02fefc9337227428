// QELTAIMG's exports. Every export but ILVersion runs inside a guard that turns any
// exception into -16; a null pointer where the library needs an object gives -16 too,
// the result of the fault it would otherwise cause.
#include "engine/imaging/plat_resources.h"
#include "halftone/il_band.h"
#include "halftone/il_configuration.h"
#include "halftone/il_resources.h"
#include "halftone/il_world_state.h"

#include <cstring>

// C linkage gives the plain names callers look up, and lets an export share its name with the
// internal C++ function it calls. The attribute keeps the symbol visible even when the build hides
// symbols by default.
#define IL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// For exports that have no world yet, delete one or do not need one. The body's own result passes
// through unchanged, and noexcept holds because the handler takes every C++ exception before a C
// caller could meet it.
template <class Body>
int32_t Guarded(Body body) noexcept
{
    try {
        return body();
    } catch (...) {
        return kILFault;
    }
}

// A fault may leave the world half changed, so it is not used again.
template <class Body>
int32_t WithWorld(ILWorld* world, Body body) noexcept
{
    // Nothing in these exports clears the mark, so after a fault every call on the world gives
    // -16, ILRestoreState included. ILDeinitWorld goes by the handle and does not look at the
    // mark, so the world can still be deleted.
    if (world == nullptr || world->unusable)
        return kILFault;
    try {
        return body(*world);
    } catch (...) {
        // Only an exception marks the world. A body that returns kILFault itself, as for a null
        // table, leaves it usable.
        world->unusable = 1;
        return kILFault;
    }
}

BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    // A handle that is already set stays. The other reasons need no work, and the load is never
    // refused.
    if (reason == DLL_PROCESS_ATTACH && PlatModuleHandle() == nullptr)
        PlatSetModuleHandle(instance);
    return TRUE;
}

} // namespace

QX_MODULE_RESOURCES(kHalftoneResources)
QX_MODULE(DllMain)

IL_EXPORT int32_t ILInitWorld(HGLOBAL* handle, ILWorld** world)
{
    return Guarded([&] { return handle != nullptr && world != nullptr ? ILCreateWorld(handle, world) : kILFault; });
}

IL_EXPORT int32_t ILDeinitWorld(HGLOBAL* handle)
{
    return Guarded([&] {
        if (handle == nullptr)
            return kILFault;
        // A handle that is already cleared counts as success, so calling this twice does no harm.
        if (*handle == nullptr)
            return kILOk;
        // The handle is cleared whatever status the deletion returns, so the caller cannot use it
        // again by mistake. The status is kept first because it still has to be returned.
        const int32_t status = ILDeleteWorld(*handle);
        *handle = nullptr;
        return status;
    });
}

IL_EXPORT int32_t ILSetHTCB(ILWorld* world, const HTCB* table)
{
    return WithWorld(world, [&](ILWorld& w) {
        if (table == nullptr)
            return kILFault;
        // Copies the table itself, so the caller may reuse or free it afterwards, but the
        // functions it points to must stay callable.
        w.htcb = *table;
        return kILOk;
    });
}

IL_EXPORT int32_t ILStartJob(ILWorld* world)
{
    return WithWorld(world, [](ILWorld& w) { return ILBeginJob(w); });
}

IL_EXPORT int32_t ILEndJob(ILWorld* world)
{
    return WithWorld(world, [](ILWorld& w) { return ILFinishJob(w); });
}

IL_EXPORT int32_t ILStartPage(ILWorld* world)
{
    return WithWorld(world, [](ILWorld& w) { return ILOpenPage(w); });
}

IL_EXPORT int32_t ILEndPage(ILWorld* world)
{
    return WithWorld(world, [](ILWorld& w) { return ILClosePage(w); });
}

IL_EXPORT int32_t ILSetConfiguration(ILWorld* world, ILConfiguration* configuration)
{
    return WithWorld(world, [&](ILWorld& w) {
        // The arguments are references, so this picks the internal function of the same name and
        // not the export, which takes pointers. Passing pointers here would make the export call
        // itself.
        return configuration != nullptr ? ILSetConfiguration(w, *configuration) : kILFault;
    });
}

IL_EXPORT int32_t ILHalfToneBand(ILWorld* world, uint32_t rows, void* user)
{
    return WithWorld(world, [&](ILWorld& w) { return ILHalfToneBand(w, rows, user); });
}

IL_EXPORT int32_t ILSkipWhiteSpace(ILWorld* world, uint32_t rows)
{
    return WithWorld(world, [&](ILWorld& w) { return ILSkipWhiteSpace(w, rows); });
}

// The library holds no rows between calls.
IL_EXPORT int32_t ILFlushRasters(ILWorld* world)
{
    // Still passes through the guard, so a null or unusable world is reported and not answered
    // with success.
    return WithWorld(world, [](ILWorld&) { return kILOk; });
}

IL_EXPORT int32_t ILSaveState(ILWorld* world, void* user)
{
    return WithWorld(world, [&](ILWorld& w) { return ILSaveWorld(w, user); });
}

IL_EXPORT int32_t ILRestoreState(ILWorld* world, void* user)
{
    return WithWorld(world, [&](ILWorld& w) { return ILRestoreWorld(w, user); });
}

// Answers from the configuration alone, so a caller can ask before it has a world.
IL_EXPORT int32_t ILMemoryReq(uint32_t* count, const ILConfiguration* configuration)
{
    return Guarded([&] {
        return count != nullptr && configuration != nullptr ? ILCountMemory(count, *configuration) : kILFault;
    });
}

IL_EXPORT int32_t ILVersion(char* buffer)
{
    if (buffer == nullptr)
        return kILFault;
    // Copies a fixed number of bytes whatever the length of the text, so the caller's buffer must
    // hold kILVersionBufferSize bytes. Nothing here can throw, which is why no guard is needed.
    std::memcpy(buffer, kILVersionText, kILVersionBufferSize);
    return kILOk;
}

// Pointer converters of the 16-bit toolkit interface: every pointer is already flat.
IL_EXPORT void* Convert1616ChunkyPtrto032ChunkyPtr(void* pointer)
{
    return pointer;
}
IL_EXPORT void* Convert1616Index8Ptrto032Index8Ptr(void* pointer)
{
    return pointer;
}
IL_EXPORT void* Convert1616RGB32Ptrto032RGB32Ptr(void* pointer)
{
    return pointer;
}
IL_EXPORT void* Convert1616Rasterto032RasterPtr(void* pointer)
{
    return pointer;
}
IL_EXPORT void* Convert1616DyePtrto032DyePtr(void* pointer)
{
    return pointer;
}
IL_EXPORT void* Convert1616PlanePtrto032PlanePtr(void* pointer)
{
    return pointer;
}

// Default toolkit callbacks.
IL_EXPORT int32_t TKHTCBSendRasterMayYield(void*, void*)
{
    // Zero where the row and data callbacks below refuse: there is nothing to deliver, so doing
    // nothing is no failure.
    return 0;
}
IL_EXPORT int32_t TKHTCBGetInputRasterChunkyRow(void*, void*, void*)
{
    // Refuses without touching its arguments, so that a default left in place cannot pass for a
    // row that was delivered. The other defaults that move data do the same.
    return kILRefused;
}
IL_EXPORT int32_t TKHTCBGetInputRasterIndex8(void*, void*, void*)
{
    return kILRefused;
}
IL_EXPORT int32_t TKHTCBGetInputRaster32(void*, void*, void*)
{
    return kILRefused;
}
IL_EXPORT int32_t TKHTCBGetKVRaster(void*, void*, void*)
{
    return kILRefused;
}
IL_EXPORT int32_t TKHTCBSendKVRaster(void*, void*, void*)
{
    return kILRefused;
}
IL_EXPORT int32_t TKHTCBSaveData(void*, void*, void*, void*)
{
    return kILRefused;
}
IL_EXPORT int32_t TKHTCBRestoreData(void*, void*, void*, void*)
{
    return kILRefused;
}
IL_EXPORT int32_t TKHTCBGetIndexColor(void*, void*, void*)
{
    // Gives 0 and not kILRefused, unlike the callbacks that move data.
    return 0;
}
