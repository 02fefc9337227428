// Global memory blocks and modules loaded by name.
#include "ui/kit/global_mem.h"

#include "platform/module/module.h"

// Keeps a global memory block by its handle and wraps a module loaded by name. A block goes
// through Alloc, Lock and Free; Free clears the handle, so calling it again does nothing. The
// derived constructor looks up the entry points once the base has loaded the module, and IsUsable
// reports whether both were found.
HGLOBAL CGlobalMem::Alloc(WORD flags, DWORD bytes)
{
    handle_ = GlobalAlloc(flags, bytes);
    return handle_;
}

void* CGlobalMem::Lock() { return handle_ ? GlobalLock(handle_) : nullptr; }

void CGlobalMem::Free()
{
    if (!handle_)
        return;
    // The low byte of GlobalFlags is the lock count, so a block locked twice is unlocked twice
    // here.
    for (UINT locks = GlobalFlags(handle_) & 0xFF; locks > 0; --locks)
        GlobalUnlock(handle_);
    GlobalFree(handle_);
    handle_ = nullptr;
}

CLibrary::CLibrary(const WCHAR* fileName) : module_(fileName ? LoadLibraryW(fileName) : nullptr) {}

CLibrary::~CLibrary()
{
    if (module_)
        FreeLibrary(module_);
}

int CLibrary::IsUsable() { return module_ && OffersWhatIsNeeded() ? 1 : 0; }

CComCtlLibrary::CComCtlLibrary(const WCHAR* fileName) : CLibrary(fileName)
{
    if (!module_)
        return;
    runSheet_ = reinterpret_cast<SheetRunner>(GetProcAddress(module_, "PropertySheetW"));
    createPage_ = reinterpret_cast<PageCreator>(GetProcAddress(module_, "CreatePropertySheetPageW"));
}

int CComCtlLibrary::OffersWhatIsNeeded() { return runSheet_ && createPage_ ? 1 : 0; }

INT_PTR CComCtlLibrary::PropertySheet(const PROPSHEETHEADERW* header)
{
    // -1 is also what the system's PropertySheet returns on failure.
    return runSheet_ ? runSheet_(header) : -1;
}
