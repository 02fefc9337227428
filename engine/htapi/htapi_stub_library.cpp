// A stand-in halftoning library for the binding tests: every entry counts its calls. Built
// once without "ILMemoryReq" and once with an "ILSetHTCB" that fails.
#include <cstdint>

#include "inc/halftone_contract.h"

namespace {
// Counts only the entries made by HTAPI_STUB_ENTRY. The setup entries stay out, so a test can
// expect 0 after a module was constructed.
int entryCalls = 0;
int deinitCalls = 0;
// Made-up addresses that are never dereferenced here. The handle must not be null, or
// HTAPIModule::DeleteWorld would skip ILDeinitWorld and deinitCalls would stay 0.
ILWorld* const kStubWorld = reinterpret_cast<ILWorld*>(uintptr_t{0x1000});
HGLOBAL const kStubHandle = reinterpret_cast<HGLOBAL>(uintptr_t{0x2000});
} // namespace

extern "C" {
__attribute__((visibility("default"))) int StubEntryCalls()
{
    return entryCalls;
}
__attribute__((visibility("default"))) int StubDeinitCalls()
{
    return deinitCalls;
}

__attribute__((visibility("default"))) int32_t ILInitWorld(HGLOBAL* handle, ILWorld** world)
{
    *handle = kStubHandle;
    *world = kStubWorld;
    return 0;
}
__attribute__((visibility("default"))) int32_t ILDeinitWorld(HGLOBAL* /*handle*/)
{
    // The handle is not looked at, so a second call from the module would show as a count of 2.
    ++deinitCalls;
    return 0;
}
__attribute__((visibility("default"))) int32_t ILSetHTCB(ILWorld* /*world*/, const HTCB* /*table*/)
{
#ifdef HTAPI_STUB_FAIL_HTCB
    // A negative status makes StartWorld fail after the world exists, which is the path that has
    // to delete it.
    return kILRefused;
#else
    return 0;
#endif
}
#define HTAPI_STUB_ENTRY(name, ...)                                                                                 \
    __attribute__((visibility("default"))) int32_t name(__VA_ARGS__)                                               \
    {                                                                                                              \
        ++entryCalls;                                                                                              \
        return 0;                                                                                                  \
    }
// The names must match the strings BindEntries looks up; the build without ILMemoryReq shows what
// one missing name does.
HTAPI_STUB_ENTRY(ILStartJob, ILWorld*)
HTAPI_STUB_ENTRY(ILEndJob, ILWorld*)
HTAPI_STUB_ENTRY(ILStartPage, ILWorld*)
HTAPI_STUB_ENTRY(ILEndPage, ILWorld*)
HTAPI_STUB_ENTRY(ILFlushRasters, ILWorld*)
HTAPI_STUB_ENTRY(ILSetConfiguration, ILWorld*, ILConfiguration*)
HTAPI_STUB_ENTRY(ILHalfToneBand, ILWorld*, uint32_t, void*)
HTAPI_STUB_ENTRY(ILSkipWhiteSpace, ILWorld*, uint32_t)
HTAPI_STUB_ENTRY(ILSaveState, ILWorld*, void*)
HTAPI_STUB_ENTRY(ILRestoreState, ILWorld*, void*)
#ifndef HTAPI_STUB_NO_MEMORY_REQ
HTAPI_STUB_ENTRY(ILMemoryReq, uint32_t*, const ILConfiguration*)
#endif
}
