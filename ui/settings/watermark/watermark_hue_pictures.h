#pragma once
// The swatches beside the hue names of the watermark dialog's colour list (2810-2816): red,
// yellow, green, cyan, blue, magenta and grey, each framed in black.
#include "ui/preview/preview_pictures.h"

namespace qx::settings {

template <char Fill>
struct HueSwatch {
    static constexpr char kRow[17] = {'k', Fill, Fill, Fill, Fill, Fill, Fill, Fill,
                                      Fill, Fill, Fill, Fill, Fill, Fill, Fill, 'k', 0};
    static constexpr qx::preview::Art kArt = {
        "kkkkkkkkkkkkkkkk", kRow, kRow, kRow, kRow, kRow, kRow, kRow,
        kRow, kRow, kRow, kRow, kRow, kRow, kRow, "kkkkkkkkkkkkkkkk",
    };
    static constexpr auto kDib = qx::preview::PackDib<1>(kArt);
};

} // namespace qx::settings
