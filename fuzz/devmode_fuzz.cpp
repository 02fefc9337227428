// DEVMODEs from applications, as the printer's user interface takes them in: merged into the
// printer's record and converted. No input may crash either, and every record they accept
// as the driver's must hold each private field within its range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_machine_root.h"
#include "fuzz/fuzz_printer.h"
#include "platform/spool/winddiui.h"
#include "ui/driverui/devmode/devmode_record.h"
#include "ui/driverui/devmode/ui_per_printer.h"
#include "ui/driverui/entry/driverui_exports.h"

namespace {

constexpr char16_t kPrinter[] = u"Fuzzed QX7";
CUIPerPrinter* g_printer = nullptr;
PRIVDEVMODE g_defaults;

void RequireInRange(const DEVMODEW* dm)
{
    PRIVDEVMODE copy;
    std::memcpy(&copy, dm, sizeof copy);
    if (!NormalizePrivateDevmode(copy))
        std::abort();
}

void Merge(const DEVMODEW* incoming)
{
    PRIVDEVMODE record = g_defaults;
    MergeDevmode(&record.dm, incoming, *g_printer);
    if (!IsValidDevmode(&record.dm))
        std::abort();
    RequireInRange(&record.dm);
}

void Convert(DEVMODEW* incoming)
{
    WCHAR name[] = u"Fuzzed QX7";
    PRIVDEVMODE out{};
    out.dm.dmSize = kDevmodePublicSize;
    out.dm.dmDriverExtra = kDevmodePrivateSize;
    LONG needed = kJobRecordSize;
    if (DrvConvertDevMode(name, incoming, &out.dm, &needed, CDM_CONVERT) && IsValidDevmode(&out.dm))
        RequireInRange(&out.dm);
    std::vector<BYTE> old(188 + kDevmodePrivateSize);
    needed = static_cast<LONG>(old.size());
    DrvConvertDevMode(name, incoming, reinterpret_cast<DEVMODEW*>(old.data()), &needed, CDM_CONVERT351);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::fuzz::UseOwnMachineRoot("qx-devmode-fuzz");
    qx::fuzz::InstallQx7Printer(kPrinter);
    PerPrinterErr error = PerPrinterOK;
    g_printer = new CUIPerPrinter(error, u"", kPrinter);
    if (error != PerPrinterOK)
        std::abort();
    SetDefaultDevmode(&g_defaults.dm, kPrinter);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A caller's DEVMODE holds the bytes its sizes claim; shorter inputs are no DEVMODE.
    if (size < offsetof(DEVMODEW, dmFields) + sizeof(DWORD))
        return 0;
    std::vector<BYTE> bytes(data, data + size);
    auto* incoming = reinterpret_cast<DEVMODEW*>(bytes.data());
    if (size_t{incoming->dmSize} + incoming->dmDriverExtra > size || incoming->dmSize < sizeof(DEVMODEW::dmDeviceName))
        return 0;
    Merge(incoming);
    Convert(incoming);
    return 0;
}
