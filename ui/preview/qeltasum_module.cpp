// QELTASUM as a module: its entry, its ordinal table and its pictures.
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "ui/preview/preview_exports.h"
#include "ui/preview/preview_items.h"
#include "ui/preview/preview_pictures.h"

namespace {

using qx::preview::Art;
using qx::preview::PackDib;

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
constexpr Art kIcon = {
    "----------------", "-----kkkkkk-----", "-----kwwwwk-----", "-----kwggwk-----",
    "---kkkkkkkkkk---", "--kssssssssssk--", "--kswwwwwwwwsk--", "--ksssssssGssk--",
    "--kssssssssssk--", "--kgggggggggggk-", "--kkkkkkkkkkkk--", "---kwwwwwwwwk---",
    "---kwbbrryywk---", "---kwwwwwwwwk---", "---kkkkkkkkkk---", "----------------",
};

constexpr auto kCopiesDib = PackDib<1>(kCopies);
constexpr auto kMediaDib = PackDib<1>(kMedia);
constexpr auto kPaperDib = PackDib<1>(kPaper);
constexpr auto kQualityNormalDib = PackDib<1>(kQualityNormal);
constexpr auto kQualityBestDib = PackDib<1>(kQualityBest);
constexpr auto kQualityDraftDib = PackDib<1>(kQualityDraft);
constexpr auto kIconDib = PackDib<2>(kIcon);

template <class Dib>
constexpr QxResourceEntry Picture(uint16_t type, uint16_t id, const Dib& dib)
{
    return {{type, nullptr}, {id, nullptr}, 0, dib.data(), static_cast<uint32_t>(dib.size())};
}

constexpr uint16_t kBitmap = 2;
constexpr uint16_t kIconType = 3;

const QxResourceEntry kPictures[] = {
    Picture(kIconType, 123, kIconDib),       Picture(kBitmap, 125, kCopiesDib),
    Picture(kBitmap, 126, kMediaDib),        Picture(kBitmap, 127, kPaperDib),
    Picture(kBitmap, 128, kQualityNormalDib), Picture(kBitmap, 129, kQualityBestDib),
    Picture(kBitmap, 130, kQualityDraftDib),
};

constexpr QxResourceTable kResources = {kPictures, std::size(kPictures), nullptr, 0};

template <class Function>
FARPROC Address(Function* function)
{
    return reinterpret_cast<FARPROC>(function);
}

const QxExportEntry kOrdinals[] = {
    {1, "DrawCPreviewDM", Address(&DrawCPreviewDM)},
    {2, "DrawCPreviewDC", Address(&DrawCPreviewDC)},
    {3, "DrawCPreviewNT", Address(&DrawCPreviewNT)},
    {4, "DrawCPreview", Address(&DrawCPreview)},
};

BOOL QeltasumEntry(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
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
