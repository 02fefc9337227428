#pragma once
// CColorAdjust: the colour sliders' effect on one RGB triple of the sample photograph's
// palette (saturation, tone and white point), and the sepia look. Plain computations.
#include <cstdint>

#include "platform/win/types.h"

inline constexpr int kCurveEntries = 256;

class CColorAdjust {
public:
    // Levels -4..4 of sliders 9302, 9301 and 9300; a level out of range picks the identity
    // curve and keeps the white point as it was. Returns 1.
    int SetLevels(int whitePointLevel, int toneLevel, int saturationLevel);
    void Apply(BYTE& red, BYTE& green, BYTE& blue) const;

    double TargetWhiteX() const { return whiteX_; }
    double TargetWhiteZ() const { return whiteZ_; }

    // The curve of a level; the identity for 0 or a level outside -4..4.
    static const int32_t* SaturationCurve(int level);
    static const int32_t* ToneCurve(int level);

private:
    void Saturate(double rgb[3]) const;
    void MoveWhitePoint(double rgb[3]) const;

    const int32_t* saturation_ = nullptr;
    const int32_t* tone_ = nullptr;
    int saturationLevel_ = 0;
    int toneLevel_ = 0;
    double whiteX_ = 0.9502;
    double whiteZ_ = 1.0875;
};

void MapColorToSepia(BYTE& red, BYTE& green, BYTE& blue);
