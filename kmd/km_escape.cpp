// The escapes the driver answers: only the query whether an escape is supported.
#include <cstring>

#include "kmd/km_guard.h"
#include "kmd/km_hooks.h"
#include "kmd/km_pdev.h"

namespace {

constexpr ULONG kEscape5000 = 5000;
constexpr ULONG kEscape10962 = 10962;

ULONG KMQueryEscSupport(ULONG escape)
{
    switch (escape) {
    case QUERYESCSUPPORT:
    case kEscape5000:
        return 1;
    case kEscape10962:
        return 10265;
    default:
        return 0;
    }
}

// The escape asked about is the first 16 bits of the input. An input too short to hold them
// is not read: the escape answers as its fault guard would (last error 1, result so far).
ULONG AnswerQuery(ULONG inputSize, const void* input, ULONG resultSoFar)
{
    if (input == nullptr || inputSize < sizeof(WORD)) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return resultSoFar;
    }
    WORD asked = 0;
    std::memcpy(&asked, input, sizeof asked);
    return KMQueryEscSupport(asked);
}

} // namespace

ULONG DrvEscape(SURFOBJ* surface, ULONG escape, ULONG inputSize, PVOID input, ULONG /*outputSize*/,
                PVOID /*output*/)
{
    if (KMPdevOf(surface) == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return KMGuardedSoFar<ULONG>(1, [&](ULONG& result) -> ULONG {
        if (KMQueryEscSupport(escape) != 1)
            return 0;
        if (escape == QUERYESCSUPPORT)
            return AnswerQuery(inputSize, input, result);
        return 0;
    });
}
