#pragma once
// The live engine objects of one kind, so that a pointer or handle coming back from a
// driver is checked before the engine uses it: a stale or foreign one is refused.
#include <mutex>
#include <unordered_map>

namespace qx::gdi {

template <class Object>
class ObjectRegistry {
public:
    static void Add(const void* key, Object* object)
    {
        std::lock_guard lock(Mutex());
        Live()[key] = object;
    }

    static void Remove(const void* key)
    {
        std::lock_guard lock(Mutex());
        Live().erase(key);
    }

    // The live object whose public record or handle is at `key`, or null.
    static Object* Find(const void* key)
    {
        if (!key)
            return nullptr;
        std::lock_guard lock(Mutex());
        auto found = Live().find(key);
        return found == Live().end() ? nullptr : found->second;
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::unordered_map<const void*, Object*>& Live()
    {
        static std::unordered_map<const void*, Object*> live;
        return live;
    }
};

// Registers its owner for the owner's lifetime; the owner's last member, so the owner is
// whole whenever it can be found.
template <class Object>
class RegistryEntry {
public:
    RegistryEntry(const void* key, Object* object) : key_(key) { ObjectRegistry<Object>::Add(key, object); }
    ~RegistryEntry() { ObjectRegistry<Object>::Remove(key_); }
    RegistryEntry(const RegistryEntry&) = delete;
    RegistryEntry& operator=(const RegistryEntry&) = delete;

private:
    const void* key_;
};

} // namespace qx::gdi
