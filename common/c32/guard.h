#pragma once
// The library's entry points never let a C++ exception out: it becomes a failure status.
#include "common/c32/c32_status.h"

#include <new>

namespace qx::c32 {

template <class Body>
PerPrinterErr Guarded(Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return PerPrinterErrNoMemory;
    } catch (...) {
        return PerPrinterErrUnusable;
    }
}

} // namespace qx::c32
