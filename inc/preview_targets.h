#pragma once
// The drawing record the callers of the settings preview drawing pass: the background colour,
// then the caller's owner-draw record for each item group (null: the item's own window DC).
#include "platform/window/wingdi.h"
#include "platform/window/winuser.h"

struct PREVIEWTARGETS {
    COLORREF background;
    const DRAWITEMSTRUCT* documentPicture; // 0x01
    const DRAWITEMSTRUCT* documentBox;     // 0x40
    const DRAWITEMSTRUCT* icon;            // 0x04
    const DRAWITEMSTRUCT* layoutPicture;   // 0x08, 0x100
    const DRAWITEMSTRUCT* outputBox;       // 0x80, 0x200
    const DRAWITEMSTRUCT* summary;         // 0x20
};
