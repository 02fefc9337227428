// LoadLibrary, FreeLibrary and the module handle and file name queries.
#include "platform/module/load_watch.h"
#include "platform/module/module.h"
#include "platform/module/module_name.h"
#include "platform/module/module_registry.h"
#include "platform/module/modules_in_use.h"
#include "platform/win/code_page.h"
#include "platform/win/last_error.h"

#include <dlfcn.h>

namespace qx::module {
namespace {

// An address inside the platform library, which the loader is part of.
const void* PlatformAddress()
{
    static const char anchor = 0;
    return &anchor;
}

// Platform names are tested first, so they resolve to the library this code is in and not to a
// file beside the caller. An empty result becomes ERROR_MOD_NOT_FOUND in both Load and
// HandleOfLoaded.
std::optional<std::filesystem::path> PathFor(const void* caller, std::string_view name)
{
    if (IsPlatformLibraryName(name)) {
        const std::optional<LoadedObject> platform = ObjectAt(PlatformAddress());
        return platform ? std::optional(platform->path) : std::nullopt;
    }
    // An absolute path names its file whoever asks: no need to find the caller's directory.
    if (name.starts_with('/'))
        return ResolveModulePath(name, {});
    const std::optional<LoadedObject> loader = ObjectAt(caller);
    if (!loader)
        return std::nullopt;
    return ResolveModulePath(name, loader->path.parent_path());
}

HMODULE Load(const void* caller, std::string_view name)
{
    const std::optional<std::filesystem::path> path = PathFor(caller, name);
    if (!path) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Set up before dlopen, because a first load runs the module's static constructors inside that
    // call, and they can report a refused attach only through NoteModuleFailure.
    LoadWatch watch;
    void* handle = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    const std::optional<LoadedObject> object = ObjectOfHandle(handle);
    if (watch.Failed() || !object) {
        // Gives back the reference just taken, so a refused module does not stay loaded on its
        // account.
        dlclose(handle);
        SetLastError(object ? ERROR_DLL_INIT_FAILED : ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    HoldModulesInUse();
    // Counted only after the checks, so each counted load stands for one dlopen reference: two
    // loads of a module need two FreeLibrary calls.
    ModuleRegistry::Instance().NoteLoaded(*object, handle);
    return HandleOf(object->base);
}

HMODULE HandleOfLoaded(const void* caller, std::string_view name)
{
    const std::optional<std::filesystem::path> path = PathFor(caller, name);
    // RTLD_NOLOAD finds a module only if it is already in the process, but still takes a
    // reference, which the dlclose below returns.
    void* handle = path ? dlopen(path->c_str(), RTLD_LAZY | RTLD_NOLOAD) : nullptr;
    if (handle == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    const std::optional<LoadedObject> object = ObjectOfHandle(handle);
    // Gives the handle a record even if the module registered nothing itself, so
    // GetModuleFileNameW accepts it.
    if (object)
        ModuleRegistry::Instance().Enroll(*object);
    dlclose(handle);
    if (!object) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return HandleOf(object->base);
}

BOOL Free(HMODULE module)
{
    void* handle = nullptr;
    std::filesystem::path path;
    switch (ModuleRegistry::Instance().DropReference(BaseOf(module), &handle, &path)) {
    case ModuleRegistry::Release::Unknown:
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    // Known but with no counted load, such as a module linked into the program: there is nothing
    // to release, and the call still succeeds.
    case ModuleRegistry::Release::Pinned:
        return TRUE;
    case ModuleRegistry::Release::Dropped:
        break;
    }
    // Unloading runs the module's registration destructors, which lock the registry in Forget, so
    // this waits until DropReference has released the lock.
    dlclose(handle);
    // A module without registrations has no destructor to remove its record. If other references
    // keep it loaded, the record stays.
    if (!IsLoaded(path))
        ModuleRegistry::Instance().Forget(BaseOf(module));
    return TRUE;
}

// Sizes count UTF-16 units, terminator included. A 10-unit path needs size 11; with size 10, nine
// units and the terminator are stored and 10 is returned. With size 0 the buffer is not touched.
DWORD CopyFileName(const std::filesystem::path& path, LPWSTR buffer, DWORD size)
{
    const std::u16string name = qx::Utf8ToUtf16(path.string());
    if (name.size() < size) {
        name.copy(buffer, name.size());
        buffer[name.size()] = u'\0';
        return static_cast<DWORD>(name.size());
    }
    if (size > 0) {
        name.copy(buffer, size - 1);
        buffer[size - 1] = u'\0';
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

} // namespace

HMODULE LoadLibraryBeside(const void* address, LPCWSTR name)
{
    return qx::CatchToLastError<HMODULE>(nullptr, [&]() -> HMODULE {
        if (name == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return Load(address, qx::Utf16ToUtf8(name));
    });
}

} // namespace qx::module

using namespace qx::module;

extern "C" {

// Inlining would make the return address that of an outer function, and the name could be resolved
// beside the wrong module.
__attribute__((noinline)) HMODULE LoadLibraryW(LPCWSTR name)
{
    return LoadLibraryBeside(__builtin_return_address(0), name);
}

__attribute__((noinline)) HMODULE LoadLibraryA(LPCSTR name)
{
    // Read out here because inside the lambda it would be an address in this library.
    const void* caller = __builtin_return_address(0);
    return qx::CatchToLastError<HMODULE>(nullptr, [&]() -> HMODULE {
        if (name == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return Load(caller, name);
    });
}

__attribute__((noinline)) HMODULE LoadLibraryExW(LPCWSTR name, HANDLE file, DWORD /*flags*/)
{
    const void* caller = __builtin_return_address(0);
    if (file != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadLibraryBeside(caller, name);
}

BOOL FreeLibrary(HMODULE module)
{
    return qx::CatchToLastError<BOOL>(FALSE, [&] { return Free(module); });
}

__attribute__((noinline)) HMODULE GetModuleHandleW(LPCWSTR name)
{
    const void* caller = __builtin_return_address(0);
    return qx::CatchToLastError<HMODULE>(nullptr, [&]() -> HMODULE {
        if (name == nullptr) {
            const LoadedObject main = MainProgram();
            ModuleRegistry::Instance().Enroll(main);
            return HandleOf(main.base);
        }
        return HandleOfLoaded(caller, qx::Utf16ToUtf8(name));
    });
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size)
{
    return qx::CatchToLastError<DWORD>(0, [&]() -> DWORD {
        if (buffer == nullptr && size > 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // A null module finds the main program; any other handle must have a record.
        const std::optional<ModuleRecord> record = ModuleRegistry::Instance().Find(module);
        if (!record) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        return CopyFileName(record->object.path, buffer, size);
    });
}

BOOL DisableThreadLibraryCalls(HMODULE /*module*/)
{
    return TRUE;
}

} // extern "C"
