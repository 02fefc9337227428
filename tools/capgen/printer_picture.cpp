/*
 * Paints a small printer on an in-memory canvas of palette indices and encodes it as bitmap bytes.
 * The drawing functions share one canvas and overwrite each other's pixels, so the order in which
 * they run decides what appears in front. The encoder then appends the header, the palette and the
 * pixel rows, an order the bitmap format prescribes.
 */
#include "tools/capgen/printer_picture.h"

#include <array>

namespace qx::capgen {
namespace {

// The sixteen colours of the palette, in palette order.
enum Colour : uint8_t {
    // Each value is an index into kPalette and must stay below 16 to fit one nibble.
    kBlack, kMaroon, kGreen, kOlive, kNavy, kPurple, kTeal, kSilver,
    kGrey, kRed, kLime, kYellow, kBlue, kMagenta, kCyan, kWhite,
};

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

constexpr std::array<Rgb, 16> kPalette = {{
    {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0},
    {0, 0, 128}, {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};

// Inclusive pixel rectangle, y growing downwards.
struct Box {
    int left;
    int top;
    int right;
    int bottom;
};

class Canvas {
public:
    Canvas() { pixels_.fill(kWhite); }

    // Both ends are included, so a box with left equal to right is one pixel wide. Nothing is
    // clipped: callers must keep boxes within 0..105 by 0..70.
    void Fill(Box box, Colour colour)
    {
        for (int y = box.top; y <= box.bottom; ++y) {
            for (int x = box.left; x <= box.right; ++x) {
                pixels_[y * kPictureWidth + x] = colour;
            }
        }
    }

    void Frame(Box box, Colour colour)
    {
        Fill({box.left, box.top, box.right, box.top}, colour);
        Fill({box.left, box.bottom, box.right, box.bottom}, colour);
        Fill({box.left, box.top, box.left, box.bottom}, colour);
        Fill({box.right, box.top, box.right, box.bottom}, colour);
    }

    // The frame goes on after the fill, so the edge replaces the outermost face pixels and the
    // panel keeps the size of its box.
    void Panel(Box box, Colour face, Colour edge)
    {
        Fill(box, face);
        Frame(box, edge);
    }

    Colour At(int x, int y) const { return static_cast<Colour>(pixels_[y * kPictureWidth + x]); }

private:
    std::array<uint8_t, kPictureWidth * kPictureHeight> pixels_;
};

void DrawPaperFeed(Canvas& canvas)
{
    canvas.Panel({34, 1, 71, 22}, kWhite, kGrey); // the sheet waiting in the rear tray
    for (int line = 5; line <= 13; line += 4) {
        canvas.Fill({39, line, 66, line}, kSilver);
    }
    // Painted over the sheet from row 16 down, so the sheet seems to stand behind it.
    canvas.Panel({28, 16, 77, 22}, kSilver, kGrey); // rear paper support
}

void DrawBody(Canvas& canvas)
{
    canvas.Panel({6, 22, 99, 56}, kSilver, kBlack);
    canvas.Fill({7, 23, 98, 29}, kWhite); // lid, lit from above
    canvas.Fill({7, 30, 98, 30}, kGrey);
    canvas.Fill({7, 55, 98, 55}, kGrey); // shadow along the base
    canvas.Panel({22, 41, 83, 44}, kBlack, kBlack); // paper exit slot
}

void DrawInks(Canvas& canvas)
{
    constexpr std::array<Colour, 4> kInks = {kCyan, kMagenta, kYellow, kBlack};
    int left = 11;
    // The squares start at x = 11, 16, 21 and 26; each is 4 pixels wide with a 1-pixel gap, and
    // the grey frame leaves 2 x 2 pixels of ink.
    for (const Colour ink : kInks) {
        canvas.Panel({left, 34, left + 3, 37}, ink, kGrey);
        left += 5;
    }
}

void DrawControls(Canvas& canvas)
{
    canvas.Panel({86, 33, 95, 39}, kGrey, kBlack); // panel
    canvas.Fill({88, 35, 89, 37}, kLime);          // power light
    canvas.Fill({92, 35, 93, 37}, kSilver);        // button
}

void DrawOutputTray(Canvas& canvas)
{
    canvas.Panel({16, 57, 89, 62}, kGrey, kBlack);
    canvas.Panel({30, 54, 75, 58}, kWhite, kGrey); // a printed sheet
    canvas.Fill({34, 56, 52, 56}, kNavy);
    canvas.Fill({56, 56, 71, 56}, kMaroon);
    canvas.Fill({12, 63, 18, 65}, kBlack); // feet
    canvas.Fill({87, 63, 93, 65}, kBlack);
}

Canvas Draw()
{
    Canvas canvas;
    // Back to front: the body covers the bottom row of the paper support, and the printed sheet
    // later covers part of the body.
    DrawPaperFeed(canvas);
    DrawBody(canvas);
    DrawInks(canvas);
    DrawControls(canvas);
    DrawOutputTray(canvas);
    return canvas;
}

// Rows are padded to whole 32-bit units: 106 pixels take 424 bits, rounded up to 14 units or 56
// bytes, of which 53 hold pixels.
constexpr uint32_t kRowBytes = ((kPictureWidth * 4 + 31) / 32) * 4;

void AppendInfoHeader(Bytes& out)
{
    AppendLittleEndian<uint32_t>(out, 40); // biSize
    AppendLittleEndian<int32_t>(out, kPictureWidth);
    AppendLittleEndian<int32_t>(out, kPictureHeight); // positive: rows run bottom-up
    AppendLittleEndian<uint16_t>(out, 1);             // biPlanes
    AppendLittleEndian<uint16_t>(out, 4);             // biBitCount
    AppendLittleEndian<uint32_t>(out, 0);             // biCompression: BI_RGB
    AppendLittleEndian<uint32_t>(out, kRowBytes * kPictureHeight);
    AppendLittleEndian<int32_t>(out, 0); // biXPelsPerMeter
    AppendLittleEndian<int32_t>(out, 0); // biYPelsPerMeter
    AppendLittleEndian<uint32_t>(out, kPalette.size());
    AppendLittleEndian<uint32_t>(out, 0); // biClrImportant
}

void AppendPalette(Bytes& out)
{
    for (const Rgb& colour : kPalette) {
        // The format stores blue first and ends each entry with a reserved zero byte.
        out.insert(out.end(), {colour.blue, colour.green, colour.red, 0});
    }
}

void AppendRows(Bytes& out, const Canvas& canvas)
{
    for (int y = kPictureHeight - 1; y >= 0; --y) {
        // Starts at zero because pixels are OR-ed in; the last three bytes stay zero as padding.
        Bytes row(kRowBytes, 0);
        for (int x = 0; x < kPictureWidth; ++x) {
            // Two pixels share a byte: x = 104 and x = 105 fill the high and low halves of byte
            // 52.
            const int shift = (x % 2 == 0) ? 4 : 0; // leftmost pixel in the high nibble
            row[x / 2] |= static_cast<uint8_t>(canvas.At(x, y) << shift);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
}

} // namespace

Bytes DrawPrinterPicture()
{
    Bytes dib;
    AppendInfoHeader(dib);
    AppendPalette(dib);
    AppendRows(dib, Draw());
    return dib;
}

} // namespace qx::capgen
