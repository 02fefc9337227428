#pragma once
// The user's locale, as the Control Panel keeps it: "Control Panel\International" of the
// current user's registry.
#include "platform/win/types.h"

using LCID = DWORD;
using LCTYPE = DWORD;

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCTYPE LOCALE_ICOUNTRY = 0x0005;

extern "C" {
// LOCALE_ICOUNTRY only: the country code text ("iCountry"). Characters written with the
// terminator; 0 with the last error set when the value is missing, of another type or does
// not fit. A zero size asks for the characters needed.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buffer, int characters);
}
