/*
 * Sets up and clears the record of one settings page, deriving the page's kind from its template
 * number when Init runs.
 */
#include "ui/sheet/page_desc.h"

CPageDesc::~CPageDesc()
{
    // The pointers are just dropped; nothing is released here.
    pageWindow_ = nullptr;
    template_ = nullptr;
}

int CPageDesc::Init(CSettingsSheet* owner, short templateId, short index)
{
    owner_ = owner;
    templateId_ = templateId;
    index_ = index;
    pageWindow_ = nullptr;
    template_ = nullptr;
    commonInfo_ = nullptr;
    kind_ = KindOf(templateId);
    return 1;
}

short CPageDesc::KindOf(short templateId)
{
    switch (templateId) {
    case 3300:
    case 3306:
        return 11;
    case 3301:
        return 10;
    case 3400:
    case 3401:
        return 14;
    case 3600:
    case 3607:
        return 17;
    case 3700:
    case 3701:
        return 20;
    case 3708:
        return 22;
    case 4300:
        return 18;
    // Templates without a kind of their own share 0.
    default:
        return 0;
    }
}
