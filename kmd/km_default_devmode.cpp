/*
 * Fills a default job record through the shared defaults and reads the printer's metric setting.
 */
#include "kmd/km_default_devmode.h"

#include "inc/privdevmode_defaults.h"
#include "platform/spool/winspool.h"

void KMDefaultDevmode(PRIVDEVMODE* devmode, const WCHAR* deviceName, BOOL metric)
{
    if (devmode != nullptr)
        qx::devmode::FillDefaultJobRecord(*devmode, deviceName, metric != FALSE);
}

DWORD KMIsMetric(HANDLE printer)
{
    DWORD type = 0;
    DWORD value = 0;
    DWORD read = 0;
    const DWORD result = GetPrinterDataW(printer, u"MetricSystem", &type, reinterpret_cast<BYTE*>(&value),
                                         sizeof value, &read);
    // A value of another size is treated as missing, so a partly filled DWORD is never returned.
    return result == ERROR_SUCCESS && read == sizeof value ? value : 0;
}
