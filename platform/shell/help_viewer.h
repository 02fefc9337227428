#pragma once
// The system's help viewer: the program "winhlp32" in the machine's Windows directory (the
// machine root's "windows"), started with the help file as its one argument. It is started
// from an argument vector, never through a shell, and inherits no descriptor but the
// standard three. Every start asked for is recorded, whether or not a viewer is installed.
#include "platform/win/types.h"

#include <string>
#include <vector>

namespace qx::shell {

// ERROR_SUCCESS once the viewer runs; ERROR_INVALID_PARAMETER for a help file that is not an
// absolute path; ERROR_FILE_NOT_FOUND when no viewer is installed.
DWORD ShowHelpFile(const std::u16string& helpFile);

// The argument vectors of the starts asked for in this process, in order.
std::vector<std::vector<std::u16string>> HelpViewerStarts();
void ClearHelpViewerStarts();

} // namespace qx::shell
