// Drawing helpers the standard controls share.
#include "platform/window/control_paint.h"

namespace qx::window {

// The brush lives for one call only. FillRect leaves out the right and bottom edges, so a
// rectangle from top to top + 1 is exactly one pixel high.
void FillSolid(HDC dc, RECT rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// Two nested one-pixel frames make the edge, the second inset by one on each side. Sunken swaps
// which system colours go to the upper left and lower right.
void DrawEdge3d(HDC dc, RECT r, bool sunken)
{
    const COLORREF outerLight = GetSysColor(sunken ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
    const COLORREF outerDark = GetSysColor(sunken ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW);
    const COLORREF innerLight = GetSysColor(sunken ? COLOR_3DDKSHADOW : COLOR_3DLIGHT);
    const COLORREF innerDark = GetSysColor(sunken ? COLOR_3DLIGHT : COLOR_BTNSHADOW);
    // The dark sides are drawn after the light ones, so they own the bottom-left and top-right
    // corner pixels; another order would change the corners.
    auto frame = [&](RECT f, COLORREF light, COLORREF dark) {
        FillSolid(dc, {f.left, f.top, f.right, f.top + 1}, light);
        FillSolid(dc, {f.left, f.top, f.left + 1, f.bottom}, light);
        FillSolid(dc, {f.left, f.bottom - 1, f.right, f.bottom}, dark);
        FillSolid(dc, {f.right - 1, f.top, f.right, f.bottom}, dark);
    };
    frame(r, outerLight, outerDark);
    frame({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, innerLight, innerDark);
}

void DrawLabel(HDC dc, const char16_t* text, RECT rect, UINT format, bool enabled)
{
    SetBkMode(dc, TRANSPARENT);
    // A greyed label is drawn twice: a highlight copy one pixel down and right, then the grey text
    // over it, which makes it look engraved.
    if (!enabled) {
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        RECT shadow{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
        DrawTextW(dc, text, -1, &shadow, format);
    }
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextW(dc, text, -1, &rect, format);
}

// The tip lies two pixels from the centre and the base one pixel behind it. For a box from 0 to 16
// the centre is 8,8, and an up arrow has its corners at 5,9 and 11,9 and its tip at 8,6.
void DrawArrow(HDC dc, RECT box, int direction, bool enabled)
{
    const int cx = (box.left + box.right) / 2;
    const int cy = (box.top + box.bottom) / 2;
    POINT points[3];
    switch (direction) {
    case 0: // up
        points[0] = {cx - 3, cy + 1}, points[1] = {cx + 3, cy + 1}, points[2] = {cx, cy - 2};
        break;
    case 1: // down
        points[0] = {cx - 3, cy - 1}, points[1] = {cx + 3, cy - 1}, points[2] = {cx, cy + 2};
        break;
    case 2: // left
        points[0] = {cx + 1, cy - 3}, points[1] = {cx + 1, cy + 3}, points[2] = {cx - 2, cy};
        break;
    default: // right
        points[0] = {cx - 1, cy - 3}, points[1] = {cx - 1, cy + 3}, points[2] = {cx + 2, cy};
        break;
    }
    const COLORREF colour = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    HBRUSH brush = CreateSolidBrush(colour);
    // Polygon outlines with the pen and fills with the brush, so both need the same colour.
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, points, 3);
    // The old objects are selected back first, because a brush or pen must not be deleted while a
    // device context still holds it.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

} // namespace qx::window
