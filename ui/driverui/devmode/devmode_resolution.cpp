/*
 * Sets the resolution words of a job record from the printer's capabilities and the record's media
 * type, print quality and layout. SetDevmodeResolution refreshes the application fix fields first,
 * because one of the fix bits overrides the layout's choice of resolution. It then writes the
 * public words, the private words and last the GDI words, which are copied from the public ones on
 * both the success and the failure path.
 */
#include <cstring>

#include "inc/asfx.h"
#include "inc/vp_cap.h"
#include "ui/driverui/devmode/devmode_record.h"

namespace {

// Layouts whose page the engine draws at a quarter of the print resolution.
bool IsQuarterResolutionLayout(WORD layout)
{
    switch (layout) {
    case kLayoutFitSmall:
    case kLayoutFitToPaper:
    case kLayoutPoster:
    case kLayoutPagesPerSheet:
    case kLayoutScaled:
    case kLayoutFirstHalf:
    case kLayoutSecondHalf:
        return true;
    default:
        return false;
    }
}

void CopyGdiResolution(PRIVDEVMODE& record)
{
    record.pdmGdiXRes = static_cast<WORD>(record.dm.dmPrintQuality);
    record.pdmGdiYRes = static_cast<WORD>(record.dm.dmYResolution);
}

} // namespace

void FillApplicationFields(PRIVDEVMODE& record)
{
    // The name sits at an odd offset in the record, so the call works on aligned locals, and the
    // results are copied back afterwards.
    WCHAR module[32];
    std::memcpy(module, record.pdmAppModule, sizeof module);
    module[31] = u'\0';
    DWORD bits = record.pdmAppFixBits;
    DWORD value = record.pdmAppFixValue;
    GetASFXValues(module, bits, value);
    // The call had a writable buffer, so the last character is cleared again before the name is
    // stored.
    module[31] = u'\0';
    std::memcpy(record.pdmAppModule, module, sizeof module);
    record.pdmAppFixBits = bits;
    record.pdmAppFixValue = value;
}

int32_t SetDevmodeResolution(DEVMODEW* dm, CSPerPrinter& printer)
{
    PRIVDEVMODE& record = RecordOf(dm);
    FillApplicationFields(record);
    VPCapabilities* caps = nullptr;
    Res_2d resolution{};
    LONG status = VPCapabilities::VPCapGetPointer(caps, printer);
    if (status >= 0 && caps != nullptr)
        status = caps->GetGDIRes(record.pdmMediaType, record.pdmPrintQuality, record.pdmFlags, &resolution);
    // Without a print mode the resolution words cannot be known: leave the public ones.
    if (status < 0 || caps == nullptr || resolution.x <= 0 || resolution.y <= 0) {
        // The GDI words still follow the public words left in place. A non-negative status with no
        // capabilities or a zero resolution is returned as -1.
        CopyGdiResolution(record);
        return status < 0 ? status : -1;
    }
    if ((record.pdmAppFixBits & kFixLowResolution) != 0) {
        record.dm.dmPrintQuality = kLowResolution;
        record.dm.dmYResolution = kLowResolution;
    } else if (IsQuarterResolutionLayout(record.pdmLayout)) {
        // A 600 by 600 mode gives public and GDI words of 150, while pdmXRes and pdmYRes below
        // keep 600.
        record.dm.dmPrintQuality = static_cast<SHORT>(resolution.x / 4);
        record.dm.dmYResolution = static_cast<SHORT>(resolution.y / 4);
    } else {
        record.dm.dmPrintQuality = resolution.x;
        record.dm.dmYResolution = resolution.y;
    }
    record.pdmXRes = static_cast<WORD>(resolution.x);
    record.pdmYRes = static_cast<WORD>(resolution.y);
    CopyGdiResolution(record);
    return 0;
}
