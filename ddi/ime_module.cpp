/*
 * Loads in two steps that can be repeated, fetching the module and its factory only while still
 * null; unloading clears both for a fresh start.
 */
#include "ddi/ime_module.h"

#include "platform/module/module.h"

bool ImeModule::Load()
{
    if (module == nullptr)
        module = LoadLibraryW(u"QELTAIME.DLL");
    if (module != nullptr && factory == nullptr)
        factory = GetProcAddress(module, "VDApiCreate");
    return factory != nullptr;
}

void ImeModule::Unload()
{
    if (module != nullptr)
        FreeLibrary(module);
    module = nullptr;
    factory = nullptr;
    object = nullptr;
}
