#pragma once
// Starting programs from a Windows command line. The line is split into arguments by the
// Windows rules and the program (the first argument, an absolute path) is started with
// them directly: no shell ever reads the line.
#include "platform/win/types.h"

extern "C" {
// Non-zero when the program started (and, when waiting, ended; its exit code goes to
// *exitCode when given).
BOOL CSCreateProcess(LPCWSTR commandLine, BOOL waitForExit, LPDWORD exitCode);
// The same with the window hints of a program that shows a window: how to show it and
// whether to bring it to the front. The hints wait for the window system; the start and
// the wait behave as in CSCreateProcess.
BOOL CSCreateProcessEx(LPCWSTR commandLine, UINT showCommand, BOOL waitForExit, BOOL bringToFront);
}
