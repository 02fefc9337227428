// Bitmaps drawn from a few shapes: 24-bit DIBs without a file header (BITMAPINFOHEADER,
// then bottom-up rows padded to 4 bytes), as the window system loads them.
#include "services/gen/resources.h"

#include <cstdlib>
#include <optional>

namespace qx::svcgen {
namespace {

// Limits both the sides of a bitmap and the coordinates of its steps; 512 itself is still
// accepted.
constexpr int kMaxSide = 512;
constexpr uint32_t kInfoHeaderSize = 40;

// Pixels are held top row first as 0xRRGGBB and turned into file order only by Dib. A new canvas
// is filled with 0x800000, the same colour as kPictureKeyColour, RGB(128, 0, 0), so whatever is
// left undrawn counts as key colour when a dialog recolours the picture.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height, 0x800000) {}

    void Fill(int x, int y, int w, int h, uint32_t rgb)
    {
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column)
                Put(column, row, rgb);
    }

    // The frame lies inside the rectangle: its last column is x + w - 1 and its last row y + h -
    // 1.
    void Frame(int x, int y, int w, int h, uint32_t rgb)
    {
        Fill(x, y, w, 1, rgb);
        Fill(x, y + h - 1, w, 1, rgb);
        Fill(x, y, 1, h, rgb);
        Fill(x + w - 1, y, 1, h, rgb);
    }

    // Bresenham's algorithm, with both end points drawn. The error term decides whether the next
    // step moves in x, in y or in both. From (0,0) to (4,2) it starts at 4 - 2 = 2 and visits
    // (1,1), (2,1), (3,2) and (4,2).
    void Line(int x0, int y0, int x1, int y1, uint32_t rgb)
    {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        for (int error = dx + dy;;) {
            Put(x0, y0, rgb);
            if (x0 == x1 && y0 == y1)
                return;
            // Taken once before either step, so that both tests judge the same error even though
            // the first one changes it.
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x0 += sx;
            }
            if (twice <= dx) {
                error += dx;
                y0 += sy;
            }
        }
    }

    // Spans 2r + 1 pixels each way, so radius 0 still paints the centre.
    void Disc(int cx, int cy, int r, uint32_t rgb)
    {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r)
                    Put(cx + x, cy + y, rgb);
    }

    Bytes Dib() const
    {
        // Rounds the row up to a multiple of 4 bytes: 5 pixels take 15 bytes and become 16, while
        // 36 pixels take 108 and need no padding.
        const uint32_t stride = (uint32_t(width_) * 3 + 3) & ~3u;
        Bytes out;
        for (const uint32_t word : {kInfoHeaderSize, uint32_t(width_), uint32_t(height_)})
            AppendLittle32(out, word);
        AppendLittle16(out, 1);  // planes
        AppendLittle16(out, 24); // bits per pixel
        // The rest of the BITMAPINFOHEADER: no compression, image size, horizontal and vertical
        // pixels per metre, and two zero colour counts.
        for (const uint32_t word : {0u, stride * uint32_t(height_), 2835u, 2835u, 0u, 0u})
            AppendLittle32(out, word);
        // A positive height in the header means bottom-up rows, so the last canvas row goes out
        // first.
        for (int y = height_ - 1; y >= 0; --y) {
            for (int x = 0; x < width_; ++x) {
                const uint32_t rgb = pixels_[size_t(y) * width_ + x];
                // The low byte goes first, giving the blue, green, red order of a 24-bit DIB.
                out.insert(out.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16)});
            }
            out.resize(out.size() + (stride - uint32_t(width_) * 3));
        }
        return out;
    }

private:
    // All drawing ends here, so shapes may reach over the edge and are clipped; a disc near the
    // left side produces negative x values.
    void Put(int x, int y, uint32_t rgb)
    {
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            pixels_[size_t(y) * width_ + x] = rgb;
    }

    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
};

int Coordinate(const std::string& word, const SourceLine& line)
{
    const uint32_t value = Number(word, line);
    if (value > kMaxSide)
        Fail(line, "coordinate beyond " + std::to_string(kMaxSide) + ": " + word);
    return static_cast<int>(value);
}

// Exactly six digits keep the value within 24 bits; the prefix is added here because the source
// writes colours without it.
uint32_t Colour(const std::string& word, const SourceLine& line)
{
    if (word.size() != 6)
        Fail(line, "a colour is RRGGBB: " + word);
    return Number("0x" + word, line);
}

// The word count is tested before any argument is fetched, since the helper indexes the words
// unchecked.
void Draw(Canvas& canvas, const SourceLine& line)
{
    const std::vector<std::string> w = Words(line);
    const auto at = [&](size_t i) { return Coordinate(w[i], line); };
    if (w[0] == "fill" && w.size() == 6)
        canvas.Fill(at(1), at(2), at(3), at(4), Colour(w[5], line));
    else if (w[0] == "frame" && w.size() == 6)
        canvas.Frame(at(1), at(2), at(3), at(4), Colour(w[5], line));
    else if (w[0] == "line" && w.size() == 6)
        canvas.Line(at(1), at(2), at(3), at(4), Colour(w[5], line));
    else if (w[0] == "disc" && w.size() == 5)
        canvas.Disc(at(1), at(2), at(3), Colour(w[4], line));
    else
        Fail(line, "unknown drawing step: " + line.text);
}

} // namespace

std::vector<Resource> ReadBitmaps(const std::filesystem::path& file)
{
    std::vector<Resource> bitmaps;
    std::optional<Canvas> canvas;
    // Stores the drawn canvas in the newest resource. It must therefore run before the next
    // resource is added, and once more after the last line; before the first bitmap it does
    // nothing.
    const auto finish = [&] {
        if (canvas)
            bitmaps.back().data = canvas->Dib();
    };
    for (const SourceLine& line : ReadSource(file)) {
        const std::vector<std::string> words = Words(line);
        if (words[0] == "@bitmap") {
            if (words.size() != 4)
                Fail(line, "@bitmap <id> <width> <height>");
            finish();
            const int width = Coordinate(words[2], line), height = Coordinate(words[3], line);
            if (width == 0 || height == 0)
                Fail(line, "an empty bitmap");
            bitmaps.push_back({kBitmapType, static_cast<uint16_t>(Number(words[1], line)), {}});
            // Replaces the previous canvas, so no drawing carries over from one bitmap to the
            // next.
            canvas.emplace(width, height);
        } else if (!canvas) {
            Fail(line, "a drawing step before its bitmap");
        } else {
            Draw(*canvas, line);
        }
    }
    finish();
    return bitmaps;
}

} // namespace qx::svcgen
