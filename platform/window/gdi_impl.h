#pragma once
// Inside the drawing interface: pixel canvases, the drawing objects and device contexts.
#include "platform/window/wingdi.h"
#include "platform/window/winuser.h"

#include <memory>
#include <mutex>
#include <vector>

namespace qx::gdi {
class Font;
}

namespace qx::window {

// A one-bit DIB section's pixels: its bits, rows bottom-up, each bit naming one of two colours.
struct DibBits {
    std::vector<BYTE> bits;
    size_t stride = 0;
    COLORREF colours[2] = {0, 0xFFFFFF};

    bool Bit(int x, int y, int height) const
    {
        return (bits[static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x >> 3)] & (0x80 >> (x & 7))) != 0;
    }
    // The bit of the colour nearer to `colour` in brightness.
    bool BitFor(COLORREF colour) const;
    // Sets the bit of the colour nearer to `colour` in brightness.
    void Put(int x, int y, int height, COLORREF colour);
    // Puts `colour` at the `count` pixels from (x, y) on whose bit is set in `mask` (bits from
    // maskX on, high bit first); all of them lie inside the bitmap.
    void PutMask(int x, int y, int height, const BYTE* mask, int maskX, int count, COLORREF colour);
};

// Pixels as COLORREF values; a monochrome canvas holds only black (0) and white (0xFFFFFF).
// A DIB section's canvas keeps its pixels in the section's bits instead.
// A colour as a monochrome surface takes it: white for light colours, black for dark ones.
COLORREF ToMono(COLORREF colour);

struct Canvas {
    int width = 0;
    int height = 0;
    bool mono = false;
    std::vector<COLORREF> pixels;
    std::unique_ptr<DibBits> dib;

    Canvas(int w, int h, bool isMono, COLORREF fill);
    Canvas(int w, int h, std::unique_ptr<DibBits> section);
    COLORREF At(int x, int y) const
    {
        if (dib)
            return dib->colours[dib->Bit(x, y, height) ? 1 : 0];
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    // Blits put every pixel through here: kept inline.
    void Put(int x, int y, COLORREF colour)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        if (dib) {
            dib->Put(x, y, height, colour);
            return;
        }
        pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = Stored(colour);
    }
    // Puts `colour` at the `count` pixels from (x, y), all of them inside the canvas.
    void Fill(int x, int y, int count, COLORREF colour);
    // Puts `colour` at the `count` pixels from (x, y) whose bit is set in `mask` (bits from
    // maskX on, high bit first); all of them lie inside the canvas.
    void PutMask(int x, int y, const BYTE* mask, int maskX, int count, COLORREF colour);
    // Row y of the pixels of a canvas that is no DIB section; blits walk it instead of putting
    // pixel by pixel.
    COLORREF* Row(int y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    const COLORREF* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    // A colour as this canvas's pixels hold it.
    COLORREF Stored(COLORREF colour) const { return mono ? ToMono(colour) : (colour & 0xFFFFFF); }
};

// Icons are packed bitmaps; their pixels of this colour are transparent.
inline constexpr COLORREF kIconTransparent = 0xFF00FF;


enum class ObjectKind { Brush, Pen, Font, Bitmap, Region, Palette };

struct GdiObject {
    explicit GdiObject(ObjectKind k) : kind(k) {}
    ObjectKind kind;
    bool stock = false;
    COLORREF colour = 0;
    bool hollow = false;
    int penStyle = PS_SOLID;
    int penWidth = 1;
    LOGFONTW font{};
    std::shared_ptr<qx::gdi::Font> realized;
    std::shared_ptr<Canvas> bitmap;
    RECT region{};
    std::vector<PALETTEENTRY> palette;
    // A bitmap can be selected into one memory DC at a time.
    HDC selectedInto = nullptr;
};

struct DcState {
    HBRUSH brush;
    HPEN pen;
    HFONT font;
    HBITMAP bitmap;
    COLORREF textColour = 0;
    COLORREF bkColour = 0xFFFFFF;
    int bkMode = OPAQUE;
    POINT position{};
    POINT brushOrigin{};
    POINT viewportOrigin{};
    POINT windowOrigin{};
    bool hasClip = false;
    RECT clip{};
    // Advanced graphics mode: the world transform maps logical to page space.
    int graphicsMode = GM_COMPATIBLE;
    XFORM world{1, 0, 0, 1, 0, 0};
    UINT textAlign = TA_LEFT | TA_TOP;
    int stretchMode = BLACKONWHITE;
};

struct Dc {
    std::shared_ptr<Canvas> canvas;
    HWND window = nullptr;
    // The device origin of the DC on the canvas and the area it may draw in.
    POINT origin{};
    RECT bounds{};
    DcState state;
    std::vector<DcState> saved;
    bool memory = false;
};

std::mutex& GdiLock();
GdiObject* Object(const void* handle);
Dc* DcOf(HDC dc);
HDC NewDc(std::unique_ptr<Dc> dc);
void FreeDc(HDC dc);
HGDIOBJ NewObject(std::unique_ptr<GdiObject> object);
HBITMAP NewBitmap(std::shared_ptr<Canvas> canvas);
std::shared_ptr<Canvas> BitmapCanvas(HBITMAP bitmap);

// Logical to canvas coordinates, and the rectangle drawing may touch on the canvas.
POINT ToDevice(const Dc& dc, int x, int y);
RECT DrawArea(const Dc& dc);
// Fills a canvas rectangle (already in canvas coordinates) within the draw area.
void FillDevice(Dc& dc, RECT rect, COLORREF colour);
// A pixel with the raster operation of the DC's pen (plain copy).
void PlotDevice(Dc& dc, int x, int y, COLORREF colour);
// A realized font for the DC's selected font.
qx::gdi::Font* RealizedFont(HFONT font);

} // namespace qx::window
