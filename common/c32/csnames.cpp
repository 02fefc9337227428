/*
 * Fetches computer and user names through one helper that turns a failed query into an empty
 * string.
 */
#include "common/c32/csnames.h"

#include "platform/win/identity.h"

namespace {

template <class Query>
BOOL AskName(LPWSTR buffer, DWORD characters, Query query)
{
    if (buffer == nullptr || characters == 0)
        return FALSE;
    // The query receives the room in characters, so sizes in bytes are halved first: 64 bytes hold
    // 32 characters, terminator included.
    DWORD size = characters;
    if (query(buffer, &size))
        return TRUE;
    buffer[0] = u'\0';
    return FALSE;
}

} // namespace

extern "C" {

BOOL CSGetComputerName(LPWSTR buffer, DWORD bytes)
{
    return AskName(buffer, bytes / sizeof(WCHAR), GetComputerNameW);
}

BOOL CSGetDefaultUserName(LPWSTR buffer, DWORD bytes)
{
    return CSGetUserName(buffer, bytes / sizeof(WCHAR));
}

BOOL CSGetUserName(LPWSTR buffer, DWORD characters)
{
    return AskName(buffer, characters, GetUserNameW);
}

} // extern "C"
