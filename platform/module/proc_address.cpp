// GetProcAddress: ordinals from the module's table; names from the table, then from the
// symbols the module itself defines (never a symbol that one of its dependencies defines).
#include "platform/module/module.h"
#include "platform/module/module_registry.h"
#include "platform/win/last_error.h"

#include <cstring>
#include <dlfcn.h>

namespace qx::module {
namespace {

// A pointer whose bits above the low 16 are zero is a number, not an address. Null therefore
// counts as an ordinal too.
bool IsOrdinal(LPCSTR name)
{
    return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0;
}

FARPROC FromTable(const ModuleRecord& record, LPCSTR name)
{
    const bool byOrdinal = IsOrdinal(name);
    const auto ordinal = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    for (std::span<const QxExportEntry> table : record.exports) {
        for (const QxExportEntry& entry : table) {
            const bool matches = byOrdinal ? entry.ordinal == ordinal
                                           : entry.name != nullptr && std::strcmp(entry.name, name) == 0;
            // An entry without an address is passed over and the search goes on, so a later table
            // can still supply the export.
            if (matches && entry.address != nullptr)
                return entry.address;
        }
    }
    return nullptr;
}

FARPROC FromOwnSymbols(const ModuleRecord& record, LPCSTR name)
{
    const LoadedObject& object = record.object;
    // RTLD_NOLOAD yields a handle only if the object is already loaded, so a lookup never loads a
    // module.
    void* handle = object.mainProgram ? dlopen(nullptr, RTLD_LAZY) : dlopen(object.path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return nullptr;
    void* symbol = dlsym(handle, name);
    dlclose(handle);
    // dlsym also searches the dependencies of the handle; comparing load addresses turns down a
    // symbol that one of them defines.
    if (symbol == nullptr || ObjectBaseAt(symbol) != object.base)
        return nullptr;
    return reinterpret_cast<FARPROC>(symbol);
}

FARPROC Resolve(HMODULE module, LPCSTR name)
{
    // This is a copy, so the registry's mutex is not held during the dlopen and dlclose further
    // down.
    const std::optional<ModuleRecord> record = ModuleRegistry::Instance().Find(module);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A null name skips both lookups, since IsOrdinal holds for it, and ends in
    // ERROR_PROC_NOT_FOUND.
    FARPROC address = name != nullptr ? FromTable(*record, name) : nullptr;
    if (address == nullptr && !IsOrdinal(name))
        address = FromOwnSymbols(*record, name);
    if (address == nullptr)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return address;
}

} // namespace
} // namespace qx::module

extern "C" FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    return qx::CatchToLastError<FARPROC>(nullptr, [&] { return qx::module::Resolve(module, name); });
}
