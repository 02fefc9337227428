/*
 * Keeps the process-wide set of device context addresses behind one mutex: registering adds an
 * address, forgetting removes it, and the query compares pointer values only, so it never reads
 * through the handle it is given.
 */
#include "ddi/winnt/job_handles.h"

#include <mutex>
#include <unordered_set>

namespace ddi {
namespace {

std::mutex& HandlesLock()
{
    static std::mutex lock;
    return lock;
}

std::unordered_set<const void*>& Handles()
{
    static std::unordered_set<const void*> handles;
    return handles;
}

} // namespace

void RegisterJobHandle(DeviceContext* dc)
{
    const std::lock_guard guard(HandlesLock());
    Handles().insert(dc);
}

void ForgetJobHandle(DeviceContext* dc)
{
    const std::lock_guard guard(HandlesLock());
    Handles().erase(dc);
}

bool IsJobHandle(const void* handle)
{
    if (handle == nullptr)
        return false;
    const std::lock_guard guard(HandlesLock());
    return Handles().contains(handle);
}

} // namespace ddi
