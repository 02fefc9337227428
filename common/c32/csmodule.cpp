/*
 * Wraps loading, entry lookup and freeing of modules as calls that return 0 or a negative status,
 * clearing the output pointer before the other arguments are checked so that a failure leaves it
 * null.
 */
#include "common/c32/csmodule.h"

#include "common/c32/c32_status.h"

extern "C" {

// LoadLibraryW would look beside this library; the caller's directory is the one that counts.
__attribute__((noinline)) int32_t CSLoadLibrary(LPCWSTR name, HMODULE* module)
{
    // The return address lies in the calling module, which tells the lookup whose directory to
    // use. Inlining would make it the address of the caller's own caller, hence noinline.
    const void* caller = __builtin_return_address(0);
    if (module == nullptr)
        return PerPrinterErrInvalidArgument;
    *module = nullptr;
    if (name == nullptr || *name == u'\0')
        return PerPrinterErrInvalidArgument;
    *module = qx::module::LoadLibraryBeside(caller, name);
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
