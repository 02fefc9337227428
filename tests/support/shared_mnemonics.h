#pragma once
// Alt and a letter reach one control: finds the shown labels and buttons of a dialog template
// that share a mnemonic.
#include <string>
#include <vector>

#include "platform/module/resource.h"
#include "platform/window/winuser.h"

namespace qx::test {

// Makes dialog `templateId` of `resources` (in `parent`, for a sheet's page) with no procedure,
// so its controls show the template's own texts, and names each pair of shown labels or
// buttons whose mnemonic is the same letter; one line when the dialog cannot be made.
std::vector<std::string> SharedMnemonics(HMODULE resources, WORD templateId, HWND parent = nullptr);

} // namespace qx::test
