// Printer data: typed values under the printer's registry key, "PrinterDriverData"
// for the plain forms, the named key for the Ex forms.
#include <cstring>

#include "platform/spool/spool_call.h"
#include "platform/spool/spool_tables.h"
#include "platform/store/settings.h"
#include "platform/win/wide_string.h"

using namespace qx::spool;
using qx::store::SettingsKey;
using qx::View;

namespace {

// The plain forms differ from the Ex forms only in passing this key, so a value set through one is
// found through the other.
constexpr const char16_t* kDriverDataKey = u"PrinterDriverData";

// Runs work(PrinterHandle&) -> LONG with the handle locked; the result is an error code.
template <class Work>
DWORD WithPrinterData(HANDLE hPrinter, LPCWSTR keyName, Work&& work) noexcept
{
    // The key name is appended to the printer's path, so an empty one would name no key below it.
    // It is refused before the handle is looked up, and so wins over a bad handle.
    if (View(keyName).empty())
        return ERROR_INVALID_PARAMETER;
    // The function is noexcept, so an exception that got past these handlers would end the
    // process.
    try {
        std::shared_ptr<PrinterHandle> printer = FindPrinterHandle(hPrinter);
        if (!printer)
            return ERROR_INVALID_HANDLE;
        // Held until the work is done, so calls on one handle take turns. Each open makes its own
        // PrinterHandle and mutex, so two handles to the same printer do not wait for each other
        // here.
        std::lock_guard lock(printer->mutex);
        SettingsKey key(qx::store::Scope::Machine, PrinterKeyPath(printer->name) + u"\\" + std::u16string(keyName));
        return static_cast<DWORD>(work(*printer, key));
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        return ERROR_GEN_FAILURE;
    }
}

// Reads the whole value first, then reports size and type before looking at the caller's room. A
// 4-byte value with a 2-byte buffer sets `needed` to 4, copies nothing and returns
// ERROR_MORE_DATA; a null buffer of size 0 therefore serves as a size query.
DWORD GetData(HANDLE hPrinter, LPCWSTR keyName, LPCWSTR valueName, LPDWORD type, LPBYTE data, DWORD size,
              LPDWORD needed)
{
    if (!needed || (!data && size != 0))
        return ERROR_INVALID_PARAMETER;
    return WithPrinterData(hPrinter, keyName, [&](PrinterHandle&, const SettingsKey& key) -> LONG {
        qx::store::Value value;
        // A failed read returns before `needed` and `type` are written, so they keep what the
        // caller had in them.
        if (LONG status = key.Get(View(valueName), value); status != ERROR_SUCCESS)
            return status;
        *needed = static_cast<DWORD>(value.data.size());
        if (type)
            *type = value.type;
        if (size < value.data.size())
            return ERROR_MORE_DATA;
        // An empty value can get here with a null buffer, which memcpy must not be given even for
        // zero bytes.
        if (!value.data.empty())
            std::memcpy(data, value.data.data(), value.data.size());
        return ERROR_SUCCESS;
    });
}

DWORD SetData(HANDLE hPrinter, LPCWSTR keyName, LPCWSTR valueName, DWORD type, const BYTE* data, DWORD size)
{
    if (!data && size != 0)
        return ERROR_INVALID_PARAMETER;
    return WithPrinterData(hPrinter, keyName, [&](PrinterHandle& printer, const SettingsKey& key) -> LONG {
        // The right comes from the handle as it was opened. Reading has no such test, so any open
        // handle may read.
        if (!(printer.access & PRINTER_ACCESS_ADMINISTER))
            return ERROR_ACCESS_DENIED;
        // A null pointer passes the check above only with size 0, and is stored as a value without
        // bytes.
        return key.Set(View(valueName), type, std::span<const BYTE>(data, data ? size : 0));
    });
}

// Deleting needs the same right as writing; the store's own status, such as a value not found,
// goes back unchanged.
DWORD DeleteData(HANDLE hPrinter, LPCWSTR keyName, LPCWSTR valueName)
{
    return WithPrinterData(hPrinter, keyName, [&](PrinterHandle& printer, const SettingsKey& key) -> LONG {
        if (!(printer.access & PRINTER_ACCESS_ADMINISTER))
            return ERROR_ACCESS_DENIED;
        return key.Delete(View(valueName));
    });
}

} // namespace

extern "C" DWORD GetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                                 LPDWORD pcbNeeded)
{
    return GetData(hPrinter, kDriverDataKey, pValueName, pType, pData, nSize, pcbNeeded);
}

extern "C" DWORD GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                                   DWORD nSize, LPDWORD pcbNeeded)
{
    return GetData(hPrinter, pKeyName, pValueName, pType, pData, nSize, pcbNeeded);
}

extern "C" DWORD SetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, DWORD Type, const BYTE* pData, DWORD cbData)
{
    return SetData(hPrinter, kDriverDataKey, pValueName, Type, pData, cbData);
}

extern "C" DWORD SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type,
                                   const BYTE* pData, DWORD cbData)
{
    return SetData(hPrinter, pKeyName, pValueName, Type, pData, cbData);
}

extern "C" DWORD DeletePrinterDataW(HANDLE hPrinter, LPCWSTR pValueName)
{
    return DeleteData(hPrinter, kDriverDataKey, pValueName);
}

extern "C" DWORD DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName)
{
    return DeleteData(hPrinter, pKeyName, pValueName);
}
