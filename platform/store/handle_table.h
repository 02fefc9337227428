#pragma once
// Live handles of one kind: opaque numbers (multiples of 4 from a base of their own)
// that map to shared objects, so a handle closed on one thread never leaves another
// thread holding a dangling object, and a stale or foreign handle is simply not found.
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace qx::store {

template <class T>
class HandleTable {
public:
    explicit HandleTable(uintptr_t base) : next_(base) {}

    void* Add(std::shared_ptr<T> object)
    {
        std::lock_guard lock(mutex_);
        uintptr_t handle = next_;
        next_ += 4;
        objects_.emplace(handle, std::move(object));
        return reinterpret_cast<void*>(handle);
    }

    std::shared_ptr<T> Find(const void* handle) const
    {
        std::lock_guard lock(mutex_);
        auto found = objects_.find(reinterpret_cast<uintptr_t>(handle));
        return found == objects_.end() ? nullptr : found->second;
    }

    std::shared_ptr<T> Remove(const void* handle)
    {
        std::lock_guard lock(mutex_);
        auto found = objects_.find(reinterpret_cast<uintptr_t>(handle));
        if (found == objects_.end())
            return nullptr;
        std::shared_ptr<T> object = std::move(found->second);
        objects_.erase(found);
        return object;
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<uintptr_t, std::shared_ptr<T>> objects_;
    uintptr_t next_;
};

} // namespace qx::store
