#pragma once
// One physical printer inside one process, found through the registry (inc/vp_registry.h).
// This holds the printer's identity and capability binding; the encapsulator, the per-job
// renderer and the job and page calls join it with the render pipeline.
#include "platform/win/types.h"

class CSPerPrinter;
class VPCapabilities;

class VirtualPrinter {
public:
    // status: 0, -3 when the identity cannot be copied, or the capability lookup's failure.
    VirtualPrinter(CSPerPrinter& printer, LONG* status);
    ~VirtualPrinter();
    VirtualPrinter(const VirtualPrinter&) = delete;
    VirtualPrinter& operator=(const VirtualPrinter&) = delete;

    // Deletes the parts the object owns; the registry frees the object afterwards.
    void DestroyParts();

    VPCapabilities* Capabilities() const { return pCapabilities; }

private:
    VPCapabilities* pCapabilities = nullptr;
    CSPerPrinter* pPrinter = nullptr;
};
