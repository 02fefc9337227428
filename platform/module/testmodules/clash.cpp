// A module that links the partner and defines a table of the same default-visibility name:
// loaded first, it takes over the partner's reference to its own table.
#include "platform/module/module.h"

extern "C" int PartnerAnswer();

extern "C" int ClashAnswer()
{
    return PartnerAnswer() + 1;
}

extern "C" const QxExportEntry QxtExports[] = {
    {1, "ClashAnswer", reinterpret_cast<FARPROC>(&ClashAnswer)},
};
QX_MODULE_EXPORTS(QxtExports)
