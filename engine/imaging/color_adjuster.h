#pragma once
// Colour adjustment of one RGB pixel by three settings: a tone curve on each channel, a
// saturation curve in hue-saturation-intensity space, and a shift of the reference white.
// The print job engine and the halftoning library share this class.
#include <cstdint>

class ColorAdjuster {
public:
    // What Select does with a white code it does not know: the engine keeps the current
    // pair, the halftoning library goes back to the neutral one.
    enum class UnlistedWhite { Keep, Neutral };

    explicit ColorAdjuster(UnlistedWhite unlisted = UnlistedWhite::Keep);

    // Codes 1-4 and 11-14 choose curves; 0 and any other code the identity. Returns 1.
    int Select(uint32_t whiteCode, uint32_t toneCode, uint32_t saturationCode);
    // Adjusts the pixel in place; black and white pixels stay as they are.
    void Apply(uint8_t* red, uint8_t* green, uint8_t* blue) const;

private:
    struct Rgb {
        double r, g, b;
    };
    void ApplyTone(Rgb& pixel) const;
    void ApplySaturation(Rgb& pixel) const;
    void ApplyWhiteShift(Rgb& pixel) const;

    const uint32_t* saturationCurve_;
    const uint32_t* toneCurve_;
    uint32_t saturationCode_ = 0;
    uint32_t toneCode_ = 0;
    double whiteX_;
    double whiteZ_;
    UnlistedWhite unlisted_;
};
