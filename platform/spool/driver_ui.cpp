/*
 * Forwards printer user-interface calls to the module that the printer's driver names as its
 * configuration file. The printer's name leads to its record, then to its driver for the local
 * environment and so to the module's path. A UiModule loads that library for the length of one
 * call or longer, and an entry point is looked up in it by name. Callers without a printer handle
 * get one opened for the call and closed again afterwards.
 */
#include "platform/spool/driver_ui.h"

#include <optional>

#include "platform/spool/spool_call.h"
#include "platform/spool/spool_tables.h"
#include "platform/spool/ui_module.h"
#include "platform/store/registry_guard.h"
#include "platform/win/code_page.h"
#include "platform/win/wide_string.h"

namespace qx::spool {
namespace {

using store::db::Mode;
using store::db::Run;
using store::db::Session;

// The absolute path of the printer's driver user-interface module.
std::optional<std::filesystem::path> UiModulePath(std::u16string_view printerName)
{
    // The path stays empty when the printer, its driver or the configuration file is missing, and
    // also when the read fails, as the status is not looked at.
    std::optional<std::filesystem::path> path;
    store::Guarded([&]() -> LONG {
        return Run(Mode::Read, [&](Session& session) -> LONG {
            PrinterRecord printer;
            DriverInstall driver;
            // The order matters: the driver is searched by the name in the printer's record, which
            // the first lookup fills.
            if (tables::FindPrinter(session, printerName, printer) &&
                tables::FindDriver(session, printer.driver, LocalEnvironment(), driver) && !driver.configFile.empty())
                path = driver.directory / Utf16ToUtf8Lossless(driver.configFile);
            return ERROR_SUCCESS;
        });
    });
    return path;
}

using DocumentEventFn = INT(HANDLE, HDC, INT, ULONG, PVOID, ULONG, PVOID);
using DeviceCapabilitiesFn = DWORD(HANDLE, LPWSTR, WORD, PVOID, DEVMODEW*);
using DocumentPropertiesFn = LONG(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
using PrinterEventFn = BOOL(LPWSTR, INT, DWORD, LPARAM);

} // namespace

std::optional<std::u16string> HandlePrinterName(HANDLE printer)
{
    // The shared pointer keeps the handle's data alive here even if another thread closes the
    // printer meanwhile.
    const std::shared_ptr<PrinterHandle> handle = FindPrinterHandle(printer);
    if (!handle)
        return std::nullopt;
    // The name is copied into the result while the lock is held, so the caller gets a string of
    // its own.
    std::lock_guard lock(handle->mutex);
    return handle->name;
}

UiModule::UiModule(std::u16string_view printerName)
{
    // Nothing is reported when there is no path or the load fails. Callers find out by testing the
    // entry they ask for.
    if (const auto path = UiModulePath(printerName))
        module_ = LoadLibraryW(Utf8ToUtf16Lossless(path->string()).c_str());
}

UiModule::~UiModule()
{
    // Unloading makes the entry points obtained from this object invalid, so it must outlive the
    // calls made through them.
    if (module_ != nullptr)
        FreeLibrary(module_);
}

void RunPrinterInitializeEvent(std::u16string_view printerName)
{
    const UiModule module(printerName);
    if (auto* event = module.Entry<PrinterEventFn>("DrvPrinterEvent")) {
        // The entry takes a writable string, so it gets a private copy. A driver without this
        // entry is skipped silently.
        std::u16string name(printerName);
        event(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0);
    }
}

} // namespace qx::spool

using qx::spool::UiModule;

INT DocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut)
{
    return qx::CatchToLastError<INT>(DOCUMENTEVENT_FAILURE, [&]() -> INT {
        const auto name = qx::spool::HandlePrinterName(hPrinter);
        if (!name) {
            SetLastError(ERROR_INVALID_HANDLE);
            return DOCUMENTEVENT_FAILURE;
        }
        // The module is a local that lives until the lambda returns, so the driver's code stays
        // loaded throughout the call below.
        const UiModule module(*name);
        auto* entry = module.Entry<qx::spool::DocumentEventFn>("DrvDocumentEvent");
        return entry ? entry(hPrinter, hdc, iEsc, cbIn, pvIn, cbOut, pvOut) : DOCUMENTEVENT_FAILURE;
    });
}

INT DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR /*pPort*/, WORD fwCapability, LPWSTR pOutput, const DEVMODEW* pDevMode)
{
    return qx::CatchToLastError<INT>(-1, [&]() -> INT {
        HANDLE printer = nullptr;
        // The driver's entry wants a printer handle as well as the name, so one is opened for this
        // call alone.
        if (pDevice == nullptr || !OpenPrinterW(pDevice, &printer, nullptr))
            return -1;
        const UiModule module(qx::View(pDevice));
        auto* entry = module.Entry<qx::spool::DeviceCapabilitiesFn>("DrvDeviceCapabilities");
        std::u16string name(qx::View(pDevice));
        // The answer is kept in a variable so that the handle can be closed before returning. A
        // driver without the entry gives -1. The cast is there because the driver's signature
        // takes the device mode without const.
        const INT answer = entry ? static_cast<INT>(entry(printer, name.data(), fwCapability, pOutput,
                                                          const_cast<DEVMODEW*>(pDevMode)))
                                 : -1;
        ClosePrinter(printer);
        return answer;
    });
}

LONG DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, DEVMODEW* pDevModeOutput,
                         DEVMODEW* pDevModeInput, DWORD fMode)
{
    return qx::CatchToLastError<LONG>(-1, [&]() -> LONG {
        // Remembers a handle opened here. It stays null when the caller supplied one, and the
        // caller's handle is not closed.
        HANDLE opened = nullptr;
        if (hPrinter == nullptr) {
            if (pDeviceName == nullptr || !OpenPrinterW(pDeviceName, &opened, nullptr))
                return -1;
            hPrinter = opened;
        }
        const auto name = qx::spool::HandlePrinterName(hPrinter);
        LONG answer = -1;
        if (!name) {
            SetLastError(ERROR_INVALID_HANDLE);
        } else {
            // This scope unloads the module before a handle opened above is closed.
            const UiModule module(*name);
            if (auto* entry = module.Entry<qx::spool::DocumentPropertiesFn>("DrvDocumentProperties")) {
                // The caller's device name is preferred, with the handle's printer name as the
                // fallback. Either way the driver gets a copy it may write to.
                std::u16string device = pDeviceName != nullptr ? std::u16string(pDeviceName) : *name;
                answer = entry(hWnd, hPrinter, device.data(), pDevModeOutput, pDevModeInput, fMode);
            }
        }
        if (opened != nullptr)
            ClosePrinter(opened);
        return answer;
    });
}
