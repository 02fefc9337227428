// Answers that come from the user's and the machine's settings rather than the tables.
#include <algorithm>
#include <cstring>

#include "capdb/vp_cap_internal.h"
#include "common/c32/csosinfo.h"
#include "common/c32/percis.h"
#include "platform/store/registry.h"
#include "platform/win/last_error.h"

namespace {

// Chooses a default paper from the user's country and decides whether a media at quality 0 is to
// be raised. DefaultPaperSize gets the country through UserCountry and DecimalOf and tests it
// against the Letter ranges. Failures fall back to fixed values: country 1, which lies in a Letter
// range, and an OptimizeBest of 1, which means no raise.
constexpr WORD kLetter = 1;
constexpr WORD kA4 = 9;
constexpr DWORD kUnreadableCountry = 1;
constexpr DWORD kCountryBytes = 10;

constexpr WORD kMediaForcedRaise = 0x4000;

struct CountryRange {
    DWORD first;
    DWORD last;
};
// Countries that use Letter paper.
constexpr CountryRange kLetterCountries[] = {{0, 2}, {50, 59}, {500, 599}};

// Stops at the first character that is not a digit. Text without a leading digit gives 0, which
// also lies in a Letter range.
DWORD DecimalOf(const WCHAR* text)
{
    DWORD value = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text)
        value = value * 10 + static_cast<DWORD>(*text - u'0');
    return value;
}

DWORD UserCountry()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Control Panel\\International", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return kUnreadableCountry;
    BYTE data[kCountryBytes] = {};
    DWORD size = sizeof(data);
    DWORD type = REG_NONE;
    const LONG status = RegQueryValueExW(key, u"iCountry", nullptr, &type, data, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return kUnreadableCountry;
    // A registry string need not end in a zero. The extra element supplies one, so DecimalOf reads
    // at most five digits and value cannot overflow.
    WCHAR text[kCountryBytes / sizeof(WCHAR) + 1] = {};
    std::memcpy(text, data, std::min<DWORD>(size, kCountryBytes));
    return DecimalOf(text);
}

bool UsesLetter(DWORD country)
{
    return std::ranges::any_of(kLetterCountries, [&](const CountryRange& range) {
        return country >= range.first && country <= range.last;
    });
}

} // namespace

WORD VPCapabilities::DefaultPaperSize()
{
    return qx::CatchToLastError(kLetter, [] {
        const DWORD country = UserCountry();
        // This test beats the country: country 1 then gives A4. Otherwise 55 gives Letter and 44
        // gives A4.
        if (IsAsianLanguageShellPresent())
            return kA4;
        return UsesLetter(country) ? kLetter : kA4;
    });
}

int VPCapabilities::Is_Report6x6(WORD mediaId, WORD quality, int flag)
{
    return qx::CatchToLastError(0, [&] {
        if (!(mediaId & qx::capdb::kMediaMayRaise) || quality != 0)
            return 0;
        // Decided before the store is opened, so OptimizeBest has no say here.
        if ((mediaId & kMediaForcedRaise) && flag)
            return 1;
        PerPrinterErr error = PerPrinterOK;
        PerMachine store(error);
        const WORD optimizeBest = error == PerPrinterOK ? store.RetrieveOrStoreWord(u"OptimizeBest", 1) : WORD{1};
        return optimizeBest == 0 ? 1 : 0;
    });
}
