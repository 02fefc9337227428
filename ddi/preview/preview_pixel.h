#pragma once
// Conversion of one source pixel of a preview picture: grey (plain or warm tone) and the
// job's colour adjustments (tone curve, saturation through hue-saturation-intensity, white
// point through CIE L*a*b*).
#include "ddi/preview/preview_tables.h"
#include "platform/win/types.h"

namespace qx::preview {

// The colour settings a picture is drawn with, fixed when its building starts.
struct PixelSettings {
    bool grey = false;
    bool warmTone = false;
    bool toneActive = false;
    bool saturationActive = false;
    bool whiteActive = false;
    bool anyAdjust = false;
    WhitePoint white{};
    const Curve* saturationCurve = nullptr;
    const Curve* toneCurve = nullptr;
};

// From the job's colour-adjustment word (tone in bits 4-7, saturation in 8-11, white point in
// 12-15, 4 neutral) and the page's colour-mode word.
PixelSettings MakePixelSettings(DWORD adjustWord, WORD colourMode);

void GreyPixel(BYTE& red, BYTE& green, BYTE& blue, const PixelSettings& settings);
void AdjustPixel(BYTE& red, BYTE& green, BYTE& blue, const PixelSettings& settings);

// Grey when asked, then adjusted; black and white are never adjusted, and a run of equal
// pixels is adjusted once.
class PixelConverter {
public:
    explicit PixelConverter(const PixelSettings& settings) : settings_(settings) {}
    void Convert(BYTE& red, BYTE& green, BYTE& blue);

private:
    const PixelSettings& settings_;
    bool cached_ = false;
    BYTE in_[3]{};
    BYTE out_[3]{};
};

} // namespace qx::preview
