#pragma once
// The back end's part of a page's data: the drawing-call counters, the playback flag and the
// treat-black flag.
#include <cstring>

#include "inc/ddi_profiler.h"
#include "inc/page_data.h"

namespace ddi {

struct PageBackEnd {
    DWORD profiler[kDDIProfilerFunctions];
    DWORD playback; // 1 while the render engine is not yet opened on the page's lists
    DWORD treatBlack;
};
static_assert(sizeof(PageBackEnd) == sizeof(PUBLICPAGEDATA::abBackEnd));

inline PageBackEnd BackEndOf(const PUBLICPAGEDATA& pd)
{
    PageBackEnd part;
    std::memcpy(&part, pd.abBackEnd, sizeof part);
    return part;
}

inline void SetBackEnd(PUBLICPAGEDATA& pd, const PageBackEnd& part)
{
    std::memcpy(pd.abBackEnd, &part, sizeof part);
}

template <class Change>
void ChangeBackEnd(PUBLICPAGEDATA& pd, Change change)
{
    PageBackEnd part = BackEndOf(pd);
    change(part);
    SetBackEnd(pd, part);
}

inline void ClearProfiler(PUBLICPAGEDATA* pd)
{
    if (pd != nullptr)
        ChangeBackEnd(*pd, [](PageBackEnd& part) { DDIProfiler::Init(part.profiler); });
}

inline void SetPlayback(PUBLICPAGEDATA& pd, DWORD value)
{
    ChangeBackEnd(pd, [value](PageBackEnd& part) { part.playback = value; });
}

} // namespace ddi
