#pragma once
// Every hook runs its body under a guard: no exception leaves the module. A fault becomes
// ERROR_INVALID_FUNCTION and the hook's fault answer.
#include "platform/win/last_error.h"

template <class Result, class Body>
Result KMGuarded(Result onFault, Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return onFault;
    }
}

// For the hooks that answer a fault with the result reached so far: the body keeps its
// result in `result` as it goes.
template <class Result, class Body>
Result KMGuardedSoFar(Result initial, Body&& body) noexcept
{
    Result result = initial;
    try {
        return body(result);
    } catch (...) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return result;
    }
}
