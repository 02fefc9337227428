#pragma once
// Modules: loading a module by name, binding its entry points by name or ordinal, and
// what a module declares about itself (entry function, ordinal table, resource tables).
//
// A module handle is the module's load address, so LoadLibrary, GetModuleHandle and the
// handle handed to the entry function give the same value for one module.
#include "platform/module/resource_table.h"
#include "platform/win/types.h"

#include <cstdint>
#include <span>

// A generic function pointer, cast to the entry's real type by the caller. void (*)() is the
// type the compiler accepts casts to and from without -Wcast-function-type.
using FARPROC = void (*)();

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

extern "C" {
// A bare name ("QELTAGUI", "QELTAIME.DLL") is lib<lower-case name>.so in the directory of
// the calling module; an absolute path is taken as given (a file name ending in ".dll" is
// mapped the same way). Nothing else is accepted: no search path, no current directory.
// The system's own libraries are the platform here: "winspool.drv", "spoolss.dll",
// "compstui.dll" and "comctl32.dll" (in any case, with or without their extension) are the
// platform library, whose functions (OpenPrinterW, CommonPropertySheetUIW, PropertySheetW,
// ...) GetProcAddress finds by name.
// The calling module is found from the return address, so a wrapper must not tail-call
// these (nor GetModuleHandleW): its own caller would count as the calling module; a library
// that loads on its caller's behalf uses qx::module::LoadLibraryBeside instead.
HMODULE LoadLibraryW(LPCWSTR name);
HMODULE LoadLibraryA(LPCSTR name);
// `file` must be null; the flags do not change where or how the module is loaded.
HMODULE LoadLibraryExW(LPCWSTR name, HANDLE file, DWORD flags);
BOOL FreeLibrary(HMODULE module);
// `name` below 0x10000 is an ordinal of the module's table; otherwise a name, looked up
// in the table and then among the symbols the module itself defines.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// A module already loaded, without taking a reference; null gives the main program.
HMODULE GetModuleHandleW(LPCWSTR name);
// The absolute path. When it does not fit, the first size - 1 characters and a terminator
// are stored, size is returned and the last error is ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
// Thread notifications are never sent, so there is nothing to turn off.
BOOL DisableThreadLibraryCalls(HMODULE module);
}

// One entry of a module's ordinal table.
struct QxExportEntry {
    WORD ordinal;
    const char* name;
    FARPROC address;
};

namespace qx::module {

// LoadLibraryW as the module that holds `address` (any code or data of that module) would
// call it: a bare name is looked for in that module's directory. For a library that loads
// modules on behalf of its caller, with an address of the caller's, such as the return
// address its own entry point was called from (__builtin_return_address(0) in a function
// that is never inlined).
HMODULE LoadLibraryBeside(const void* address, LPCWSTR name);

using DllEntry = BOOL (*)(HINSTANCE instance, DWORD reason, LPVOID reserved);

// Calls the entry function with DLL_PROCESS_ATTACH when the module's globals up to this
// object are constructed, and with DLL_PROCESS_DETACH when the module leaves the process.
class ModuleAttachment {
public:
    explicit ModuleAttachment(DllEntry entry);
    ~ModuleAttachment();
    ModuleAttachment(const ModuleAttachment&) = delete;
    ModuleAttachment& operator=(const ModuleAttachment&) = delete;

private:
    uintptr_t base_ = 0;
    DllEntry entry_ = nullptr;
};

class ExportRegistration {
public:
    explicit ExportRegistration(std::span<const QxExportEntry> table);
    ~ExportRegistration();
    ExportRegistration(const ExportRegistration&) = delete;
    ExportRegistration& operator=(const ExportRegistration&) = delete;

private:
    uintptr_t base_ = 0;
};

class ResourceRegistration {
public:
    explicit ResourceRegistration(const QxResourceTable& table);
    ~ResourceRegistration();
    ResourceRegistration(const ResourceRegistration&) = delete;
    ResourceRegistration& operator=(const ResourceRegistration&) = delete;

private:
    uintptr_t base_ = 0;
};

} // namespace qx::module

#define QX_MODULE_JOIN_(a, b) a##b
#define QX_MODULE_JOIN(a, b) QX_MODULE_JOIN_(a, b)

// Each macro is used at namespace scope in one source of the module. The entry function,
// the tables and the functions in the ordinal table must be the module's own: ELF binds a
// default-visibility name to the first module in scope that defines it, so give them
// internal linkage or a name no other module uses. Anything that resolves into another
// module is refused, and the LoadLibrary that brought the module in fails with
// ERROR_DLL_INIT_FAILED.
//
// QX_MODULE(entry): the module's BOOL entry(HINSTANCE, DWORD reason, LPVOID). Attach runs
// once when the module is loaded, whether linked or loaded by LoadLibrary; a FALSE result
// fails the LoadLibrary that brought it in. Detach runs when it is unloaded or the process
// ends. Thread reasons are never sent; the last argument is always null. Place it after the
// globals that it uses.
#define QX_MODULE(entry)                                                                           \
    namespace {                                                                                    \
    const qx::module::ModuleAttachment QX_MODULE_JOIN(qxModuleAttachment, __COUNTER__){entry};     \
    }

// Tables are registered before any ordinary global of the module is constructed, so the
// entry function can use them at attach.
#define QX_MODULE_EXPORTS(table)                                                                   \
    namespace {                                                                                    \
    const qx::module::ExportRegistration QX_MODULE_JOIN(qxModuleExports, __COUNTER__)              \
        __attribute__((init_priority(1000))){table};                                               \
    }

#define QX_MODULE_RESOURCES(table)                                                                 \
    namespace {                                                                                    \
    const qx::module::ResourceRegistration QX_MODULE_JOIN(qxModuleResources, __COUNTER__)          \
        __attribute__((init_priority(1000))){table};                                               \
    }
