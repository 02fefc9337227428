// The bundled sample image, 600x800: photo-like colour gradients and a sky-to-ground scene in
// the upper half, pure black text-like bars and shapes on white in the lower half.
#include "tools/qxprint/document/images/sample_image.h"

#include <algorithm>
#include <cmath>

namespace qx::print {
namespace {

constexpr uint32_t kWidth = 600;
constexpr uint32_t kHeight = 800;

void Set(RgbImage& image, uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b)
{
    uint8_t* pixel = image.rgb.data() + (size_t{y} * image.width + x) * 3;
    pixel[0] = r;
    pixel[1] = g;
    pixel[2] = b;
}

void FillRect(RgbImage& image, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1)
{
    for (uint32_t y = y0; y < y1 && y < image.height; ++y)
        for (uint32_t x = x0; x < x1 && x < image.width; ++x)
            Set(image, x, y, 0, 0, 0);
}

// A hue sweep across, fading to white at the top and to dark at the bottom of the band.
void PaintGradients(RgbImage& image)
{
    for (uint32_t y = 0; y < 200; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const double hue = 6.0 * x / kWidth;
            const double r = std::clamp(std::abs(hue - 3.0) - 1.0, 0.0, 1.0);
            const double g = std::clamp(2.0 - std::abs(hue - 2.0), 0.0, 1.0);
            const double b = std::clamp(2.0 - std::abs(hue - 4.0), 0.0, 1.0);
            const double t = y / 200.0;
            const auto mix = [t](double c) {
                const double light = t < 0.5 ? 1.0 - (1.0 - c) * (t * 2) : c * (1.6 - 1.2 * t);
                return static_cast<uint8_t>(std::lround(255 * std::clamp(light, 0.0, 1.0)));
            };
            Set(image, x, y, mix(r), mix(g), mix(b));
        }
}

// Sky blue to pale at the horizon, a warm sun disc and green hills: a soft photo-like scene.
void PaintScene(RgbImage& image)
{
    for (uint32_t y = 200; y < 400; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const double hill = 320 + 30 * std::sin(x / 60.0) + 15 * std::sin(x / 23.0);
            const double dx = x - 450.0;
            const double dy = y - 270.0;
            if (dx * dx + dy * dy < 40 * 40)
                Set(image, x, y, 255, 200, 60);
            else if (y > hill)
                Set(image, x, y, static_cast<uint8_t>(40 + (y - 300) / 3), static_cast<uint8_t>(150 - (y - 300) / 3), 50);
            else
                Set(image, x, y, static_cast<uint8_t>(90 + (y - 200) * 0.8), static_cast<uint8_t>(150 + (y - 200) * 0.5),
                    235);
        }
}

// Lines of "words" (black bars of varied length), a heading block, a frame and a disc.
void PaintText(RgbImage& image)
{
    FillRect(image, 40, 430, 360, 456);
    uint32_t seed = 7;
    for (uint32_t line = 0; line < 14; ++line) {
        const uint32_t y = 480 + line * 20;
        for (uint32_t x = 40; x < 400;) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t word = 12 + (seed >> 16) % 40;
            FillRect(image, x, y, std::min(x + word, 400u), y + 9);
            x += word + 8;
        }
    }
    FillRect(image, 430, 480, 560, 484);
    FillRect(image, 430, 620, 560, 624);
    FillRect(image, 430, 480, 434, 624);
    FillRect(image, 556, 480, 560, 624);
    for (uint32_t y = 650; y < 770; ++y)
        for (uint32_t x = 430; x < 560; ++x) {
            const double dx = x - 495.0;
            const double dy = y - 710.0;
            if (dx * dx + dy * dy < 55 * 55)
                Set(image, x, y, 0, 0, 0);
        }
}


} // namespace

RgbImage SampleImage()
{
    RgbImage image{kWidth, kHeight, std::vector<uint8_t>(size_t{kWidth} * kHeight * 3, 255)};
    PaintGradients(image);
    PaintScene(image);
    PaintText(image);
    return image;
}

} // namespace qx::print
