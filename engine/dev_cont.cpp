// The device context's life: DCCreate fills it for a new, restarted or replayed job,
// DCGetVP binds the printer's virtual printer, DCDestroy empties it.
#include <new>

#include "common/c32/csfile.h"
#include "common/c32/csperprinter.h"
#include "common/csmemcollection.h"
#include "engine/dc_create.h"
#include "engine/engine_log.h"
#include "engine/imaging/plat_memory.h"
#include "engine/vp.h"
#include "inc/device_context.h"
#include "inc/vp_cap.h"
#include "inc/vp_registry.h"

namespace qx::engine {
namespace {

constexpr WCHAR kSource[] = u"dev_cont";
constexpr DWORD kMemBLimit = 1000000;
// Together 0x46E4. Saved flags of 0x2204 shrink to 0x2000 before the two rebuilt bits are added.
constexpr DWORD kRebuildClearedFlags = 0x0004 | 0x0020 | 0x0040 | 0x0080 | 0x0200 | 0x0400 | 0x4000;

// Leaves the collections, printer, capabilities and virtual printer alone, because a restart goes
// on using them. It leaves dwOptions alone too, so the job settings of a restart still find the
// options of the first pass.
void ResetJobState(DeviceContext& dc)
{
    dc.dwSpareA = 0;
    dc.adwBackEnd1541[0] = dc.adwBackEnd1541[1] = 0;
    dc.hGlobalA = dc.hGlobalB = dc.hGlobalC = nullptr;
    dc.lLastError = 0;
    dc.dwJobState = 0;
    dc.bPassState = 0;
    dc.dwSpareC = 0;
    dc.pSwapFile = nullptr;
    dc.xPageOffset = dc.yPageOffset = 0;
    dc.wValid = 1;
    dc.wSize = kDeviceContextSize;
}

// Takes the pointer by reference so that it ends up null, which makes a second release harmless.
void DeleteCollection(CSMemCollection*& collection)
{
    delete collection;
    collection = nullptr;
}

// The parts step 12 makes, released together when a later part fails.
void ReleaseBindings(DeviceContext& dc)
{
    DeleteCollection(dc.pMemA);
    DeleteCollection(dc.pMemB);
    DeleteCollection(dc.pMemBitmaps);
    DeleteCollection(dc.pMemC);
    delete dc.pPrinter;
    dc.pPrinter = nullptr;
    dc.pCapabilities = nullptr;
    dc.pVirtualPrinter = nullptr;
}

int32_t MakeCollections(DeviceContext& dc)
{
    dc.pMemA = new CSMemCollection();
    dc.pMemB = new CSMemCollection(kMemBLimit);
    dc.pMemBitmaps = new CSMemCollection();
    dc.pMemC = new CSMemCollection();
    return dc.pMemA && dc.pMemB && dc.pMemBitmaps && dc.pMemC ? 0 : kNoMemory;
}

// May fail with some parts already made; Create then releases them all together.
int32_t Bind(DeviceContext& dc, CSPerPrinter& printer, bool directCapabilities)
{
    if (MakeCollections(dc) < 0)
        return kNoMemory;
    // The record owns this object and deletes it on release; the caller's printer stays the
    // caller's.
    dc.pPrinter = new (std::nothrow) CSPerPrinter(printer);
    if (dc.pPrinter == nullptr)
        return kNoMemory;
    // Here the capabilities are looked up without a virtual printer. pVirtualPrinter stays null,
    // so DCGetVP can still bind one later.
    if (directCapabilities) {
        dc.pVirtualPrinter = nullptr;
        return VPCapabilities::VPCapGetPointer(dc.pCapabilities, *dc.pPrinter);
    }
    dc.pCapabilities = nullptr;
    const int32_t status = VPGetPointer(dc.pPrinter, &dc.pVirtualPrinter);
    if (status >= 0)
        dc.pCapabilities = dc.pVirtualPrinter->Capabilities();
    return status;
}

// Fills the record from the caller's job. The job settings run before the machine options, so they
// see dwOptions as it stood before this call.
int32_t TakeJob(DeviceContext& dc, CSPerPrinter& printer, const BYTE* devmodeAt239, const DCJOBFIELDS* job,
                const BYTE* devmodeAt224)
{
    if (devmodeAt239 == nullptr || job == nullptr || devmodeAt224 == nullptr)
        return kBadArgument;
    dc.dwCancelSelector = 0;
    VPCapabilities* capabilities = nullptr;
    // Missing capabilities do not fail the job: the job settings are told with a null pointer and
    // the machine options are skipped.
    if (VPCapabilities::VPCapGetPointer(capabilities, printer) < 0)
        capabilities = nullptr;
    ApplyJobSettings(dc, devmodeAt239, *job, devmodeAt224, capabilities);
    if (capabilities != nullptr)
        ApplyMachineOptions(dc, *capabilities);
    return 0;
}

// Resets the job state, takes the values from the job or keeps those of a rebuilt record, then
// binds the printer parts unless this is a restart.
int32_t Create(DWORD flags, DeviceContext& dc, CSPerPrinter& printer, const BYTE* devmodeAt239,
               const DCJOBFIELDS* job, const BYTE* devmodeAt224)
{
    ResetJobState(dc);
    // A rebuilt record already holds its job values, so the three job pointers are not looked at
    // and may be null.
    if (flags & kDCCreateRebuild) {
        dc.dwCancelSelector = 1;
        dc.dwFlags = (dc.dwFlags & ~kRebuildClearedFlags) | kDCFlagRebuilt | kDCFlagRebuiltImage;
    } else if (const int32_t status = TakeJob(dc, printer, devmodeAt239, job, devmodeAt224); status < 0) {
        return status;
    }
    // A restart keeps the bindings it has; binding again would overwrite the pointers to them.
    if (flags & kDCCreateRestart)
        return 0;
    const int32_t status = Bind(dc, printer, (flags & kDCCreateDirectCapabilities) != 0);
    if (status < 0)
        ReleaseBindings(dc);
    return status;
}

} // namespace
} // namespace qx::engine

