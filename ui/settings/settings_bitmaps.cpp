// The named-settings dialogs' pictures in QELTAGUI: the marks of the custom paper names (a
// sheet with a person for a paper of the user's own, 2671; with a printer for one every user of
// the printer shares, 2672), the custom paper dialog's marks beside its width and height fields
// (2783 and 2784: the arrow across and down the sheet; 2785 and 2786: a sheet with its top or its
// side edge in blue), the small dialogs' printer beside their text (2751), the driver's
// picture in the version dialog (2769), the slider thumb (2791) and the swatches beside the
// watermark dialog's hue names (2810-2816: red, yellow, green, cyan, blue, magenta and grey,
// each framed in black). The information button (2800) is the print-time dialogs' own.
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "ui/preview/preview_pictures.h"

namespace {

using qx::preview::Art;
using qx::preview::kBitmapType;
using qx::preview::PackDib;
using qx::preview::PictureEntry;

// Sixteen strings of sixteen letters, one letter per pixel, from the top row down. The blue b
// pixels form the person's head and shoulders on a sheet with a folded corner.
constexpr Art kUserPaperMark = {
    "wwwwwwwwwwwwwwww", "wkkkkkkkkkwwwwww", "wkwwwwwwwkkwwwww", "wkwwwwwwwkwkwwww",
    "wkwwwwwwwkkkkwww", "wkwwwwwwwwwwkwww", "wkwwwwwbbwwwkwww", "wkwwwwbbbbwwkwww",
    "wkwwwwbbbbwwkwww", "wkwwwwwbbwwwkwww", "wkwwwbbbbbbwkwww", "wkwwbbbbbbbbkwww",
    "wkwwbbbbbbbbkwww", "wkwwwwwwwwwwkwww", "wkkkkkkkkkkkkwww", "wwwwwwwwwwwwwwww",
};
// The first five and last three rows are the same as in the user's mark, so the two differ only in
// the figure on the sheet. A change to the outline has to be made in both.
constexpr Art kPrinterWidePaperMark = {
    "wwwwwwwwwwwwwwww", "wkkkkkkkkkwwwwww", "wkwwwwwwwkkwwwww", "wkwwwwwwwkwkwwww",
    "wkwwwwwwwkkkkwww", "wkwwkkkkkkwwkwww", "wkwwkwwwwkwwkwww", "wkwkkkkkkkkwkwww",
    "wkwkssssssGkkwww", "wkwkssssssskkwww", "wkwkkkkkkkkwkwww", "wkwwwkwwwkwwkwww",
    "wkwwwkkkkkwwkwww", "wkwwwwwwwwwwkwww", "wkkkkkkkkkkkkwww", "wwwwwwwwwwwwwwww",
};
constexpr auto kUserPaperMarkDib = PackDib<1>(kUserPaperMark);
constexpr auto kPrinterWidePaperMarkDib = PackDib<1>(kPrinterWidePaperMark);

constexpr Art kWidthArrow = {
    "................", "................", "................", "................",
    "k..............k", "k..n........n..k", "k.nn........nn.k", "knnnnnnnnnnnnnnk",
    "knnnnnnnnnnnnnnk", "k.nn........nn.k", "k..n........n..k", "k..............k",
    "................", "................", "................", "................",
};
// The width arrow with rows and columns exchanged: the bar in column 0, rows 4 to 11, becomes row
// 0, columns 4 to 11. Change both together to keep the pair alike.
constexpr Art kHeightArrow = {
    "....kkkkkkkk....", ".......nn.......", "......nnnn......", ".....nnnnnn.....",
    ".......nn.......", ".......nn.......", ".......nn.......", ".......nn.......",
    ".......nn.......", ".......nn.......", ".......nn.......", ".......nn.......",
    ".....nnnnnn.....", "......nnnn......", ".......nn.......", "....kkkkkkkk....",
};
// The edge being measured is the blue one: two rows at the top, as long as the sheet is wide.
constexpr Art kSheetWidthEdge = {
    "................", "...bbbbbbbbbb...", "...bbbbbbbbbb...", "...kwwwwwwwwk...",
    "...kwwwwwwwwk...", "...kwwwwwwwwk...", "...kwwwwwwwwk...", "...kwwwwwwwwk...",
    "...kwwwwwwwwk...", "...kwwwwwwwwk...", "...kwwwwwwwwk...", "...kwwwwwwwwk...",
    "...kwwwwwwwwk...", "...kwwwwwwwwk...", "...kkkkkkkkkk...", "................",
};
// The same sheet, 10 pixels by 14, with its two left columns blue over the full height.
constexpr Art kSheetHeightEdge = {
    "................", "...bbkkkkkkkk...", "...bbwwwwwwwk...", "...bbwwwwwwwk...",
    "...bbwwwwwwwk...", "...bbwwwwwwwk...", "...bbwwwwwwwk...", "...bbwwwwwwwk...",
    "...bbwwwwwwwk...", "...bbwwwwwwwk...", "...bbwwwwwwwk...", "...bbwwwwwwwk...",
    "...bbwwwwwwwk...", "...bbwwwwwwwk...", "...bbkkkkkkkk...", "................",
};
constexpr auto kWidthArrowDib = PackDib<1>(kWidthArrow);
constexpr auto kHeightArrowDib = PackDib<1>(kHeightArrow);
constexpr auto kSheetWidthEdgeDib = PackDib<1>(kSheetWidthEdge);
constexpr auto kSheetHeightEdgeDib = PackDib<1>(kSheetHeightEdge);

// The letters are case-sensitive: the single G is a green pixel, while the row of g under it is
// grey.
constexpr Art kDialogPrinter = {
    "................", "................", ".....kkkkkk.....", ".....kwwwwk.....",
    "...kkkkkkkkkk...", "..kssssssssssk..", "..kswwwwwwwwsk..", "..ksssssssGssk..",
    "..kggggggggggk..", "..kkkkkkkkkkkk..", "....kwwwwwwk....", "....kwkkkkwk....",
    "....kwwwwwwk....", "....kkkkkkkk....", "................", "................",
};
// A blue-framed page with two lines of text above four blocks of 3 by 2 pixels in red, yellow,
// cyan and magenta.
constexpr Art kDriverPicture = {
    "................", "..kkkkkkkkkkkk..", "..kbbbbbbbbbbk..", "..kbwwwwwwwwbk..",
    "..kbwkkkkkkwbk..", "..kbwwwwwwwwbk..", "..kbwkkkkwwwbk..", "..kbwwwwwwwwbk..",
    "..kbwrrryyywbk..", "..kbwrrryyywbk..", "..kbwcccmmmwbk..", "..kbwcccmmmwbk..",
    "..kbwwwwwwwwbk..", "..kbbbbbbbbbbk..", "..kkkkkkkkkkkk..", "................",
};
// The thumb points down: the body narrows over its last three rows, and the two rows below the tip
// stay empty, so it takes 14 of the 16 rows.
constexpr Art kSliderThumb = {
    "....kkkkkkk.....", "....kwwwwwsk....", "....kwsssssk....", "....kwsssssk....",
    "....kwsssssk....", "....kwsssssk....", "....kwsssssk....", "....kwsssssk....",
    "....kwsssssk....", "....kwsssssk....", "....kwsssssk....", ".....kwsssk.....",
    "......kwsk......", ".......kk.......", "................", "................",
};

constexpr auto kDialogPrinterDib = PackDib<2>(kDialogPrinter);
constexpr auto kDriverPictureDib = PackDib<2>(kDriverPicture);
constexpr auto kSliderThumbDib = PackDib<1>(kSliderThumb);

// Builds a framed swatch from one letter of the pictures' alphabet, so the hues share a single
// drawing. Naming HueSwatch with a letter in the table below is enough to create its picture.
template <char Fill>
struct HueSwatch {
    // Seventeen characters: a black k, fourteen of the fill, another k, and the terminating 0 that
    // a string literal would bring by itself. Without the 0 the row would not end like the literal
    // rows beside it.
    static constexpr char kRow[17] = {'k', Fill, Fill, Fill, Fill, Fill, Fill, Fill,
                                      Fill, Fill, Fill, Fill, Fill, Fill, Fill, 'k', 0};
    // A full black row, fourteen filled rows and another black row give the sixteen rows, with a
    // frame one pixel wide on all sides.
    static constexpr Art kArt = {
        "kkkkkkkkkkkkkkkk", kRow, kRow, kRow, kRow, kRow, kRow, kRow,
        kRow, kRow, kRow, kRow, kRow, kRow, kRow, "kkkkkkkkkkkkkkkk",
    };
    static constexpr auto kDib = PackDib<1>(kArt);
};

// Ties each picture to the number it is asked for by. The swatch letters need care: 2812 is 'G'
// for green and 2816 is 'g' for grey, and swapping them would compile and show the wrong colour
// beside the name.
const QxResourceEntry kSettingsBitmaps[] = {
    PictureEntry(kBitmapType, 2671, kUserPaperMarkDib),
    PictureEntry(kBitmapType, 2672, kPrinterWidePaperMarkDib),
    PictureEntry(kBitmapType, 2751, kDialogPrinterDib),
    PictureEntry(kBitmapType, 2769, kDriverPictureDib),
    PictureEntry(kBitmapType, 2783, kWidthArrowDib),
    PictureEntry(kBitmapType, 2784, kHeightArrowDib),
    PictureEntry(kBitmapType, 2785, kSheetWidthEdgeDib),
    PictureEntry(kBitmapType, 2786, kSheetHeightEdgeDib),
    PictureEntry(kBitmapType, 2791, kSliderThumbDib),
    PictureEntry(kBitmapType, 2810, HueSwatch<'r'>::kDib),
    PictureEntry(kBitmapType, 2811, HueSwatch<'y'>::kDib),
    PictureEntry(kBitmapType, 2812, HueSwatch<'G'>::kDib),
    PictureEntry(kBitmapType, 2813, HueSwatch<'c'>::kDib),
    PictureEntry(kBitmapType, 2814, HueSwatch<'b'>::kDib),
    PictureEntry(kBitmapType, 2815, HueSwatch<'m'>::kDib),
    PictureEntry(kBitmapType, 2816, HueSwatch<'g'>::kDib),
};

// The length is taken from the array, so a new picture needs only its entry above.
constexpr QxResourceTable kSettingsResources = {kSettingsBitmaps, std::size(kSettingsBitmaps), nullptr, 0};

} // namespace

// The table is local to this file through the unnamed namespace, so it has to be handed over here,
// in the same file.
QX_MODULE_RESOURCES(kSettingsResources)
