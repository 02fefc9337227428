#include "common/csversion.h"

// This platform offers the services of the NT family; the answer never changes.
CSOSVersion CSGetOSVersion()
{
    return CSOSWinNT;
}
