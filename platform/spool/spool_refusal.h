#pragma once
// Spooler calls made to fail in this process, to reach the failure paths a user without
// the rights, a busy printer or a vanished server would bring.
#include <string_view>

#include "platform/win/types.h"

namespace qx::spool {

enum class RefusedCall { OpenPrinter, DeletePrinter, DeletePrinterConnection, DeletePrinterDriver };

// From now on `call` for the printer or driver `name` (ignoring case) fails with `error`.
void RefuseForTests(RefusedCall call, std::u16string_view name, DWORD error);
void ClearRefusalsForTests();

// ERROR_SUCCESS, or the error a refusal set for the call and name.
DWORD RefusalOf(RefusedCall call, std::u16string_view name);

} // namespace qx::spool
