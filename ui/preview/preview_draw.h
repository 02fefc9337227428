#pragma once
// Drawing helpers of the preview: lengths in device pixels, 16-bit coordinates, the colour
// treatment every colour passes through, and fills and lines that free what they create.
#include <cstdint>

#include "ui/preview/preview_settings.h"

// Coordinates reach the drawing calls as 16-bit signed values.
inline int Coord(int64_t value) { return static_cast<int16_t>(value); }

// The logical length of n device pixels.
int Pixels(HDC dc, int n);
// A length made a whole number of device pixels.
int Snap(HDC dc, int length);
// A float ratio times a length as an integer length, or 0 when the product is not finite.
int32_t Truncated(double value);

COLORREF MapPreviewColor(const CPreviewSettings* settings, int red, int green, int blue);

// A solid fill of [left, right) x [top, bottom).
void FillBox(HDC dc, RECT box, COLORREF colour);
// A 1-pixel line of the given pen style from a to b, the end point excluded.
void DrawLine(HDC dc, POINT a, POINT b, COLORREF colour, int style = PS_SOLID);

// An object selected into a DC for a scope: the previous one is put back, and the object is
// deleted when the scope owns it.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object, bool owned);
    SelectedObject(HDC dc, GdiHandle auto object, bool owned)
        : SelectedObject(dc, reinterpret_cast<HGDIOBJ>(object), owned)
    {
    }
    ~SelectedObject();
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ object_;
    HGDIOBJ previous_;
    bool owned_;
};

// A memory DC with a compatible bitmap of the given size, freed with the object.
class OffscreenPicture {
public:
    OffscreenPicture(HDC target, int width, int height);
    ~OffscreenPicture();
    OffscreenPicture(const OffscreenPicture&) = delete;
    OffscreenPicture& operator=(const OffscreenPicture&) = delete;
    HDC Dc() const { return dc_; }
    bool Valid() const { return dc_ && bitmap_; }
    void CopyTo(HDC target) const;

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_ = nullptr;
    int width_;
    int height_;
};
