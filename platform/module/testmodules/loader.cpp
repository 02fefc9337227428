// A module that loads others by name, so that "the calling module's directory" is its own.
// Each result passes through an empty asm statement: a tail call would make the loader's
// caller, not the loader, the calling module.
#include "platform/module/module.h"

namespace {

HMODULE Kept(HMODULE module)
{
    asm volatile("" : "+r"(module));
    return module;
}

} // namespace

extern "C" HMODULE QxtLoad(const char16_t* name)
{
    return Kept(LoadLibraryW(name));
}

extern "C" HMODULE QxtLoadA(const char* name)
{
    return Kept(LoadLibraryA(name));
}

extern "C" HMODULE QxtHandle(const char16_t* name)
{
    return Kept(GetModuleHandleW(name));
}
