/*
 * Asks Windows whether the process's window station is visible; a failed query counts as no user.
 */
#include "ddi/dialogs/user_presence.h"

#include "platform/window/window_station.h"

bool ProcessHasUser()
{
    USEROBJECTFLAGS flags{};
    DWORD needed = 0;
    return GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags, &needed) &&
           (flags.dwFlags & WSF_VISIBLE) != 0;
}
