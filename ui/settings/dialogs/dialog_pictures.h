#pragma once
// The pictures of the sheet's small dialogs, kept in QELTAGUI: the printer beside a dialog's
// text (2751), the driver's picture in the version dialog (2769) and the slider thumb (2791).
// The information button (2800) is the print-time dialogs' own.
#include "ui/preview/preview_pictures.h"

namespace qx::settings {

inline constexpr qx::preview::Art kDialogPrinter = {
    "................", "................", ".....kkkkkk.....", ".....kwwwwk.....",
    "...kkkkkkkkkk...", "..kssssssssssk..", "..kswwwwwwwwsk..", "..ksssssssGssk..",
    "..kggggggggggk..", "..kkkkkkkkkkkk..", "....kwwwwwwk....", "....kwkkkkwk....",
    "....kwwwwwwk....", "....kkkkkkkk....", "................", "................",
};
inline constexpr qx::preview::Art kDriverPicture = {
    "................", "..kkkkkkkkkkkk..", "..kbbbbbbbbbbk..", "..kbwwwwwwwwbk..",
    "..kbwkkkkkkwbk..", "..kbwwwwwwwwbk..", "..kbwkkkkwwwbk..", "..kbwwwwwwwwbk..",
    "..kbwrrryyywbk..", "..kbwrrryyywbk..", "..kbwcccmmmwbk..", "..kbwcccmmmwbk..",
    "..kbwwwwwwwwbk..", "..kbbbbbbbbbbk..", "..kkkkkkkkkkkk..", "................",
};
inline constexpr qx::preview::Art kSliderThumb = {
    "....kkkkkkk.....", "....kwwwwwsk....", "....kwsssssk....", "....kwsssssk....",
    "....kwsssssk....", "....kwsssssk....", "....kwsssssk....", "....kwsssssk....",
    "....kwsssssk....", "....kwsssssk....", "....kwsssssk....", ".....kwsssk.....",
    "......kwsk......", ".......kk.......", "................", "................",
};

inline constexpr auto kDialogPrinterDib = qx::preview::PackDib<2>(kDialogPrinter);
inline constexpr auto kDriverPictureDib = qx::preview::PackDib<2>(kDriverPicture);
inline constexpr auto kSliderThumbDib = qx::preview::PackDib<1>(kSliderThumb);

} // namespace qx::settings
