/*
 * Converts upright page content into device coordinates and draws it without leaving the clip
 * rectangle. Fill and Line send both ends through Map, then through Clamp, and draw only if
 * something is left. The frame copies what it needs from the settings when it is built, so later
 * changes to the record do not reach it.
 */
#include "ui/preview/content_frame.h"

#include <algorithm>

#include "ui/preview/preview_draw.h"

bool IsCollapsedRect(RECT r, RECT clip)
{
    // Clamping pushes an outside element flat onto a clip edge. A thin line inside the clip also
    // has no width, but it lies on no edge and is kept.
    return (r.left == r.right && (r.left == clip.left || r.left == clip.right)) ||
           (r.top == r.bottom && (r.top == clip.top || r.top == clip.bottom));
}

ContentFrame::ContentFrame(const CPreviewSettings* s, RECT clip, bool rotated)
    : page_{s->pageLeft, s->pageTop, s->pageRight, s->pageBottom}, clip_(clip), rotated_(rotated),
      mirror_(s->mirror != 0), width_(rotated ? s->pageHeight : s->pageWidth),
      height_(rotated ? s->pageWidth : s->pageHeight)
{
}

POINT ContentFrame::Map(int u, int v) const
{
    // Mirrored along the content's own width, so this must come before the turn.
    if (mirror_)
        u = width_ - u;
    // Content origin (0, 0) lands on the page's bottom-left corner, and growing u moves upwards.
    if (rotated_)
        return {page_.left + v, page_.bottom - u};
    return {page_.left + u, page_.top + v};
}

bool ContentFrame::Clamp(RECT* r) const
{
    r->left = std::clamp(r->left, clip_.left, clip_.right);
    r->right = std::clamp(r->right, clip_.left, clip_.right);
    r->top = std::clamp(r->top, clip_.top, clip_.bottom);
    r->bottom = std::clamp(r->bottom, clip_.top, clip_.bottom);
    return !IsCollapsedRect(*r, clip_);
}

void ContentFrame::Fill(HDC dc, int u0, int v0, int u1, int v1, COLORREF colour) const
{
    const POINT a = Map(u0, v0);
    const POINT b = Map(u1, v1);
    // Turning or mirroring can swap the corners, so they are sorted again before filling.
    RECT r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (Clamp(&r))
        FillBox(dc, r, colour);
}

void ContentFrame::Line(HDC dc, int u0, int v0, int u1, int v1) const
{
    const POINT a = Map(u0, v0);
    const POINT b = Map(u1, v1);
    RECT r{a.x, a.y, b.x, b.y};
    if (!Clamp(&r))
        return;
    MoveToEx(dc, Coord(r.left), Coord(r.top), nullptr);
    LineTo(dc, Coord(r.right), Coord(r.bottom));
}
