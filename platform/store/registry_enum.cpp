// Enumerating subkeys and values, and the summary of a key.
#include "platform/store/registry.h"
#include "platform/store/registry_copy.h"
#include "platform/store/registry_guard.h"
#include "platform/store/registry_handles.h"

using namespace qx::store;

namespace {

// Reports no class: the caller gets an empty string and length 0. The text is touched only when
// the length given on entry leaves room for a character, so that test must come before the length
// is cleared.
void ClearClass(LPWSTR text, LPDWORD length)
{
    if (text && length && *length > 0)
        text[0] = 0;
    if (length)
        *length = 0;
}

void StoreCount(LPDWORD out, DWORD value)
{
    if (out)
        *out = value;
}

} // namespace

extern "C" LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD, LPWSTR lpClass,
                              LPDWORD lpcchClass, FILETIME* lpftLastWriteTime)
{
    if (!lpName || !lpcchName)
        return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LONG {
        std::u16string name;
        int64_t written = 0;
        // Fills the locals only; the caller's buffers are written after WithOpenKey has returned
        // success, so a failed read leaves them as they were.
        auto read = [&](db::Session& session, KeyId id) -> LONG {
            return tree::SubkeyAt(session, id, dwIndex, name, written);
        };
        LONG status = WithOpenKey(hKey, KEY_ENUMERATE_SUB_KEYS, db::Mode::Read, read);
        if (status != ERROR_SUCCESS)
            return status;
        // The name needs room for its terminator: "Paths" takes 6 characters and reports 5. With
        // less, nothing has been written, not even the length.
        if (LONG copied = CopyName(name, lpName, lpcchName); copied != ERROR_SUCCESS)
            return copied;
        ClearClass(lpClass, lpcchClass);
        StoreFileTime(lpftLastWriteTime, written);
        return ERROR_SUCCESS;
    });
}

extern "C" LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD,
                              LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    // Data without a size is refused because its room would be unknown; a size without data is a
    // valid question for the length.
    if (!lpValueName || !lpcchValueName || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LONG {
        StoredValue value;
        auto read = [&](db::Session& session, KeyId id) -> LONG { return tree::ValueAt(session, id, dwIndex, value); };
        LONG status = WithOpenKey(hKey, KEY_QUERY_VALUE, db::Mode::Read, read);
        if (status != ERROR_SUCCESS)
            return status;
        // Copied before type and data, so a name that does not fit leaves those outputs untouched.
        if (LONG copied = CopyName(value.name, lpValueName, lpcchValueName); copied != ERROR_SUCCESS)
            return copied;
        if (lpType)
            *lpType = value.type;
        // By now the name and type are written, even if the data does not fit: 10 bytes into a
        // buffer of 4 give ERROR_MORE_DATA with 10 in the size.
        return CopyValueData(value.data, lpData, lpcbData);
    });
}

extern "C" LONG RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                                 LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                                 LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                 LPDWORD lpcbSecurityDescriptor, FILETIME* lpftLastWriteTime)
{
    return Guarded([&]() -> LONG {
        KeyInfo info;
        // One transaction gathers all the figures. KEY_QUERY_VALUE is enough even for the subkey
        // counts.
        auto read = [&](db::Session& session, KeyId id) -> LONG { return tree::QueryInfo(session, id, info); };
        LONG status = WithOpenKey(hKey, KEY_QUERY_VALUE, db::Mode::Read, read);
        if (status != ERROR_SUCCESS)
            return status;
        ClearClass(lpClass, lpcchClass);
        StoreCount(lpcSubKeys, info.subkeys);
        StoreCount(lpcbMaxSubKeyLen, info.maxSubkeyLength);
        // 0 to agree with the empty class text.
        StoreCount(lpcbMaxClassLen, 0);
        StoreCount(lpcValues, info.values);
        StoreCount(lpcbMaxValueNameLen, info.maxValueNameLength);
        StoreCount(lpcbMaxValueLen, info.maxValueLength);
        StoreCount(lpcbSecurityDescriptor, 0);
        StoreFileTime(lpftLastWriteTime, info.written);
        return ERROR_SUCCESS;
    });
}
