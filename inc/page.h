#pragma once
// One recorded page of a job, as the Document orders and renders it. The graphics back end
// implements it (DDIPage); the Document plays pages through these calls and deletes them.
#include "platform/win/types.h"

struct DeviceContext;

class Page {
public:
    virtual int32_t Init(DeviceContext* dc, SHORT scan, Page* previous) = 0;
    virtual ~Page() = default;
    // Plays the page into the virtual printer once; last is 1 for the last copy in a row.
    virtual int32_t RenderPage(DeviceContext* dc, LONG last, LONG, LONG, LONG) = 0;
    // final is 0 after the last copy, 1 when the page is discarded.
    virtual int32_t ClosePage(DeviceContext* dc, LONG final) = 0;
    // Non-zero: the page goes elsewhere (the print preview) and is not printed.
    virtual DWORD GetPageData() = 0;
};
