// A module that links the partner and defines a function of the same name as one in the
// partner's ordinal table: loaded first, it takes over that entry.
#include "platform/module/module.h"

extern "C" const char* PartnerIdentity();

extern "C" int PartnerAnswer()
{
    return -1;
}

extern "C" const char* ShadowIdentity()
{
    return PartnerIdentity();
}
