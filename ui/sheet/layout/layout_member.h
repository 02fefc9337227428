#pragma once
// What a control that follows the layout mode does on a layout change: phase 0 a quick change,
// 2 then 1 a full one (detach what the layout drops, then attach what it keeps).
#include "platform/win/types.h"

class CLayoutMember {
public:
    virtual ~CLayoutMember() = default;
    virtual void OnLayoutChanged(WORD layoutId, int phase) = 0;
};
