/*
 * Keeps one record per module, keyed by load address, behind a single mutex. A module's static
 * constructors enroll it and then add its tables, the loader counts its loads, and Forget drops
 * the record when the module goes. Find returns a copy, which stays usable after the lock is
 * released.
 */
#include "platform/module/module_registry.h"

namespace qx::module {

ModuleRegistry& ModuleRegistry::Instance()
{
    // Never destroyed: modules detach from exit handlers that may run after static destructors.
    static ModuleRegistry* const registry = new ModuleRegistry;
    return *registry;
}

// The caller holds mutex_. A new record has an empty path and is filled in here; a matching path
// keeps its tables and load count. A different path at the same base means another module, so the
// old state is discarded.
ModuleRecord& ModuleRegistry::EnrollLocked(const LoadedObject& object)
{
    ModuleRecord& record = records_[object.base];
    if (record.object.path != object.path)
        record = ModuleRecord{object, {}, {}, nullptr, 0};
    return record;
}

void ModuleRegistry::Enroll(const LoadedObject& object)
{
    std::lock_guard lock(mutex_);
    EnrollLocked(object);
}

void ModuleRegistry::AddExports(uintptr_t base, std::span<const QxExportEntry> table)
{
    std::lock_guard lock(mutex_);
    // A base without a record is ignored, so Enroll must come first.
    if (auto it = records_.find(base); it != records_.end())
        it->second.exports.push_back(table);
}

void ModuleRegistry::AddResources(uintptr_t base, const QxResourceTable* table)
{
    std::lock_guard lock(mutex_);
    if (auto it = records_.find(base); it != records_.end())
        it->second.resources.push_back(table);
}

void ModuleRegistry::NoteLoaded(const LoadedObject& object, void* dlHandle)
{
    std::lock_guard lock(mutex_);
    ModuleRecord& record = EnrollLocked(object);
    record.dlHandle = dlHandle;
    ++record.loadCount;
}

// The out parameters are written only for Dropped, and the caller then owes one dlclose.
ModuleRegistry::Release ModuleRegistry::DropReference(uintptr_t base, void** dlHandle, std::filesystem::path* path)
{
    std::lock_guard lock(mutex_);
    auto it = records_.find(base);
    if (it == records_.end())
        return Release::Unknown;
    ModuleRecord& record = it->second;
    if (record.loadCount == 0)
        return Release::Pinned;
    *dlHandle = record.dlHandle;
    if (--record.loadCount == 0)
        record.dlHandle = nullptr;
    *path = record.object.path;
    return Release::Dropped;
}

void ModuleRegistry::Forget(uintptr_t base)
{
    std::lock_guard lock(mutex_);
    // Erasing an absent base does nothing, so several registrations of one module may each call
    // this.
    records_.erase(base);
}

std::optional<ModuleRecord> ModuleRegistry::Find(HMODULE module)
{
    if (module == nullptr) {
        const LoadedObject main = MainProgram();
        std::lock_guard lock(mutex_);
        // Enrolled on demand, so a null module is found without an earlier call.
        return EnrollLocked(main);
    }
    std::lock_guard lock(mutex_);
    auto it = records_.find(BaseOf(module));
    if (it == records_.end())
        return std::nullopt;
    return it->second;
}

} // namespace qx::module
