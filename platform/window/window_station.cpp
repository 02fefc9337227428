// The headless window system has a user exactly while an idle script stands in for one.
#include "platform/window/window_station.h"

#include "platform/win/last_error.h"
#include "platform/window/window_impl.h"

#include <cstring>

namespace {

int processStation;

} // namespace

HWINSTA GetProcessWindowStation()
{
    return &processStation;
}

BOOL GetUserObjectInformationW(HANDLE object, int index, PVOID info, DWORD length, LPDWORD needed)
{
    if (needed)
        *needed = sizeof(USEROBJECTFLAGS);
    if (object != &processStation || index != UOI_FLAGS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!info || length < sizeof(USEROBJECTFLAGS)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const USEROBJECTFLAGS flags{FALSE, FALSE, qx::window::HasIdleScript() ? WSF_VISIBLE : 0};
    std::memcpy(info, &flags, sizeof flags);
    return TRUE;
}
