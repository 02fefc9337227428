// A printer driver user-interface module for the spooler's tests: records the calls the
// spooler makes into it and answers with fixed values.
#include <cstdint>

#include "platform/module/module.h"
#include "platform/spool/testmodules/ui_calls.h"

namespace {

// The one record that the four driver functions append to; CallsOfUi hands out its address, so
// whoever loaded the module can read it or reset it.
qx::spool::test::UiCalls calls;

BOOL PrinterEvent(LPWSTR name, INT event, DWORD flags, LPARAM parameter)
{
    // A null name is recorded as an empty one, so the two look alike in the record.
    calls.printerEvents.push_back({name != nullptr ? name : u"", event, flags, parameter});
    return TRUE;
}

INT DocumentEvent(HANDLE printer, HDC, INT event, ULONG inputSize, PVOID input, ULONG outputSize, PVOID output)
{
    // The buffers are noted by address and size only: nothing is read from `input` or written to
    // `output`.
    calls.documentEvents.push_back({printer, event, inputSize, input, outputSize, output});
    return 1;
}

DWORD DeviceCapabilities(HANDLE printer, LPWSTR name, WORD capability, PVOID output, void* devmode)
{
    calls.capabilities.push_back({printer, name != nullptr ? name : u"", capability, output, devmode});
    return 42;
}

LONG DocumentProperties(HWND, HANDLE printer, LPWSTR name, void* output, void* input, DWORD mode)
{
    // Like the other functions, leaves `output` untouched, so a caller gets only the fixed return
    // value.
    calls.properties.push_back({printer, name != nullptr ? name : u"", output, input, mode});
    return 1508;
}

qx::spool::test::UiCalls* CallsOfUi()
{
    return &calls;
}

template <class Function>
FARPROC Address(Function* function)
{
    // The cast drops the signature, so a caller has to cast back to the function's real type
    // before calling it.
    return reinterpret_cast<FARPROC>(function);
}

const QxExportEntry kExports[] = {
    {1, "DrvPrinterEvent", Address(&PrinterEvent)},
    {2, "DrvDocumentEvent", Address(&DocumentEvent)},
    {3, "DrvDeviceCapabilities", Address(&DeviceCapabilities)},
    {4, "DrvDocumentProperties", Address(&DocumentProperties)},
    {5, "SpoolTestUiCalls", Address(&CallsOfUi)},
};

} // namespace

QX_MODULE_EXPORTS(kExports)
