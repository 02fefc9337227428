#pragma once
// The modules the process knows, keyed by load address (the module handle): where each was
// loaded from, the tables it registered and the references LoadLibrary holds on it.
// Never held across dlopen or dlclose: those run module constructors that come back here.
#include "platform/module/loaded_object.h"
#include "platform/module/module.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace qx::module {

struct ModuleRecord {
    LoadedObject object;
    std::vector<std::span<const QxExportEntry>> exports;
    std::vector<const QxResourceTable*> resources;
    void* dlHandle = nullptr; // held for LoadLibrary while loadCount > 0
    int loadCount = 0;
};

inline HMODULE HandleOf(uintptr_t base)
{
    return reinterpret_cast<HMODULE>(base);
}

inline uintptr_t BaseOf(HMODULE module)
{
    return reinterpret_cast<uintptr_t>(module);
}

class ModuleRegistry {
public:
    static ModuleRegistry& Instance();

    // Finds or creates the record of an object (a record left by an object that was
    // unloaded behind the registry's back is replaced).
    void Enroll(const LoadedObject& object);
    void AddExports(uintptr_t base, std::span<const QxExportEntry> table);
    void AddResources(uintptr_t base, const QxResourceTable* table);
    void NoteLoaded(const LoadedObject& object, void* dlHandle);

    enum class Release { Unknown, Pinned, Dropped };
    // Gives up one LoadLibrary reference; for Dropped, `dlHandle` is to be closed.
    Release DropReference(uintptr_t base, void** dlHandle, std::filesystem::path* path);
    void Forget(uintptr_t base);

    // A copy of the record; a null handle stands for the main program.
    std::optional<ModuleRecord> Find(HMODULE module);

private:
    ModuleRecord& EnrollLocked(const LoadedObject& object);

    std::mutex mutex_;
    std::map<uintptr_t, ModuleRecord> records_;
};

} // namespace qx::module
