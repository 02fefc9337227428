#pragma once
// Every registry entry point returns a Windows error code, never an exception.
#include <new>

#include "platform/win/last_error.h"
#include "platform/win/types.h"

namespace qx::store {

template <class Work>
LONG Guarded(Work&& work) noexcept
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        return ERROR_REGISTRY_IO_FAILED;
    }
}

} // namespace qx::store