using namespace qx::engine;

// Checks the request before it touches the record, so a refused flag or finish value leaves the
// record as it was.
extern "C" int32_t DCCreate(DWORD flags, DWORD finish, DeviceContext* dc, CSPerPrinter* printer,
                            const BYTE* devmodeAt239, const DCJOBFIELDS* job, const BYTE* devmodeAt224)
{
    // Answered before any pointer or the finish value is examined, so callers may pass null for
    // everything else.
    if (flags & kDCCreateSizeQuery)
        return kDeviceContextSize;
    if (!(flags & (kDCCreateNew | kDCCreateRebuild | kDCCreateRestart)))
        return LogError(-400, kSource, __LINE__);
    if (finish != kDCFinishReturn && finish != kDCFinishClearSpare)
        return LogError(-401, kSource, __LINE__);
    if (dc == nullptr || printer == nullptr)
        return kBadArgument;
    try {
        const int32_t status = Create(flags, *dc, *printer, devmodeAt239, job, devmodeAt224);
        if (finish == kDCFinishClearSpare)
            dc->dwSpareA = 0;
        return status;
    } catch (...) {
        // Exceptions must not cross the C interface; whatever Bind had made by then is released
        // first.
        ReleaseBindings(*dc);
        return kGuardFault;
    }
}

extern "C" int32_t DCGetVP(DeviceContext* dc)
{
    if (dc == nullptr)
        return kBadArgument;
    // A second call takes no second virtual printer, so the single VPDestroy in ReleaseEngineParts
    // matches the single VPGetPointer.
    if (dc->pVirtualPrinter != nullptr)
        return 0;
    // Capabilities from a direct lookup give way to those of the virtual printer, and stay null if
    // binding fails.
    dc->pCapabilities = nullptr;
    const int32_t status = VPGetPointer(dc->pPrinter, &dc->pVirtualPrinter);
    if (status >= 0)
        dc->pCapabilities = dc->pVirtualPrinter->Capabilities();
    return status;
}

namespace {

// The virtual printer goes before the printer object it was obtained with. The capabilities
// pointer is only cleared, since the record does not own it.
void ReleaseEngineParts(DeviceContext& dc)
{
    if (dc.pVirtualPrinter != nullptr)
        VPDestroy(dc.pVirtualPrinter);
    dc.pVirtualPrinter = nullptr;
    dc.pCapabilities = nullptr;
    delete dc.pPrinter;
    dc.pPrinter = nullptr;
    // Bitmaps still held keep their collection alive.
    if (dc.pMemBitmaps != nullptr && dc.pMemBitmaps->GetAmountAllocated() == 0)
        DeleteCollection(dc.pMemBitmaps);
    DeleteCollection(dc.pMemA);
    DeleteCollection(dc.pMemB);
    DeleteCollection(dc.pMemC);
}

// Unlocks before freeing, so the handle is expected to be locked. It is nulled afterwards, which
// lets DCDestroy run twice.
void FreeGlobal(HGLOBAL& handle)
{
    if (handle == nullptr)
        return;
    PlatUnlock(handle);
    PlatFree(handle);
    handle = nullptr;
}

} // namespace

// Bit 1 is required: 2 alone is refused as unusable, 0 gets -402, and 3 goes ahead.
extern "C" int32_t DCDestroy(DeviceContext* dc, DWORD flags)
{
    if (!(flags & 1))
        return (flags & 2) ? LogError(kUnusableRequest, kSource, __LINE__) : LogError(-402, kSource, __LINE__);
    if (dc == nullptr)
        return kBadArgument;
    // This flag spares only the engine parts; the swap file and the global handles are released
    // either way.
    if (!(dc->dwFlags & kDCFlagKeepBindings))
        ReleaseEngineParts(*dc);
    // Like the bitmap collection, this one stays while anything in it is still allocated.
    if (dc->pMemExtra != nullptr && dc->pMemExtra->GetAmountAllocated() == 0)
        DeleteCollection(dc->pMemExtra);
    delete dc->pSwapFile;
    dc->pSwapFile = nullptr;
    FreeGlobal(dc->hGlobalA);
    FreeGlobal(dc->hGlobalB);
    FreeGlobal(dc->hGlobalC);
    return 0;
}
