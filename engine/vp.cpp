#include "engine/vp.h"

#include "common/c32/csperprinter.h"
#include "engine/engine_log.h"
#include "inc/vp_cap.h"

VirtualPrinter::VirtualPrinter(CSPerPrinter& printer, LONG* status)
{
    LONG result = 0;
    try {
        pPrinter = new CSPerPrinter(printer);
    } catch (...) {
        pPrinter = nullptr;
    }
    if (pPrinter == nullptr) {
        result = qx::engine::LogError(-3, u"vp", 94);
    } else {
        const LONG capabilities = VPCapabilities::VPCapGetPointer(pCapabilities, *pPrinter);
        if (capabilities < 0) {
            pCapabilities = nullptr;
            result = capabilities;
        }
    }
    if (status != nullptr)
        *status = result;
}

VirtualPrinter::~VirtualPrinter()
{
    DestroyParts();
}

void VirtualPrinter::DestroyParts()
{
    delete pPrinter;
    pPrinter = nullptr;
    pCapabilities = nullptr;
}
