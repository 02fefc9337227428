// A capability object made for, and matched against, a printer's identity.
#include "capdb/vp_cap_internal.h"
#include "common/c32/csperprinter.h"
#include "platform/win/wide_string.h"

using namespace qx::capdb;

namespace {

// Builds a VPCapabilities from the friendly name, port and driver name of a CSPerPrinter, and
// matches an existing one by friendly name and port alone. The names are passed as views, which
// own no text.
std::u16string_view Item(const CSPerPrinter& printer, DWORD item)
{
    return qx::View(printer.GetCStr(item));
}

} // namespace

VPCapabilities::VPCapabilities(CSPerPrinter& printer, LONG& error)
    : VPCapabilities(PrinterNames{.friendlyName = Item(printer, CSPerPrinterFriendlyName),
                                  .port = Item(printer, CSPerPrinterPortName),
                                  .modelName = Item(printer, CSPerPrinterDriverName)},
                     error)
{
}

int VPCapabilities::MatchPrinter(CSPerPrinter& printer)
{
    return HasNames(Item(printer, CSPerPrinterFriendlyName), Item(printer, CSPerPrinterPortName)) ? 1 : 0;
}

namespace qx::capdb {

VPCapabilities* CapabilitiesAccess::Create(CSPerPrinter& printer, LONG& error)
{
    // Set beforehand so that a failed allocation, which never reaches the constructor, still
    // reports an error.
    error = kLoadFailed;
    try {
        auto* capabilities = new VPCapabilities(printer, error);
        if (error == 0)
            return capabilities;
        // The constructor reports failure through error, so a finished object can still be
        // unusable. On success the caller owns the object.
        delete capabilities;
    } catch (...) {
    }
    return nullptr;
}

bool CapabilitiesAccess::Matches(VPCapabilities& capabilities, CSPerPrinter& printer)
{
    return capabilities.MatchPrinter(printer) != 0;
}

} // namespace qx::capdb
