#pragma once
// The watermark dialog's colour model. A colour is one of seven hues (red, yellow, green,
// cyan, blue, magenta, grey) at one of nine shades: eight levels mixed towards white (light)
// or black (dark), and the pure hue.
#include "platform/gdi/ddi_types.h"

inline constexpr int kWatermarkHues = 7;
inline constexpr int kGreyHue = 6;
inline constexpr int kPureShade = 8;

// Stored colours use the light levels; the preview draws with the dark ones.
COLORREF ColourFromChoice(int hue, int shade, int dark);
// The hue and shade a colour was made from; a colour made from none gives grey and the pure shade.
void ChoiceFromColour(COLORREF colour, int* hue, int* shade);
