// Opening, creating, closing and deleting registry keys.
#include "platform/store/registry.h"
#include "platform/store/registry_guard.h"
#include "platform/store/registry_handles.h"
#include "platform/win/wide_string.h"

using namespace qx::store;

namespace {

// The base handle is resolved before the database run and the new handle is added after it, so a
// failed open adds no handle and leaves *result untouched. ResolveKey runs inside the run because
// the key behind a handle may have been deleted since it was opened.
LONG OpenKeyHandle(HKEY hKey, LPCWSTR subKey, REGSAM access, PHKEY result)
{
    auto base = LookupKey(hKey);
    if (!base)
        return ERROR_INVALID_HANDLE;
    KeyId key;
    LONG status = db::Run(db::Mode::Read, [&](db::Session& session) -> LONG {
        KeyId from;
        if (LONG alive = ResolveKey(session, *base, false, from); alive != ERROR_SUCCESS)
            return alive;
        return tree::Open(session, from, qx::View(subKey), key);
    });
    // The handle keeps the access asked for here; later calls through it are checked against that,
    // not against the access of hKey.
    if (status == ERROR_SUCCESS)
        *result = AddKeyHandle({base->hive, key, access});
    return status;
}

LONG CreateKeyHandle(HKEY hKey, LPCWSTR subKey, REGSAM access, PHKEY result, LPDWORD disposition)
{
    auto base = LookupKey(hKey);
    if (!base)
        return ERROR_INVALID_HANDLE;
    KeyId key;
    bool created = false;
    LONG status = db::Run(db::Mode::Write, [&](db::Session& session) -> LONG {
        KeyId from;
        if (LONG alive = ResolveKey(session, *base, true, from); alive != ERROR_SUCCESS)
            return alive;
        LONG made = tree::Create(session, from, qx::View(subKey), key, created);
        // Only Create can tell whether the key was missing, so the right to create is checked
        // afterwards. Returning an error makes the run take back its writes: through a KEY_READ
        // handle, a missing "New" is made, refused and undone, while an existing subkey still
        // opens.
        if (made == ERROR_SUCCESS && created && !(base->access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        return made;
    });
    if (status != ERROR_SUCCESS)
        return status;
    *result = AddKeyHandle({base->hive, key, access});
    // Written on success alone; a failed call leaves the caller's variable as it was.
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

// The lookup and the delete share one write run, so the key found is the key deleted. A key that
// still has subkeys is refused with ERROR_ACCESS_DENIED.
LONG DeleteKey(HKEY hKey, LPCWSTR subKey)
{
    auto base = LookupKey(hKey);
    if (!base)
        return ERROR_INVALID_HANDLE;
    return db::Run(db::Mode::Write, [&](db::Session& session) -> LONG {
        KeyId from;
        KeyId key;
        if (LONG alive = ResolveKey(session, *base, false, from); alive != ERROR_SUCCESS)
            return alive;
        if (LONG found = tree::Open(session, from, qx::View(subKey), key); found != ERROR_SUCCESS)
            return found;
        return tree::DeleteKey(session, key);
    });
}

} // namespace

extern "C" LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    // The result is cleared before any work, so callers find null after a failed open.
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    return Guarded([&]() -> LONG { return OpenKeyHandle(hKey, lpSubKey, samDesired, phkResult); });
}

extern "C" LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired,
                                const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    if (!phkResult || !lpSubKey)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    return Guarded([&]() -> LONG { return CreateKeyHandle(hKey, lpSubKey, samDesired, phkResult, lpdwDisposition); });
}

extern "C" LONG RegCloseKey(HKEY hKey)
{
    // The two hives are constants that work without being opened, so closing them succeeds, does
    // nothing and leaves them usable.
    if (hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    return Guarded([&]() -> LONG { return CloseKeyHandle(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE; });
}

extern "C" LONG RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey)
{
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LONG { return DeleteKey(hKey, lpSubKey); });
}
