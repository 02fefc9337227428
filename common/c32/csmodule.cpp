#include "common/c32/csmodule.h"

#include "common/c32/c32_status.h"
#include "platform/module/loaded_object.h"
#include "platform/module/module_name.h"
#include "platform/win/code_page.h"

#include <optional>

namespace {

// The module's path as the module that made the call would find it.
std::optional<std::u16string> PathSeenFrom(const void* caller, LPCWSTR name)
{
    const std::optional<qx::module::LoadedObject> loader = qx::module::ObjectAt(caller);
    if (!loader)
        return std::nullopt;
    const std::optional<std::filesystem::path> path =
        qx::module::ResolveModulePath(qx::Utf16ToUtf8(name), loader->path.parent_path());
    if (!path)
        return std::nullopt;
    return qx::Utf8ToUtf16(path->string());
}

} // namespace

extern "C" {

// The platform loader would look beside this library; the caller's directory is the one
// that counts, so the path is found here and handed over whole.
__attribute__((noinline)) int32_t CSLoadLibrary(LPCWSTR name, HMODULE* module)
{
    const void* caller = __builtin_return_address(0);
    if (module == nullptr)
        return PerPrinterErrInvalidArgument;
    *module = nullptr;
    if (name == nullptr || *name == u'\0')
        return PerPrinterErrInvalidArgument;
    try {
        const std::optional<std::u16string> path = PathSeenFrom(caller, name);
        if (path)
            *module = LoadLibraryW(path->c_str());
    } catch (...) {
        *module = nullptr;
    }
    return *module != nullptr ? 0 : CSErrModuleNotFound;
}

int32_t CSGetProcAddress(HMODULE module, LPCSTR name, FARPROC* function)
{
    if (function == nullptr)
        return PerPrinterErrInvalidArgument;
    *function = nullptr;
    if (module == nullptr || name == nullptr)
        return PerPrinterErrInvalidArgument;
    *function = GetProcAddress(module, name);
    return *function != nullptr ? 0 : CSErrProcNotFound;
}

int32_t CSFreeLibrary(HMODULE module)
{
    if (module == nullptr)
        return PerPrinterErrInvalidArgument;
    return FreeLibrary(module) ? 0 : CSErrModuleNotFound;
}

} // extern "C"
