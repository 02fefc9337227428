// Reading, writing and deleting registry values.
#include <span>

#include "platform/store/registry.h"
#include "platform/store/registry_copy.h"
#include "platform/store/registry_guard.h"
#include "platform/store/registry_handles.h"
#include "platform/win/wide_string.h"

using namespace qx::store;

namespace {

// The value is copied out of the database first and handed over after the run has ended. The type
// is written before the data is copied, so a caller whose buffer is too small still learns it
// along with the size.
LONG QueryValue(HKEY hKey, LPCWSTR name, LPDWORD type, LPBYTE data, LPDWORD size)
{
    StoredValue value;
    LONG status = WithOpenKey(hKey, KEY_QUERY_VALUE, db::Mode::Read, [&](db::Session& session, KeyId id) -> LONG {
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
    return WithOpenKey(hKey, KEY_SET_VALUE, db::Mode::Write, [&](db::Session& session, KeyId id) -> LONG {
        return tree::SetValue(session, id, qx::View(name), type, data);
    });
}

// Deleting needs the same right as writing, KEY_SET_VALUE.
LONG DeleteValue(HKEY hKey, LPCWSTR name)
{
    return WithOpenKey(hKey, KEY_SET_VALUE, db::Mode::Write, [&](db::Session& session, KeyId id) -> LONG {
        return tree::DeleteValue(session, id, qx::View(name));
    });
}

} // namespace

extern "C" LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                                 LPDWORD lpcbData)
{
    // A buffer without a size is refused because its capacity is unknown. A size without a buffer
    // is valid and asks how many bytes are needed.
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LONG { return QueryValue(hKey, lpValueName, lpType, lpData, lpcbData); });
}

extern "C" LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    // Null with a count of 0 is allowed and stores an empty value.
    if (!lpData && cbData != 0)
        return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LONG {
        // A null pointer always gives an empty span, so the data is never read through null.
        return SetValue(hKey, lpValueName, dwType, std::span<const BYTE>(lpData, lpData ? cbData : 0));
    });
}

extern "C" LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName)
{
    return Guarded([&]() -> LONG { return DeleteValue(hKey, lpValueName); });
}
