/*
 * Passes a document's job calls on to its virtual printer with status codes unchanged, and checks
 * the printer's capabilities before manual duplex. The forwarding functions use vp as given, so it
 * must not be null.
 */
#include "engine/doc/doc_printer.h"

#include "engine/engine_log.h"
#include "inc/capability_records.h"
#include "inc/device_context.h"
#include "inc/jvx_error.h"
#include "inc/vp_cap.h"

namespace {

// A model whose first basic word is 1 has no way to turn the sheets over by hand.
constexpr SHORT kNoManualDuplex = 1;

} // namespace

int32_t DocVPStartJob(VirtualPrinter* vp, DeviceContext* dc, DWORD* token)
{
    return vp->StartJob(dc, token);
}

int32_t DocVPEndJob(VirtualPrinter* vp, DeviceContext* dc, DWORD token)
{
    return vp->EndJob(dc, token);
}

int32_t DocVPAbortJob(VirtualPrinter* vp, DeviceContext* dc, CANCEL_STATE cancelState, DRIVER_MODE driverMode)
{
    return vp->AbortJob(dc, cancelState, driverMode);
}

int32_t DocVPSendSpecialCommand(VirtualPrinter* vp, DeviceContext* dc, DWORD command, DWORD argument)
{
    return vp->SendSpecialCommand(dc, command, argument);
}

int32_t DocVPEmitBlankPage(VirtualPrinter* vp, DeviceContext* dc)
{
    return vp->EmitBlankPage(dc);
}

// Refuses only when the basic record was read and its first word is 1. Missing or unreadable
// capabilities count as no refusal, so the job goes on.
bool DocVPRefusesManualDuplex(VirtualPrinter* vp, DeviceContext* dc)
{
    BASICINFO basic{};
    VPCapabilities* caps = vp->Capabilities();
    if (caps == nullptr || caps->GetBasicInfo(&basic) < 0 || basic.sBasicWord1 != kNoManualDuplex)
        return false;
    // The error is raised here; DocumentComplete only sees true and turns it into -6.
    JvxHandleError(qx::engine::kUnusableRequest, dc->pPrinter);
    return true;
}
