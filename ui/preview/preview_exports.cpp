// The four exports: each reads its own input into the preview record and hands it to the
// item dispatcher. Nothing is kept between calls; the inputs may come from outside (application
// job records, Quick Sets), so every text is copied within its field and terminated.
#include "ui/preview/preview_exports.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <exception>
#include <string>

#include "common/c32/csperprinter.h"
#include "engine/dc_devmode.h"
#include "inc/device_context.h"
#include "inc/page_data.h"
#include "inc/privdevmode.h"
#include "inc/privdevmode_defaults.h"
#include "inc/vp_cap.h"
#include "ui/driverui/devmode/settings_image.h"
#include "ui/preview/preview_source.h"

namespace {

// Private DEVMODE fields the device context carries in its copy, by DEVMODE offset.
constexpr DWORD kDmUnits = 244;
// These offsets count from the start of the DEVMODE, not from the start of the context's copy.
// Code that indexes the copy directly has to subtract kDevmodeCopyFirst first.
constexpr DWORD kDmPageOrder = 923;
constexpr DWORD kDmFlags = 254;
constexpr DWORD kDmWatermarkFlags = 259;
// The face name takes 32 two-byte characters, so it ends at 269 + 64 = 333, where the style
// begins.
constexpr DWORD kDmWatermarkFont = 269;
constexpr DWORD kDmWatermarkStyle = 333;
constexpr DWORD kDmWatermarkColor = 335;
constexpr DWORD kDmWatermarkSize = 339;
// An odd offset: the text cannot be read through a WCHAR pointer that expects alignment, which is
// why it travels as a byte address with a character count.
constexpr DWORD kDmWatermarkText = 341;
constexpr int kFontFieldChars = 32;
constexpr int kTextFieldChars = 255;

// A name of a fixed field of the image as a terminated string.
template <size_t N>
std::u16string Bounded(const WCHAR (&field)[N])
{
    // Copying all N characters first gives the string a terminator of its own, so the length
    // search below stops at N at the latest, even when the field is full and has none.
    std::u16string text(std::begin(field), std::end(field));
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
}

// A template because the settings image and the job record are different types that share these
// field names. Orientation, copies, paper code and the paper's own size are not set here; the
// caller takes them from the public part.
template <class Record>
void FillFromPrivate(const Record& p, PreviewSource& source)
{
    source.tileMask = p.pdmTileMask;
    source.units = p.pdmUnits;
    source.mediaType = p.pdmMediaType;
    source.targetPaper = p.pdmTargetPaper;
    source.customWidth = p.pdmCustomWidth;
    source.customHeight = p.pdmCustomHeight;
    source.quality = p.pdmPrintQuality;
    source.colorMode = p.pdmColorMode;
    source.layout = p.pdmLayout;
    source.scale = p.pdmScale;
    source.posterSize = p.pdmPosterSize;
    source.nup = p.pdmNup;
    source.pageOrder = p.pdmPageOrder;
    source.flags = p.pdmFlags;
    source.duplex = p.pdmDuplex;
}

// The record's private part when its size fields say it holds one; else the driver's default
// private fields (those of Letter for a Letter record, of A4 otherwise). The caller's record ends
// where its size fields say, so nothing past a short one is read.
PRIVDEVMODE PrivatePartOf(const DEVMODEW& dm)
{
    PRIVDEVMODE record{};
    // Both sizes must match exactly. A longer private part is treated like a short one and gives
    // the defaults, since its layout is not known to be this one.
    if (dm.dmSize == kDevmodePublicSize && dm.dmDriverExtra == kDevmodePrivateSize) {
        std::memcpy(&record, &dm, sizeof record);
        return record;
    }
    using qx::devmode::kDefaultLetter;
    qx::devmode::FillDefaultSettings(record, dm.dmPaperSize == kDefaultLetter.paperSize ? kDefaultLetter
                                                                                          : qx::devmode::kDefaultA4);
    return record;
}

// Common end of the three full exports. The record lives on this stack frame for one draw. Base
// and mask are cut to 16 bits, the width the dispatcher takes. Capabilities may be null; the
// paper's own size from the source then stands in.
void FillAndDraw(HWND dialog, DWORD base, DWORD mask, const PREVIEWTARGETS* targets, const PreviewSource& source,
                 VPCapabilities* capabilities)
{
    CPreviewSettings settings{};
    FillPreviewSettings(source, capabilities, &settings);
    DrawPreviewItems(dialog, static_cast<WORD>(base), static_cast<WORD>(mask), targets, &settings);
}

// Keeps standard exceptions, such as a failed string allocation, from leaving through the C
// interface of the exports. The result is 0 whether or not the drawing threw, so callers learn
// nothing from it.
int Guarded(auto&& draw)
{
    try {
        draw();
    } catch (const std::exception&) {
        return 0;
    }
    return 0;
}

} // namespace

