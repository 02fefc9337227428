#pragma once
// The marks of the custom paper dialog's name list: a sheet with a person for a paper of the
// user's own (2671), a sheet with a printer for one every user of the printer shares (2672).
#include "ui/preview/preview_pictures.h"

namespace custpaper {

inline constexpr qx::preview::Art kUserPaperMark = {
    "wwwwwwwwwwwwwwww", "wkkkkkkkkkwwwwww", "wkwwwwwwwkkwwwww", "wkwwwwwwwkwkwwww",
    "wkwwwwwwwkkkkwww", "wkwwwwwwwwwwkwww", "wkwwwwwbbwwwkwww", "wkwwwwbbbbwwkwww",
    "wkwwwwbbbbwwkwww", "wkwwwwwbbwwwkwww", "wkwwwbbbbbbwkwww", "wkwwbbbbbbbbkwww",
    "wkwwbbbbbbbbkwww", "wkwwwwwwwwwwkwww", "wkkkkkkkkkkkkwww", "wwwwwwwwwwwwwwww",
};
inline constexpr qx::preview::Art kPrinterWidePaperMark = {
    "wwwwwwwwwwwwwwww", "wkkkkkkkkkwwwwww", "wkwwwwwwwkkwwwww", "wkwwwwwwwkwkwwww",
    "wkwwwwwwwkkkkwww", "wkwwkkkkkkwwkwww", "wkwwkwwwwkwwkwww", "wkwkkkkkkkkwkwww",
    "wkwkssssssGkkwww", "wkwkssssssskkwww", "wkwkkkkkkkkwkwww", "wkwwwkwwwkwwkwww",
    "wkwwwkkkkkwwkwww", "wkwwwwwwwwwwkwww", "wkkkkkkkkkkkkwww", "wwwwwwwwwwwwwwww",
};
inline constexpr auto kUserPaperMarkDib = qx::preview::PackDib<1>(kUserPaperMark);
inline constexpr auto kPrinterWidePaperMarkDib = qx::preview::PackDib<1>(kPrinterWidePaperMark);

} // namespace custpaper
