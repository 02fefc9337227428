#pragma once
// Drawing helpers the standard controls share.
#include "platform/window/wingdi.h"

namespace qx::window {

void FillSolid(HDC dc, RECT rect, COLORREF colour);
// A raised (button) or sunken (field) three-dimensional edge, two pixels wide.
void DrawEdge3d(HDC dc, RECT rect, bool sunken);
// Text of a control in its enabled or greyed colour, transparent over the background.
void DrawLabel(HDC dc, const char16_t* text, RECT rect, UINT format, bool enabled);
// A small downward or upward or sideways arrow head centred in a box.
void DrawArrow(HDC dc, RECT box, int direction, bool enabled);

} // namespace qx::window
