#pragma once
// What the drawing hooks share: the fault guard that also fails the group, and the end of a
// hook's group.
#include "kmd/km_senders.h"
#include "kmd/km_writer.h"
#include "platform/win/last_error.h"

template <class Body>
BOOL KMDrawGuarded(KMPDEV* pdev, BOOL onFault, Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        SetLastError(ERROR_INVALID_FUNCTION);
        KMFailGroup(pdev);
        return onFault;
    }
}

// The hook's answer for the status of its group: TRUE when it went out whole, FALSE when the
// path was cancelled for the engine to flatten it, `failure` (with the job stopped) otherwise.
inline BOOL KMEndGroup(KMPDEV* pdev, int32_t status, BOOL failure)
{
    if (status == 0)
        return TRUE;
    if (status == kKMPathCancelled)
        return FALSE;
    KMFailGroup(pdev);
    return failure;
}

// After a failed group the job draws no more; a realization that fails on the way to a
// hook's own group stops it too.
inline bool KMJobStopped(const KMPDEV* pdev)
{
    return (pdev->flJob & kKMJobError) != 0;
}

// The PDEV of a drawing hook's target; null (ERROR_INVALID_PARAMETER) when it is not ours.
inline KMPDEV* KMTargetPdev(SURFOBJ* target)
{
    KMPDEV* pdev = KMPdevOf(target);
    if (pdev == nullptr)
        SetLastError(ERROR_INVALID_PARAMETER);
    return pdev;
}

// A packet's present fields.
inline DWORD KMPresentIf(bool present)
{
    return present ? 1 : 0;
}

inline DWORD KMPresent(const void* given)
{
    return KMPresentIf(given != nullptr);
}

// A rectangle or point of a packet: copied when given, 0 otherwise.
template <class Value>
Value KMValueOr(const Value* given)
{
    return given != nullptr ? *given : Value{};
}

// A clip goes with the packet unless there is none to apply.
inline bool KMClipPresent(const CLIPOBJ* clip)
{
    return clip != nullptr && clip->iDComplexity != DC_TRIVIAL;
}
