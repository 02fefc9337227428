// A stand-in for QELTAGUI with some of its ordinals missing: records each call's arguments
// and answers as the test set.
#include <cstdint>
#include <initializer_list>

#include "kmd/testmodules/gui_log.h"
#include "platform/module/module.h"

namespace {

// Offers a printer driver UI's entry points by ordinal and name, but does none of their work: each
// packs its arguments into one shared log and returns the answer set for its ordinal. A test gets
// the log's address from the export at ordinal 200, sets answers there before the calls and reads
// the recorded calls afterwards.
kmt::GuiLog guiLog;

template <class Result>
Result Record(int ordinal, std::initializer_list<uintptr_t> arguments)
{
    guiLog.calls.push_back({ordinal, arguments});
    // Answers are looked up by ordinal, so the number a function passes has to match its entry in
    // kExports.
    return static_cast<Result>(guiLog.answers[ordinal]);
}

uintptr_t Arg(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

uintptr_t Arg(int64_t value)
{
    // Signed values keep their sign: an event of -1 is recorded as all one bits, while a DWORD is
    // zero-extended.
    return static_cast<uintptr_t>(value);
}

LONG DevicePropertySheets(void* info, intptr_t lParam)
{
    return Record<LONG>(1, {Arg(info), Arg(lParam)});
}

LONG DocumentPropertySheets(void* info, intptr_t lParam)
{
    return Record<LONG>(2, {Arg(info), Arg(lParam)});
}

LONG DocumentProperties(void* window, void* printer, void* name, void* output, void* input, DWORD mode)
{
    return Record<LONG>(3, {Arg(window), Arg(printer), Arg(name), Arg(output), Arg(input), Arg(mode)});
}

BOOL DevQueryPrintEx(void* info)
{
    return Record<BOOL>(5, {Arg(info)});
}

BOOL ConvertDevMode(void* name, void* input, void* output, void* needed, DWORD mode)
{
    return Record<BOOL>(7, {Arg(name), Arg(input), Arg(output), Arg(needed), Arg(mode)});
}

BOOL PrinterEvent(void* name, INT event, DWORD flags, intptr_t lParam)
{
    return Record<BOOL>(8, {Arg(name), Arg(event), Arg(flags), Arg(lParam)});
}

kmt::GuiLog* LogOfGui()
{
    return &guiLog;
}

template <class Function>
FARPROC Address(Function* function)
{
    return reinterpret_cast<FARPROC>(function);
}

// Ordinals 4 and 6 have no entry, so looking them up finds nothing.
const QxExportEntry kExports[] = {
    {1, "DrvDevicePropertySheets", Address(&DevicePropertySheets)},
    {2, "DrvDocumentPropertySheets", Address(&DocumentPropertySheets)},
    {3, "DrvDocumentProperties", Address(&DocumentProperties)},
    {5, "DevQueryPrintEx", Address(&DevQueryPrintEx)},
    {7, "DrvConvertDevMode", Address(&ConvertDevMode)},
    {8, "DrvPrinterEvent", Address(&PrinterEvent)},
    {200, "KmtGui", Address(&LogOfGui)},
};

} // namespace

QX_MODULE_EXPORTS(kExports)
