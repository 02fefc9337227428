#pragma once
// One stored custom paper size of a user, as the custom-paper editor keeps it in the
// per-user setting "CustPaperSize" under "CustName:%s".
#include <cstddef>

#include "platform/win/types.h"

#pragma pack(push, 1)
struct CUSTPAPERREC {
    WORD wWidth;  // 1/300 inch
    WORD wHeight; // 1/300 inch
    WORD wUnit;
    WORD wCustomCode; // 48 to 62
};
#pragma pack(pop)

static_assert(sizeof(CUSTPAPERREC) == 8);
static_assert(offsetof(CUSTPAPERREC, wHeight) == 2 && offsetof(CUSTPAPERREC, wCustomCode) == 6);
