/*
 * Starts a program from a command line through qx::shell, optionally waits for it, and reports
 * success as a BOOL with the detail in the last error.
 */
#include "common/c32/csprocess.h"

#include "platform/shell/process.h"
#include "platform/win/last_error.h"

extern "C" {

BOOL CSCreateProcess(LPCWSTR commandLine, BOOL waitForExit, LPDWORD exitCode)
{
    if (commandLine == nullptr)
        return FALSE;
    return qx::CatchToLastError<BOOL>(FALSE, [&] {
        const qx::shell::Wait wait = waitForExit ? qx::shell::Wait::ForExit : qx::shell::Wait::No;
        const DWORD status = qx::shell::StartCommandLine(commandLine, wait, exitCode);
        // Set on success too, so an older error does not linger after a call that worked.
        SetLastError(status);
        return status == ERROR_SUCCESS ? TRUE : FALSE;
    });
}

BOOL CSCreateProcessEx(LPCWSTR commandLine, UINT /*showCommand*/, BOOL waitForExit, BOOL /*bringToFront*/)
{
    return CSCreateProcess(commandLine, waitForExit, nullptr);
}

} // extern "C"
