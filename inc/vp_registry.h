#pragma once
// The process-wide registry of virtual printers: at most one per printer identity, each with
// a busy mark and two cancel words (selector 0 the job as the application prints it,
// selector 1 the replay of a spool file). Every call is serialised by the system-wide mutex
// "QELTAvp". A virtual printer handed out by VPGetPointer is counted: it stays registered
// until VPDestroy has been called as often.
#include "platform/win/types.h"

class CSPerPrinter;
class VirtualPrinter;
struct DeviceContext;

inline constexpr int32_t kVPNotRegistered = -903;
inline constexpr int32_t kVPUnknownObject = -904;
inline constexpr int32_t kJobCancelled = -6;
inline constexpr DWORD kVPRegistrySlots = 10;

extern "C" {
// The printer's virtual printer, made and registered on first use; -903 when none can be
// registered (the constructor failed or all ten slots are taken).
int32_t VPGetPointer(CSPerPrinter* printer, VirtualPrinter** out);
// Lookup only; -903 with *out null when absent.
int32_t VPFindPointer(CSPerPrinter* printer, VirtualPrinter** out);
// Gives back one VPGetPointer; the last one unregisters and destroys the object. -904 when
// it is not registered.
int32_t VPDestroy(VirtualPrinter* vp);

// A busy mark is seen by every process of the machine root: TRUE also while a job of
// another process holds the printer's mark.
BOOL VPIsVPBusy(CSPerPrinter* printer);
int32_t VPSetVPBusy(CSPerPrinter* printer);
int32_t VPSetVPNotBusy(CSPerPrinter* printer);

// selector 0 or 1. -4 for a printer without an entry or another selector.
int32_t JvxSetCancelState(CSPerPrinter* printer, int32_t selector, int32_t value);
// Sets *value to 0 first.
int32_t JvxGetCancelState(CSPerPrinter* printer, int32_t selector, int32_t* value);

// -6 when the cancel word of the context's printer and selector is set, else 0 (also for a
// null context). The two last arguments are not read.
int32_t JvxCheckCancel(DeviceContext* dc, SHORT unused, HWND window);
}

namespace qx::engine {
// The module entry's part: made at process attach (once), freed at detach.
void CreateVPRegistry();
void DestroyVPRegistry();
} // namespace qx::engine
