// The registrations a module makes from its static constructors (QX_MODULE and the table
// macros), and the calls of its entry function.
#include "platform/module/load_watch.h"
#include "platform/module/module.h"
#include "platform/module/module_registry.h"

namespace qx::module {
namespace {

// The base of the module holding `anchor` after enrolling it; 0 (and a failed load) when
// that cannot be done. Runs in static constructors, so nothing may escape.
uintptr_t EnrollHolder(const void* anchor) noexcept
{
    try {
        if (const std::optional<LoadedObject> object = ObjectAt(anchor)) {
            ModuleRegistry::Instance().Enroll(*object);
            return object->base;
        }
    } catch (...) {
    }
    NoteModuleFailure();
    return 0;
}

// A table or entry function that ELF bound to another module's definition of the same name.
bool BelongsTo(uintptr_t base, const void* address) noexcept
{
    try {
        if (ObjectBaseAt(address) == base)
            return true;
    } catch (...) {
    }
    NoteModuleFailure();
    return false;
}

BOOL CallEntry(DllEntry entry, uintptr_t base, DWORD reason) noexcept
{
    try {
        return entry(HandleOf(base), reason, nullptr);
    } catch (...) {
        return FALSE;
    }
}

} // namespace

ModuleAttachment::ModuleAttachment(DllEntry entry) : base_(EnrollHolder(this))
{
    if (base_ == 0 || !BelongsTo(base_, reinterpret_cast<const void*>(entry)))
        return;
    entry_ = entry;
    if (!CallEntry(entry_, base_, DLL_PROCESS_ATTACH))
        NoteModuleFailure();
}

ModuleAttachment::~ModuleAttachment()
{
    if (entry_)
        CallEntry(entry_, base_, DLL_PROCESS_DETACH);
    ModuleRegistry::Instance().Forget(base_);
}

ExportRegistration::ExportRegistration(std::span<const QxExportEntry> table) : base_(EnrollHolder(this))
{
    if (base_ == 0 || !BelongsTo(base_, table.data()))
        return;
    for (const QxExportEntry& entry : table) {
        if (entry.address && !BelongsTo(base_, reinterpret_cast<const void*>(entry.address)))
            return;
    }
    try {
        ModuleRegistry::Instance().AddExports(base_, table);
    } catch (...) {
        NoteModuleFailure();
    }
}

ExportRegistration::~ExportRegistration()
{
    ModuleRegistry::Instance().Forget(base_);
}

ResourceRegistration::ResourceRegistration(const QxResourceTable& table) : base_(EnrollHolder(this))
{
    if (base_ == 0 || !BelongsTo(base_, &table))
        return;
    try {
        ModuleRegistry::Instance().AddResources(base_, &table);
    } catch (...) {
        NoteModuleFailure();
    }
}

ResourceRegistration::~ResourceRegistration()
{
    ModuleRegistry::Instance().Forget(base_);
}

} // namespace qx::module