extern "C" {

int DrawCPreviewDM(HWND dialog, DWORD base, DWORD mask, const PREVIEWTARGETS* targets, const SHEETSETTINGS* image)
{
    if (!image)
        return 0;
    return Guarded([&] {
        const SHEETPRIVATE& p = image->priv;
        // Zeroed first, so a field that an export does not set reads as 0, false or null.
        PreviewSource source{};
        FillFromPrivate(p, source);
        source.orientation = static_cast<uint16_t>(image->dmOrientation);
        source.copies = static_cast<uint16_t>(image->dmCopies);
        source.paperCode = static_cast<uint16_t>(image->dmPaperSize);
        source.paperWidth = static_cast<uint32_t>(image->dmPaperWidth);
        source.paperLength = static_cast<uint32_t>(image->dmPaperLength);
        source.withWatermark = true;
        source.watermarkFlags = p.pdmWatermarkFlags;
        source.watermarkColor = p.pdmWatermarkColor;
        source.watermarkSize = p.pdmWatermarkSize;
        source.watermarkStyle = p.pdmWatermarkStyle;
        // The address is built from the byte offset and points into the caller's image, with no
        // copy made here. The image must therefore stay unchanged until the drawing below has
        // returned.
        source.watermarkFace = reinterpret_cast<const std::byte*>(image) + offsetof(SHEETSETTINGS, priv.pdmWatermarkFont);
        source.watermarkFaceChars = kFontFieldChars;
        source.watermarkText = reinterpret_cast<const std::byte*>(image) + offsetof(SHEETSETTINGS, priv.pdmWatermarkText);
        source.watermarkTextChars = kTextFieldChars;
        // Set by this export alone; the other two sources leave it false.
        source.fillPaperNames = true;
        const std::u16string name = Bounded(image->ssPrinterName);
        const std::u16string port = Bounded(image->ssPortName);
        VPCapabilities* capabilities = nullptr;
        // The image names its printer and port itself, so the capabilities are looked up by these
        // two names.
        VPCapabilities::VPCapGetPointer(capabilities, name.c_str(), port.c_str());
        FillAndDraw(dialog, base, mask, targets, source, capabilities);
    });
}

int DrawCPreviewNT(HWND dialog, DWORD base, DWORD mask, const PREVIEWTARGETS* targets, const DEVMODEW* devmode,
                   LPCWSTR printerName)
{
    if (!devmode)
        return 0;
    return Guarded([&] {
        // The watermark fields stay zero and withWatermark false, so this export passes on no
        // watermark even if the record's private part has one.
        PreviewSource source{};
        FillFromPrivate(PrivatePartOf(*devmode), source);
        // The public fields come from the caller's record even when its private part was replaced
        // by the defaults.
        source.orientation = static_cast<uint16_t>(devmode->dmOrientation);
        source.copies = static_cast<uint16_t>(devmode->dmCopies);
        source.paperCode = static_cast<uint16_t>(devmode->dmPaperSize);
        // The DEVMODE holds these as signed 16-bit values. Going through uint16_t keeps large ones
        // positive: 40000 is stored as -25536 and comes back as 40000, where a direct widening to
        // 32 bits would give a huge number.
        source.paperWidth = static_cast<uint16_t>(devmode->dmPaperWidth);
        source.paperLength = static_cast<uint16_t>(devmode->dmPaperLength);
        VPCapabilities* capabilities = nullptr;
        // A null name is allowed: no capabilities are looked up, and the record's own paper size
        // serves instead.
        if (printerName) {
            PerPrinterErr error = PerPrinterOK;
            CSPerPrinter printer(error, u"", printerName);
            VPCapabilities::VPCapGetPointer(capabilities, printer);
        }
        FillAndDraw(dialog, base, mask, targets, source, capabilities);
    });
}

int DrawCPreviewDC(HWND dialog, DWORD base, DWORD mask, const PREVIEWTARGETS* targets, const DeviceContext* dc)
{
    using qx::engine::DevmodeField;
    if (!dc)
        return 0;
    return Guarded([&] {
        const PUBLICPAGEDATA* page = dc->pPageData;
        // Without page data a zeroed private part is used, so the fields below can be read without
        // further tests. Orientation is then 0, which is not the landscape value 2.
        const PAGEPRIVATE pagePrivate = page ? page->abPrivate : PAGEPRIVATE{};
        PreviewSource source{};
        source.orientation = page ? page->wOrientation : 0;
        // Settings the context does not hold as members of its own are read from its DEVMODE copy
        // by offset.
        source.tileMask = DevmodeField<DWORD>(*dc, qx::engine::kDmTileMask);
        source.units = DevmodeField<WORD>(*dc, kDmUnits);
        source.mediaType = pagePrivate.wMediaId;
        source.copies = dc->wCopies;
        source.paperCode = dc->wJobPaperSize;
        source.targetPaper = dc->wTargetPaperSize;
        source.customWidth = pagePrivate.wCustomWidth;
        source.customHeight = pagePrivate.wCustomHeight;
        // The page data offers no separate paper size here, so the custom size fills both pairs of
        // fields.
        source.paperWidth = pagePrivate.wCustomWidth;
        source.paperLength = pagePrivate.wCustomHeight;
        source.quality = pagePrivate.wQuality;
        source.colorMode = pagePrivate.wColorMode;
        source.layout = qx::engine::Layout(*dc);
        source.scale = DevmodeField<WORD>(*dc, qx::engine::kDmScale);
        source.posterSize = DevmodeField<WORD>(*dc, qx::engine::kDmPosterSize);
        source.nup = DevmodeField<BYTE>(*dc, qx::engine::kDmNupCode);
        source.pageOrder = DevmodeField<WORD>(*dc, kDmPageOrder);
        source.flags = DevmodeField<WORD>(*dc, kDmFlags);
        source.duplex = dc->wDuplexRequest;
        source.withWatermark = true;
        source.watermarkFlags = DevmodeField<WORD>(*dc, kDmWatermarkFlags);
        source.watermarkColor = DevmodeField<DWORD>(*dc, kDmWatermarkColor);
        source.watermarkSize = DevmodeField<WORD>(*dc, kDmWatermarkSize);
        source.watermarkStyle = DevmodeField<WORD>(*dc, kDmWatermarkStyle);
        // The first byte of abDevmode stands for DEVMODE offset kDevmodeCopyFirst, hence the
        // subtraction. As with the settings image, the pointer is valid as long as the context is.
        source.watermarkFace = dc->abDevmode + (kDmWatermarkFont - kDevmodeCopyFirst);
        source.watermarkFaceChars = kFontFieldChars;
        source.watermarkText = dc->abDevmode + (kDmWatermarkText - kDevmodeCopyFirst);
        source.watermarkTextChars = kTextFieldChars;
        source.twoTilesForHalfLayouts = true;
        VPCapabilities* capabilities = nullptr;
        if (dc->pPrinter)
            VPCapabilities::VPCapGetPointer(capabilities, *dc->pPrinter);
        FillAndDraw(dialog, base, mask, targets, source, capabilities);
    });
}

// Draws the layout picture into one control. The dispatcher addresses items as base + n, and the
// layout picture (mask 0x08) is item 4, so the base is the control's id less 4: control 4074 gives
// base 4070. A null control, or one without a parent, draws nothing and returns 0.
int DrawCPreview(HWND control, DWORD /*ignored*/, const PREVIEWTARGETS* targets, const SHEETSETTINGS* settings)
{
    const HWND parent = control ? GetParent(control) : nullptr;
    if (!parent)
        return 0;
    return DrawCPreviewDM(parent, static_cast<DWORD>(GetDlgCtrlID(control) - 4), 0x08, targets, settings);
}

} // extern "C"
