// QELTASUM as a module: its entry, its ordinal table and its pictures.
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "ui/preview/preview_exports.h"
#include "ui/preview/preview_items.h"
#include "ui/preview/preview_pictures.h"

namespace {

using qx::preview::Art;
using qx::preview::kBitmapType;
using qx::preview::kIconType;
using qx::preview::PackDib;
using qx::preview::PictureEntry;

// Sixteen strings of sixteen characters, top row first, so the source shows the picture as it
// looks. The pictures below keep the same shape, and a changed row has to stay sixteen characters
// wide to remain in line with its neighbours.
constexpr Art kCopies = {
    "................", "..kkkkkkkk......", "..kwwwwwwk......", "..kwggggwkkkk...",
    "..kwwwwwwkwwk...", "..kwggggwkggk...", "..kwwwwwwkwwk...", "..kwggggwkggk...",
    "..kwwwwwwkwwk...", "..kkkkkkkkggk...", "....kwwwwwwwk...", "....kwggggwwk...",
    "....kwwwwwwwk...", "....kkkkkkkkk...", "................", "................",
};
constexpr Art kMedia = {
    "................", "...kkkkkkkkkk...", "...kwwwwwwwwk...", "...kwccwwwwwk...",
    "...kwwccwwwwk...", "...kwwwccwwwk...", "...kwwwwccwwk...", "...kwwwwwccwk...",
    "...kwwwwwwcck...", "...kwwwwwwwwk...", "...kssssssssk...", "...kssssssssk...",
    "...kkkkkkkkkk...", "................", "................", "................",
};
constexpr Art kPaper = {
    "................", "..kkkkkkkk......", "..kwwwwwwkk.....", "..kwwwwwwkwk....",
    "..kwggggwkkkk...", "..kwwwwwwwwwk...", "..kwggggggwwk...", "..kwwwwwwwwwk...",
    "..kwggggggwwk...", "..kwwwwwwwwwk...", "..kwggggggwwk...", "..kwwwwwwwwwk...",
    "..kwwwwwwwwwk...", "..kkkkkkkkkkk...", "................", "................",
};
// Quality: normal two bars, best three, draft one.
constexpr Art kQualityNormal = {
    "................", "................", "................", "................",
    "................", "................", "................", "..........kk....",
    ".........kGGk...", "......kk.kGGk...", ".....kGGkkGGk...", "..kk.kGGkkGGk...",
    ".kGGkkGGkkGGk...", ".kGGkkGGkkGGk...", ".kkkkkkkkkkkk...", "................",
};
constexpr Art kQualityBest = {
    "................", "................", "..........kk....", ".........kbbk...",
    ".........kbbk...", "......kk.kbbk...", ".....kbbk.kbbk..", ".....kbbk.kbbk..",
    "..kk.kbbk.kbbk..", ".kbbkkbbk.kbbk..", ".kbbkkbbk.kbbk..", ".kbbkkbbk.kbbk..",
    ".kbbkkbbk.kbbk..", ".kbbkkbbk.kbbk..", ".kkkkkkkkkkkkk..", "................",
};
constexpr Art kQualityDraft = {
    "................", "................", "................", "................",
    "................", "................", "................", "................",
    "................", "................", "................", "..kk............",
    ".kyyk...........", ".kyyk...........", ".kkkk...........", "................",
};
// Drawn with '-' around the shape where the bitmaps above use '.', and packed by PackDib<2> where
// they use PackDib<1>.
constexpr Art kIcon = {
    "----------------", "-----kkkkkk-----", "-----kwwwwk-----", "-----kwggwk-----",
    "---kkkkkkkkkk---", "--kssssssssssk--", "--kswwwwwwwwsk--", "--ksssssssGssk--",
    "--kssssssssssk--", "--kgggggggggggk-", "--kkkkkkkkkkkk--", "---kwwwwwwwwk---",
    "---kwbbrryywk---", "---kwwwwwwwwk---", "---kkkkkkkkkk---", "----------------",
};

// Being constexpr, the packed pictures are worked out during the build, and as namespace-scope
// constants they last as long as the module does.
constexpr auto kCopiesDib = PackDib<1>(kCopies);
constexpr auto kMediaDib = PackDib<1>(kMedia);
constexpr auto kPaperDib = PackDib<1>(kPaper);
constexpr auto kQualityNormalDib = PackDib<1>(kQualityNormal);
constexpr auto kQualityBestDib = PackDib<1>(kQualityBest);
constexpr auto kQualityDraftDib = PackDib<1>(kQualityDraft);
constexpr auto kIconDib = PackDib<2>(kIcon);

// The ids are a contract with summary_panel.cpp, which asks for them as plain numbers: 123 in
// DrawPreviewIcon, 125 to 127 for the copies, media and paper rows, and 128 to 130 through
// QualityBitmap. Change a number here and the matching load has to change too.
const QxResourceEntry kPictures[] = {
    PictureEntry(kIconType, 123, kIconDib),           PictureEntry(kBitmapType, 125, kCopiesDib),
    PictureEntry(kBitmapType, 126, kMediaDib),        PictureEntry(kBitmapType, 127, kPaperDib),
    PictureEntry(kBitmapType, 128, kQualityNormalDib), PictureEntry(kBitmapType, 129, kQualityBestDib),
    PictureEntry(kBitmapType, 130, kQualityDraftDib),
};

// std::size takes the count from the array, so a picture added above is included without a change
// here.
constexpr QxResourceTable kResources = {kPictures, std::size(kPictures), nullptr, 0};

// The function type is deduced, so functions of different signatures fit the one table. The cast
// drops the signature; a caller has to cast back to the true type before calling.
template <class Function>
FARPROC Address(Function* function)
{
    return reinterpret_cast<FARPROC>(function);
}

// Callers may bind by number or by name, so an existing number has to stay with its function; a
// new export takes a new number.
const QxExportEntry kOrdinals[] = {
    {1, "DrawCPreviewDM", Address(&DrawCPreviewDM)},
    {2, "DrawCPreviewDC", Address(&DrawCPreviewDC)},
    {3, "DrawCPreviewNT", Address(&DrawCPreviewNT)},
    {4, "DrawCPreview", Address(&DrawCPreview)},
};

// Attach stores the instance that LoadBitmapW and LoadIconW later use to find the pictures, so it
// has to run before any drawing. Detach deletes row bitmaps still held.
BOOL QeltasumEntry(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    // Thread attach and detach match neither branch and change nothing.
    if (reason == DLL_PROCESS_ATTACH)
        SetPreviewInstance(instance);
    else if (reason == DLL_PROCESS_DETACH)
        DeletePanelBitmaps();
    return TRUE;
}

} // namespace

QX_MODULE_RESOURCES(kResources)
QX_MODULE_EXPORTS(kOrdinals)
QX_MODULE(QeltasumEntry)
