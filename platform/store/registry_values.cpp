// Reading, writing and deleting registry values.
#include <span>

#include "platform/store/registry.h"
#include "platform/store/registry_copy.h"
#include "platform/store/registry_guard.h"
#include "platform/store/registry_handles.h"
#include "platform/win/wide_string.h"

using namespace qx::store;

namespace {

LONG QueryValue(HKEY hKey, LPCWSTR name, LPDWORD type, LPBYTE data, LPDWORD size)
{
    auto key = LookupKey(hKey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!(key->access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    StoredValue value;
    LONG status = db::Run(db::Mode::Read, [&](db::Session& session) -> LONG {
        KeyId id;
        if (LONG alive = ResolveKey(session, *key, false, id); alive != ERROR_SUCCESS)
            return alive;
        return tree::GetValue(session, id, qx::View(name), value);
    });
    if (status != ERROR_SUCCESS)
        return status;
    if (type)
        *type = value.type;
    return CopyValueData(value.data, data, size);
}

LONG SetValue(HKEY hKey, LPCWSTR name, DWORD type, std::span<const BYTE> data)
{
    auto key = LookupKey(hKey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!(key->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    return db::Run(db::Mode::Write, [&](db::Session& session) -> LONG {
        KeyId id;
        if (LONG alive = ResolveKey(session, *key, true, id); alive != ERROR_SUCCESS)
            return alive;
        return tree::SetValue(session, id, qx::View(name), type, data);
    });
}

LONG DeleteValue(HKEY hKey, LPCWSTR name)
{
    auto key = LookupKey(hKey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!(key->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    return db::Run(db::Mode::Write, [&](db::Session& session) -> LONG {
        KeyId id;
        if (LONG alive = ResolveKey(session, *key, false, id); alive != ERROR_SUCCESS)
            return alive;
        return tree::DeleteValue(session, id, qx::View(name));
    });
}

} // namespace

extern "C" LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                                 LPDWORD lpcbData)
{
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LONG { return QueryValue(hKey, lpValueName, lpType, lpData, lpcbData); });
}

extern "C" LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    if (!lpData && cbData != 0)
        return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LONG {
        return SetValue(hKey, lpValueName, dwType, std::span<const BYTE>(lpData, lpData ? cbData : 0));
    });
}

extern "C" LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName)
{
    return Guarded([&]() -> LONG { return DeleteValue(hKey, lpValueName); });
}
