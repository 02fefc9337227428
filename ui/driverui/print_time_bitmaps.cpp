// The pictures QELTADDI's print-time dialogs take from this module: the black pen (2768) and
// the printer (2804), drawn on the key colour that the dialogs replace with the button face.
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "ui/preview/preview_pictures.h"
#include "ui/settings/dialogs/dialog_pictures.h"

namespace {

using qx::preview::Art;
using qx::preview::kBitmapType;
using qx::preview::PackDib;
using qx::preview::PictureEntry;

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

constexpr auto kBlackPenDib = PackDib<2>(kBlackPen);
constexpr auto kPrinterDib = PackDib<2>(kPrinter);

const QxResourceEntry kBitmaps[] = {
    PictureEntry(kBitmapType, 2768, kBlackPenDib),
    PictureEntry(kBitmapType, 2804, kPrinterDib),
#include "ui/settings/dialogs/dialog_picture_entries.inc"
};

constexpr QxResourceTable kResources = {kBitmaps, std::size(kBitmaps), nullptr, 0};

} // namespace

QX_MODULE_RESOURCES(kResources)
