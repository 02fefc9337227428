#pragma once
// Page content is laid out upright from the page's top-left corner; this maps it onto the page
// rectangle, turned by 90 degrees counter-clockwise and mirrored as the record asks, and keeps
// every element inside the clip rectangle.
#include "ui/preview/preview_settings.h"

class ContentFrame {
public:
    ContentFrame(const CPreviewSettings* s, RECT clip, bool rotated);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // A content rectangle [u0, u1) x [v0, v1), filled when it survives the clip.
    void Fill(HDC dc, int u0, int v0, int u1, int v1, COLORREF colour) const;
    // A content line from (u0, v0) to (u1, v1), with the DC's pen.
    void Line(HDC dc, int u0, int v0, int u1, int v1) const;
    // A device rectangle kept inside the clip; false when it collapsed onto the clip's edge.
    bool Clamp(RECT* r) const;
    POINT Map(int u, int v) const;

private:
    RECT page_;
    RECT clip_;
    bool rotated_;
    bool mirror_;
    int width_;
    int height_;
};

bool IsCollapsedRect(RECT r, RECT clip);
