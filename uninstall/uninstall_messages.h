#pragma once
// The uninstaller's message boxes, in the chosen language.
#include "platform/win/types.h"
#include "uninstall/language_blocks.h"

#include <string>
#include <vector>

namespace vaskorin {

// Text 10: Yes or No, No the default.
bool ConfirmDelete(HWND owner, const LanguageBlock& language);
// Text 8, asked on older systems before the files are deleted.
bool ConfirmDeleteFiles(HWND owner, const LanguageBlock& language);
// Text 7 with the drivers that share the driver file.
void ShowSharedFiles(HWND owner, const LanguageBlock& language, const std::vector<std::string>& drivers);
// Text 9 with the files that stay.
void ShowLoadedFiles(HWND owner, const LanguageBlock& language, const std::vector<std::string>& files);
// The system's text for the error code, titled text 6.
void ShowSystemError(HWND owner, const LanguageBlock& language, DWORD error);

} // namespace vaskorin
