// The pictures QELTADDI's print-time dialogs take from this module: the black pen (2768), the
// information buttons (2800, 2801), the pens with and without the black pen (2802, 2803) and
// the printer (2804), drawn on the key colour that the dialogs replace with the button face.
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "ui/preview/preview_pictures.h"

namespace {

using qx::preview::Art;
using qx::preview::kBitmapType;
using qx::preview::PackDib;
using qx::preview::PictureEntry;

// Each string is a row and each character one cell of the picture, 16 by 16. The other pictures
// keep the same size, and an edit should keep both counts.
constexpr Art kBlackPen = {
    "................", ".....kkkkkk.....", ".....kwwwwk.....", ".....kkkkkk.....",
    "....kssssssk....", "....kskkkksk....", "....kskkkksk....", "....kskkkksk....",
    "....kskkkksk....", "....kskkkksk....", "....kssssssk....", ".....kggggk.....",
    "......kggk......", "......kkkk......", ".......kk.......", "................",
};
constexpr Art kPrinter = {
    "................", "....kkkkkkkk....", "....kwwwwwwk....", "....kwggggwk....",
    "..kkkkkkkkkkkk..", ".kssssssssssssk.", ".kswwwwwwwwwwsk.", ".ksssssssssGssk.",
    ".kssssssssssssk.", ".kggggggggggggk.", ".kkkkkkkkkkkkkk.", "...kwwwwwwwwk...",
    "...kwkkkkkkwk...", "...kwwwwwwwwk...", "...kkkkkkkkkk...", "................",
};

// The serif of the sign points left here and right in kInformationTurned, so the two differ in
// shape as well as in colour.
constexpr Art kInformation = {
    "................", ".....bbbbbb.....", "...bbbbbbbbbb...", "..bbbbbwwbbbbb..",
    "..bbbbbwwbbbbb..", ".bbbbbbbbbbbbbb.", ".bbbbbwwwbbbbbb.", ".bbbbbbwwbbbbbb.",
    ".bbbbbbwwbbbbbb.", ".bbbbbbwwbbbbbb.", "..bbbbbwwbbbbb..", "..bbbbwwwwbbbb..",
    "...bbbbbbbbbb...", ".....bbbbbb.....", "................", "................",
};
// The same sign in the other blue, for the options on the other side of the dialog.
constexpr Art kInformationTurned = {
    "................", ".....nnnnnn.....", "...nnnnnnnnnn...", "..nnnnnwwnnnnn..",
    "..nnnnnwwnnnnn..", ".nnnnnnnnnnnnnn.", ".nnnnnnwwwnnnnn.", ".nnnnnnwwnnnnnn.",
    ".nnnnnnwwnnnnnn.", ".nnnnnnwwnnnnnn.", "..nnnnnwwnnnnn..", "..nnnnwwwwnnnn..",
    "...nnnnnnnnnn...", ".....nnnnnn.....", "................", "................",
};
// The right half, columns 8 to 15, is the same as in kPensWithoutBlack. Change it in both, or the
// colour pen will seem to move when a dialog swaps one picture for the other.
constexpr Art kPensWithBlack = {
    "................", "..kkkkk..kkkkk..", "..kwwwk..kwwwk..", "..kkkkk..kkkkk..",
    ".kkkkkkkkcccmmk.", ".kkkkkkkkcccmmk.", ".kkkkkkkkcccmmk.", ".kkkkkkkkyyyyyk.",
    ".kkkkkkkkyyyyyk.", ".kkkkkkkkkkkkkk.", "..kkkkk..kkkkk..", "...kkk....kkk...",
    "...kkk....kkk...", "................", "................", "................",
};
// Only the left pen differs: its outline is drawn in s, and its body is left as background, so the
// dialog's face shows through it.
constexpr Art kPensWithoutBlack = {
    "................", "..sssss..kkkkk..", "..swwws..kwwwk..", "..sssss..kkkkk..",
    ".s.....skcccmmk.", ".s.....skcccmmk.", ".s.....skcccmmk.", ".s.....skyyyyyk.",
    ".s.....skyyyyyk.", ".ssssssskkkkkkk.", "..sssss..kkkkk..", "...sss....kkk...",
    "...sss....kkk...", "................", "................", "................",
};

// The packing runs at compile time, so the module holds finished bitmaps and has nothing to build
// when it loads. The packed data has static storage and stays in place for as long as the module
// is loaded.
constexpr auto kInformationDib = PackDib<1>(kInformation);
constexpr auto kInformationTurnedDib = PackDib<1>(kInformationTurned);
constexpr auto kPensWithBlackDib = PackDib<2>(kPensWithBlack);
constexpr auto kPensWithoutBlackDib = PackDib<2>(kPensWithoutBlack);
constexpr auto kBlackPenDib = PackDib<2>(kBlackPen);
constexpr auto kPrinterDib = PackDib<2>(kPrinter);

// The number is what a dialog asks for, so it must stay with its picture. 2768, 2800 and 2801 are
// also rows of kImages in image_table.cpp and have to agree with it.
const QxResourceEntry kBitmaps[] = {
    PictureEntry(kBitmapType, 2768, kBlackPenDib),          PictureEntry(kBitmapType, 2800, kInformationDib),
    PictureEntry(kBitmapType, 2801, kInformationTurnedDib), PictureEntry(kBitmapType, 2802, kPensWithBlackDib),
    PictureEntry(kBitmapType, 2803, kPensWithoutBlackDib),  PictureEntry(kBitmapType, 2804, kPrinterDib),
};

// The count follows the list, so a new picture needs only its own entry above. The second pointer
// and count stay empty.
constexpr QxResourceTable kResources = {kBitmaps, std::size(kBitmaps), nullptr, 0};

} // namespace

// The table has internal linkage; this line is what hands it to the module.
QX_MODULE_RESOURCES(kResources)
