// The date numbers of the encapsulator, from the system clock and this library's own file.
#include "engine/encap/date_code.h"
#include "engine/encap/pcldencp.h"
#include "engine/imaging/plat_resources.h"

WORD PCLEncapsulator::GetDayNumber() const
{
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    return qx::encap::DayNumber(utc);
}

DWORD PCLEncapsulator::GetDateCode() const
{
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    return qx::encap::DateCode(utc, qx::encap::ModuleFileDate(PlatModuleHandle()));
}
