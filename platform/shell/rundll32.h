#pragma once
// The rundll32 host: a program that loads a module and calls one of its entries with a
// command line, as the system's rundll32 does.
//
// Started as   rundll32 "<absolute module path>,<entry>" "<command line>"
// with exactly these two arguments (an argument vector, never a shell command line). The
// module path is absolute; a file name without an extension ("/drivers/QELTASVB") or with
// ".dll" names lib<lower-case name>.so in that directory. The entry is called as
//     void entry(HWND owner, HINSTANCE module, LPSTR commandLine, int show)
// with no owner, the module's handle, the command line (8-bit) and SW_SHOWNORMAL.
// Exit code 0 once the entry has returned; 2 for bad arguments; 3 when the module cannot
// be loaded; 4 when it has no such entry; 5 when a window it opened waited for an answer no
// one could give (for PrinterService, said as the printer's absence when no printer has the
// name given).
#include <filesystem>

namespace qx::shell {

// The host program, in the driver directory beside the platform library.
std::filesystem::path Rundll32Path();

} // namespace qx::shell
