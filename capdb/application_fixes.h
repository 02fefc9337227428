#pragma once
// The built-in table of per-application fixes and the lookup behind GetASFXValues.
#include <optional>
#include <span>
#include <string_view>

#include "platform/win/types.h"

namespace qx::capdb {

struct ApplicationFix {
    std::u16string_view module; // compared ignoring case
    int osKind;                 // 2 Windows 9x, 3 Windows NT
    std::u16string_view fix;    // "V<version>/H<value>/B<bits>/U<n>[,...]"
};

std::span<const ApplicationFix> ApplicationFixes();

struct FixValues {
    DWORD bits = 0;
    DWORD value = 0;
};

// The value and bits of a fix string's first alternative.
FixValues ParseFixAlternative(std::u16string_view fix);

// GetASFXValues for a process whose main module file is `mainModule` on OS kind `osKind`.
void LookUpApplicationFix(std::u16string_view mainModule, int osKind, WCHAR* module, DWORD& fixBits,
                          DWORD& fixValue);

} // namespace qx::capdb
