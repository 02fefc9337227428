/*
 * Answers questions about the system: three have fixed answers, and the terminal server one comes
 * from a stored machine setting.
 */
#include "common/c32/csosinfo.h"

#include "common/c32/percis.h"

extern "C" {

BOOL CSIsVersionNT5()
{
    return TRUE;
}

BOOL CSIsVersionNTTerminalServer()
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine machine(error);
    // The setting is read only if `machine` was set up without error; otherwise the answer is
    // FALSE.
    return error == PerPrinterOK && machine.RetrieveDWord(CSTerminalServerSwitch) != 0 ? TRUE : FALSE;
}

BOOL CSIsVersion98()
{
    return FALSE;
}

BOOL IsAsianLanguageShellPresent()
{
    return FALSE;
}

} // extern "C"
