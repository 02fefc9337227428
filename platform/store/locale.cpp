/*
 * Answers a locale query from the current user's registry. GetLocaleInfoW checks its arguments,
 * has ReadCountry fetch iCountry with nothing cached in between, then reports the length or copies
 * the text.
 */
#include "platform/store/locale.h"

#include <string>

#include "platform/store/registry.h"
#include "platform/win/wide_string.h"

namespace {

constexpr DWORD kMaxCountryBytes = 64;

bool ReadCountry(std::u16string& country)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Control Panel\\International", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    // One WCHAR more than the 64 bytes offered to the query, 33 in place of 32, and zeroed, so
    // text stored without a terminator still ends.
    WCHAR text[kMaxCountryBytes / sizeof(WCHAR) + 1] = {};
    DWORD size = kMaxCountryBytes;
    DWORD type = REG_NONE;
    const LONG status = RegQueryValueExW(key, u"iCountry", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return false;
    country = qx::View(text);
    return true;
}

} // namespace

int GetLocaleInfoW(LCID /*locale*/, LCTYPE type, LPWSTR buffer, int characters)
{
    std::u16string country;
    if (type != LOCALE_ICOUNTRY || characters < 0 || (characters > 0 && buffer == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!ReadCountry(country)) {
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    // Counts the terminator: "49" needs 3, so a buffer of 2 is refused.
    const int needed = static_cast<int>(country.size()) + 1;
    if (characters == 0)
        return needed;
    if (characters < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    qx::CopyBounded(buffer, static_cast<size_t>(characters), country);
    return needed;
}
