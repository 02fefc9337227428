#pragma once
// Internal errors of the engine, logged where they arise with their source name and line, and
// the statuses its calls answer with.
#include "inc/jvx_error.h"

namespace qx::engine {

inline constexpr int32_t kNoMemory = -3;
inline constexpr int32_t kBadArgument = -4;
inline constexpr int32_t kUnusableRequest = -5;
inline constexpr int32_t kGuardFault = -16;

// Logs and hands the code back, so a failure can be logged and returned in one statement.
inline int32_t LogError(int32_t code, const WCHAR* source, int32_t line)
{
    JvxLogInternalError(code, source, line);
    return code;
}

} // namespace qx::engine
