/*
 * Paints a picture from a seed and makes the two degraded copies that training learns from. A
 * scene is built on a canvas of red, green, blue doubles: a background gradient, then shapes, then
 * texture patches, then glyph rows, and only at the end is it clamped, rounded and stored as blue,
 * green, red bytes. One generator passes through all the painters, so the order and number of
 * draws are part of the result: adding or moving one draw changes what is painted after it for the
 * same seed.
 */
#include "tools/enhtrain/scenes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace qx::enhtrain {
namespace {

using Colour = std::array<double, 3>;

// Raw mt19937 words only: the standard distributions differ between libraries.
class Random {
public:
    explicit Random(uint32_t seed) : engine_(seed) {}
    // Divides a 32-bit word by 2 to the 32nd, so the result runs from 0 to just under 1 and never
    // reaches 1.
    double Unit() { return engine_() / 4294967296.0; }
    double Between(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    // Gives 0 to n - 1. n must be positive, as zero would divide by zero; callers wrap computed
    // sizes in std::max(1, ...) for this.
    int Below(int n) { return static_cast<int>(engine_() % static_cast<uint32_t>(n)); }
    // Braces evaluate their items left to right, which fixes the order of the three draws; plain
    // function arguments would leave it to the compiler.
    Colour AnyColour() { return {Between(0, 255), Between(0, 255), Between(0, 255)}; }

private:
    std::mt19937 engine_;
};

// Channels are red, green, blue and may leave 0..255 while painting; At does no bounds check, so
// painters clip for themselves.
struct Canvas {
    int32_t width;
    int32_t height;
    std::vector<Colour> pixels;
    Colour& At(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

Colour Mix(const Colour& a, const Colour& b, double t)
{
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

void PaintBackground(Canvas& c, Random& random)
{
    const Colour corners[4] = {random.AnyColour(), random.AnyColour(), random.AnyColour(), random.AnyColour()};
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x) {
            // u and v stop just short of 1: in a canvas 100 wide the last column has u = 0.99, so
            // the right-hand corner colours are approached but not reached.
            const double u = static_cast<double>(x) / c.width;
            const double v = static_cast<double>(y) / c.height;
            c.At(x, y) = Mix(Mix(corners[0], corners[1], u), Mix(corners[2], corners[3], u), v);
        }
}

// A shape as an inside test in its own frame, drawn with 4 x 4 samples a pixel and an
// interior shaded from one colour to another.
struct Shape {
    int kind; // 0 ellipse, 1 rectangle, 2 triangle, 3 line
    double cx, cy, rx, ry, angle;
    Colour from, to;

    // Turns the point into the shape's own axes and divides by the radii, so each kind is tested
    // against a fixed unit shape. Both radii must be non-zero.
    bool Inside(double x, double y) const
    {
        const double dx = x - cx;
        const double dy = y - cy;
        const double u = (dx * std::cos(angle) + dy * std::sin(angle)) / rx;
        const double v = (-dx * std::sin(angle) + dy * std::cos(angle)) / ry;
        switch (kind) {
        case 0:
            return u * u + v * v <= 1.0;
        case 1:
        case 3:
            return std::abs(u) <= 1.0 && std::abs(v) <= 1.0;
        default:
            // The apex is at v = -1 and the base runs along v = 1 from u = -1 to 1; at u = 0.5 the
            // inside spans v = 0 to 1.
            return v <= 1.0 && v >= 2.0 * std::abs(u) - 1.0;
        }
    }
};

Shape RandomShape(Random& random, int32_t width, int32_t height)
{
    Shape s{};
    s.kind = random.Below(4);
    s.cx = random.Between(0, width);
    s.cy = random.Between(0, height);
    const double size = random.Between(4, width / 5.0);
    s.rx = size;
    // For a line this is half the thickness in pixels, so lines come out 0.8 to 3.2 pixels thick.
    // Either branch takes one draw.
    s.ry = s.kind == 3 ? random.Between(0.4, 1.6) : size * random.Between(0.3, 1.0);
    s.angle = random.Between(0, 3.14159265358979);
    s.from = random.AnyColour();
    // About half the shapes are a single flat colour; those take three draws fewer, which shifts
    // all later ones.
    s.to = random.Unit() < 0.5 ? s.from : random.AnyColour();
    return s;
}

void PaintShape(Canvas& c, const Shape& s)
{
    const double reach = std::max(s.rx, s.ry) + 2;
    // The box is cut to the canvas here, so the unchecked At below stays in range even for a shape
    // centred near an edge.
    const int32_t x0 = std::max(0, static_cast<int32_t>(s.cx - reach));
    const int32_t x1 = std::min(c.width, static_cast<int32_t>(s.cx + reach) + 1);
    const int32_t y0 = std::max(0, static_cast<int32_t>(s.cy - reach));
    const int32_t y1 = std::min(c.height, static_cast<int32_t>(s.cy + reach) + 1);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            int covered = 0;
            // Samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel each way; 4 hits of 16 blend in a
            // quarter of the shape's colour.
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    covered += s.Inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
            if (covered == 0)
                continue;
            // Shading follows the picture's vertical, not the shape's angle: 0.5 at the centre
            // row. The clamp is for the first row, which truncation can put slightly above cy -
            // reach.
            const double t = std::clamp((y - s.cy + reach) / (2 * reach), 0.0, 1.0);
            c.At(x, y) = Mix(c.At(x, y), Mix(s.from, s.to, t), covered / 16.0);
        }
}

// Rows of small glyph-like marks: dark strokes on whatever lies beneath.
void PaintGlyphs(Canvas& c, Random& random)
{
    const int32_t x0 = random.Below(std::max(1, c.width / 2));
    const int32_t y0 = random.Below(std::max(1, c.height - 12));
    const Colour ink = {random.Between(0, 60), random.Between(0, 60), random.Between(0, 60)};
    for (int32_t glyph = 0; glyph < 12; ++glyph) {
        // Marks are up to 5 wide and 9 tall, set 7 apart, so a row can run past the right edge of
        // a narrow canvas; the test before writing cuts it off. Coordinates are never negative, so
        // only the upper bounds are tested.
        const int32_t gx = x0 + glyph * 7;
        for (int stroke = 0; stroke < 3; ++stroke) {
            const bool across = random.Unit() < 0.5;
            // Both positions are drawn though a stroke uses just one, so every stroke costs three
            // draws whichever way it runs.
            const int32_t sx = gx + random.Below(5);
            const int32_t sy = y0 + random.Below(9);
            for (int i = 0; i < (across ? 5 : 9); ++i) {
                const int32_t x = across ? gx + i : sx;
                const int32_t y = across ? sy : y0 + i;
                if (x < c.width && y < c.height)
                    c.At(x, y) = ink;
            }
        }
    }
}

// Value noise over a patch: a coarse random grid, bilinearly spread.
void PaintTexture(Canvas& c, Random& random)
{
    const int32_t cell = 2 + random.Below(6);
    const int32_t size = 20 + random.Below(std::max(1, c.width / 3));
    const int32_t x0 = random.Below(std::max(1, c.width - size));
    const int32_t y0 = random.Below(std::max(1, c.height - size));
    const double amplitude = random.Between(10, 60);
    // Two extra knots cover the right and lower neighbours of the last cell: size 20 with cell 6
    // gives 5 knots, and x = 19 reads knots 3 and 4.
    const int32_t grid = size / cell + 2;
    std::vector<double> knots(static_cast<size_t>(grid) * grid);
    for (double& k : knots)
        k = random.Between(-amplitude, amplitude);
    for (int32_t y = 0; y < size && y0 + y < c.height; ++y)
        for (int32_t x = 0; x < size && x0 + x < c.width; ++x) {
            const double gx = static_cast<double>(x) / cell;
            const double gy = static_cast<double>(y) / cell;
            const int32_t ix = static_cast<int32_t>(gx);
            const int32_t iy = static_cast<int32_t>(gy);
            const double fx = gx - ix;
            const double fy = gy - iy;
            const auto knot = [&](int32_t i, int32_t j) { return knots[static_cast<size_t>(j) * grid + i]; };
            const double n = (knot(ix, iy) * (1 - fx) + knot(ix + 1, iy) * fx) * (1 - fy) +
                             (knot(ix, iy + 1) * (1 - fx) + knot(ix + 1, iy + 1) * fx) * fy;
            // The same amount goes to all three channels, so the texture changes lightness.
            // Overshoot is kept until ToByte.
            for (double& channel : c.At(x0 + x, y0 + y))
                channel += n;
        }
}

uint8_t ToByte(double v)
{
    // Clamping comes before the cast, as a value such as 260 would otherwise wrap round to 4.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

} // namespace

BgrImage MakeScene(uint32_t seed, int32_t width, int32_t height)
{
    Random random(seed);
    Canvas canvas{width, height, std::vector<Colour>(static_cast<size_t>(width) * height)};
    PaintBackground(canvas, random);
    const int shapes = 12 + random.Below(20);
    for (int i = 0; i < shapes; ++i)
        PaintShape(canvas, RandomShape(random, width, height));
    // The count, 0 to 2, is drawn once, when the loop starts. Textures come before glyphs so that
    // the ink stays even.
    for (int i = random.Below(3); i > 0; --i)
        PaintTexture(canvas, random);
    for (int i = random.Below(3); i > 0; --i)
        PaintGlyphs(canvas, random);
    BgrImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const Colour& rgb = canvas.At(x, y);
            uint8_t* p = image.Pixel(x, y);
            p[0] = ToByte(rgb[2]);
            p[1] = ToByte(rgb[1]);
            p[2] = ToByte(rgb[0]);
        }
    return image;
}

BgrImage HalveByBoxes(const BgrImage& image)
{
    BgrImage half{image.width / 2, image.height / 2, {}};
    half.bgr.resize(static_cast<size_t>(half.width) * half.height * 3);
    for (int32_t y = 0; y < half.height; ++y)
        for (int32_t x = 0; x < half.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int sum = image.Pixel(2 * x, 2 * y)[c] + image.Pixel(2 * x + 1, 2 * y)[c] +
                                image.Pixel(2 * x, 2 * y + 1)[c] + image.Pixel(2 * x + 1, 2 * y + 1)[c];
                // Adding 2 before dividing rounds halves up: 10, 10, 11, 11 sum to 42 and give 11,
                // where plain division gives 10.
                half.Pixel(x, y)[c] = static_cast<uint8_t>((sum + 2) / 4);
            }
    return half;
}

BgrImage Soften(const BgrImage& image)
{
    // Results go into a copy while reads stay on the source, so no blurred pixel feeds its
    // neighbours.
    BgrImage soft = image;
    const auto at = [&](int32_t x, int32_t y, int c) {
        return image.Pixel(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1))[c];
    };
    constexpr int kWeights[3] = {1, 2, 1};
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        sum += kWeights[dx + 1] * kWeights[dy + 1] * at(x + dx, y + dy, c);
                // The weights sum to 16. A lone 255 on black becomes 64, its side neighbours 32
                // and its diagonal ones 16.
                soft.Pixel(x, y)[c] = static_cast<uint8_t>((sum + 8) / 16);
            }
    return soft;
}

} // namespace qx::enhtrain
