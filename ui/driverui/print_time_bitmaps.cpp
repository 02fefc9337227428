// The pictures QELTADDI's print-time dialogs take from this module: the black pen (2768) and
// the printer (2804), drawn on the key colour that the dialogs replace with the button face.
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "ui/preview/preview_pictures.h"

namespace {

using qx::preview::Art;
using qx::preview::PackDib;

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

template <class Dib>
constexpr QxResourceEntry Bitmap(uint16_t id, const Dib& dib)
{
    return {{2, nullptr}, {id, nullptr}, 0, dib.data(), static_cast<uint32_t>(dib.size())};
}

const QxResourceEntry kBitmaps[] = {Bitmap(2768, kBlackPenDib), Bitmap(2804, kPrinterDib)};

constexpr QxResourceTable kResources = {kBitmaps, std::size(kBitmaps), nullptr, 0};

} // namespace

QX_MODULE_RESOURCES(kResources)
