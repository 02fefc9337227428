#pragma once
// Changing the back end's part of a page's data: the drawing-call counters, the playback flag,
// the treat-black flag and the light-page flag.
#include <cstring>

#include "inc/ddi_profiler.h"
#include "inc/page_data.h"

namespace ddi {

inline void SetBackEnd(PUBLICPAGEDATA& pd, const PageBackEnd& part)
{
    std::memcpy(pd.abBackEnd, &part, sizeof part);
}

template <class Change>
void ChangeBackEnd(PUBLICPAGEDATA& pd, Change change)
{
    PageBackEnd part = PageBackEndOf(pd);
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

inline void SetLightPage(PUBLICPAGEDATA& pd, bool light)
{
    ChangeBackEnd(pd, [light](PageBackEnd& part) { part.lightPage = light ? 1 : 0; });
}

} // namespace ddi
