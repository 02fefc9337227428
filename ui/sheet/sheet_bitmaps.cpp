// The settings sheet's pictures in QELTAGUI: the fitted-page caption (2743), the picture buttons
// beside the layout checks (2740, 2737) and the colour page's printer picture (2752, 2744),
// drawn on the key colour that the controls replace with the button face; and the sample
// photograph of the colour sliders (2787, grey 2788, sixteen colours 2789). The information
// buttons (2800, 2801) are the print-time dialogs' pictures, the slider thumb (2791) the small
// dialogs'.
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "ui/preview/preview_pictures.h"
#include "ui/sheet/pictures/sample_photograph.h"

namespace {

using qx::preview::Art;
using qx::preview::kBitmapType;
using qx::preview::PackDib;
using qx::preview::PictureEntry;

// Sixteen strings of sixteen letters, like the four pictures after it: a page within a page, the
// inner one with three short lines.
constexpr Art kFittedPage = {
    "................", "..kkkkkkkkkkkk..", "..kwwwwwwwwwwk..", "..kwkkkkkkkkwk..",
    "..kwkwwwwwwkwk..", "..kwkwkkkkwkwk..", "..kwkwwwwwwkwk..", "..kwkwkkkwwkwk..",
    "..kwkwwwwwwkwk..", "..kwkwkkkkwkwk..", "..kwkwwwwwwkwk..", "..kwkkkkkkkkwk..",
    "..kwwwwwwwwwwk..", "..kkkkkkkkkkkk..", "................", "................",
};
// A sheet divided into four. Two cells of six columns and three lines make fifteen columns, so the
// drawing runs from column 1 to the right edge and leaves only column 0 free.
constexpr Art kBorders = {
    "................", ".kkkkkkkkkkkkkkk", ".kwwwwwwkwwwwwwk", ".kwggggwkwggggwk",
    ".kwwwwwwkwwwwwwk", ".kwggggwkwggggwk", ".kwwwwwwkwwwwwwk", ".kkkkkkkkkkkkkkk",
    ".kwwwwwwkwwwwwwk", ".kwggggwkwggggwk", ".kwwwwwwkwwwwwwk", ".kwggggwkwggggwk",
    ".kwwwwwwkwwwwwwk", ".kkkkkkkkkkkkkkk", "................", "................",
};
// A sheet with one line down the middle. The frame leaves ten columns inside and the line takes
// one, so the left half is five wide and the right half four.
constexpr Art kFolded = {
    "................", "..kkkkkkkkkkkk..", "..kwwwwwkwwwwk..", "..kwgggwkwgggk..",
    "..kwwwwwkwwwwk..", "..kwgggwkwgggk..", "..kwwwwwkwwwwk..", "..kwgggwkwgggk..",
    "..kwwwwwkwwwwk..", "..kwgggwkwgggk..", "..kwwwwwkwwwwk..", "..kwgggwkwgggk..",
    "..kwwwwwkwwwwk..", "..kkkkkkkkkkkk..", "................", "................",
};
constexpr Art kColourPrinter = {
    "................", "....kkkkkkkk....", "....kwwwwwwk....", "....kwrryywk....",
    "..kkkkkkkkkkkk..", ".kssssssssssssk.", ".kswwwwwwwwwwsk.", ".ksssssssssGssk.",
    ".kssssssssssssk.", ".kggggggggggggk.", ".kkkkkkkkkkkkkk.", "...kwwwwwwwwk...",
    "...kwbbcGyyrwk..", "...kwwwwwwwwk...", "...kkkkkkkkkk...", "................",
};
// The same printer as above: only row 3 and rows 11 to 13, the paper going in and the sheet coming
// out, differ. A change to the printer's body has to be made in both pictures.
constexpr Art kPhotoPrinter = {
    "................", "....kkkkkkkk....", "....kwwwwwwk....", "....kwbccGwk....",
    "..kkkkkkkkkkkk..", ".kssssssssssssk.", ".kswwwwwwwwwwsk.", ".ksssssssssGssk.",
    ".kssssssssssssk.", ".kggggggggggggk.", ".kkkkkkkkkkkkkk.", "...kwccccccwk...",
    "...kwcGGGyycwk..", "...kwGGOOOYYwk..", "...kkkkkkkkkk...", "................",
};

constexpr auto kFittedPageDib = PackDib<1>(kFittedPage);
constexpr auto kBordersDib = PackDib<1>(kBorders);
constexpr auto kFoldedDib = PackDib<1>(kFolded);
constexpr auto kColourPrinterDib = PackDib<3>(kColourPrinter);
constexpr auto kPhotoPrinterDib = PackDib<3>(kPhotoPrinter);
// The colour and the grey photograph come from one function and differ only in its argument, so a
// change there reaches both.
constexpr auto kPhotographDib = qx::sheet::MakePhotograph(false);
constexpr auto kGreyPhotographDib = qx::sheet::MakePhotograph(true);
constexpr auto kSixteenColourPhotographDib = qx::sheet::MakeSixteenColourPhotograph();

// Each entry ties a packed picture to its resource id, so renumbering one here means changing the
// code that loads it as well.
const QxResourceEntry kSheetBitmaps[] = {
    PictureEntry(kBitmapType, 2743, kFittedPageDib),
    PictureEntry(kBitmapType, 2740, kBordersDib),     PictureEntry(kBitmapType, 2737, kFoldedDib),
    PictureEntry(kBitmapType, 2752, kColourPrinterDib), PictureEntry(kBitmapType, 2744, kPhotoPrinterDib),
    PictureEntry(kBitmapType, 2787, kPhotographDib),    PictureEntry(kBitmapType, 2788, kGreyPhotographDib),
    PictureEntry(kBitmapType, 2789, kSixteenColourPhotographDib),
};

// std::size keeps the count in step with the array when an entry is added; the second pointer and
// count stay empty.
constexpr QxResourceTable kSheetResources = {kSheetBitmaps, std::size(kSheetBitmaps), nullptr, 0};

} // namespace

QX_MODULE_RESOURCES(kSheetResources)
