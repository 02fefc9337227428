#pragma once
// Starting programs. A program is started from an argument vector with posix_spawn, never
// through a shell, so no character of an argument has any meaning but itself. The program
// is the first argument and must be an absolute path: no search path, no current directory.
// The child gets this process's environment and current directory, and no descriptor but
// the standard three.
#include "platform/win/types.h"

#include <span>
#include <string>
#include <string_view>

namespace qx::shell {

enum class Wait { No, ForExit };

// ERROR_SUCCESS once the program runs (and, with Wait::ForExit, has ended; its exit code,
// or 128 + the signal that ended it, goes to *exitCode when given), else a Windows error
// code: ERROR_INVALID_PARAMETER for no program, ERROR_FILE_NOT_FOUND for a program that is
// not an absolute path to an executable file. A child not waited for is reaped when it
// ends, so it never lingers as a zombie.
DWORD StartProcess(std::span<const std::u16string> arguments, Wait wait, DWORD* exitCode);

// The same for a Windows command line, split into arguments by the Windows rules.
DWORD StartCommandLine(std::u16string_view commandLine, Wait wait, DWORD* exitCode);

} // namespace qx::shell
