#pragma once
// The calling thread's last error as the loader and the resource functions report it, and
// the guard that turns an escaping C++ exception into a failure result.
#include "platform/module/module_errors.h"
#include "platform/win/types.h"

#include <new>

namespace qx::module {

void SetError(DWORD code);
DWORD LastError();

template <class Result, class Body>
Result Guarded(Result failure, Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
    } catch (...) {
        SetError(ERROR_INTERNAL_ERROR);
    }
    return failure;
}

} // namespace qx::module
