// The preview record from a source: paper geometry, quality, colour, layout, watermark and
// duplex view, as every export fills them.
#include "ui/preview/preview_source.h"

#include <algorithm>
#include <cstring>

#include "inc/capability_records.h"
#include "inc/vp_cap.h"

namespace {

// Tells ConvertPaperSizes what to turn a paper code into: the paper id that GetPaperFormat takes,
// or with the next constant the id of the paper's name.
constexpr WORD kDevmodeToCapability = 6;
constexpr WORD kDevmodeToString = 9;
// The same id the model gives for Letter, so without capabilities both papers carry that name
// whatever their codes.
constexpr WORD kNameWithoutCapabilities = 416;

// Sizes in dots at 300 dpi when they come from the model; otherwise the source's own numbers, with
// the whole sheet taken as printable.
struct PaperSize {
    uint32_t width;
    uint32_t height;
    uint32_t printableWidth;
    uint32_t printableHeight;
};

// The paper's format at 300 dpi; nothing when the model does not know the code.
bool QueryPaper(VPCapabilities* capabilities, const PreviewSource& source, uint16_t code, PaperSize* out)
{
    WORD paperId = 0;
    // The two calls report failure differently: this one by a nonzero result, GetPaperFormat by a
    // negative one. In both cases out is left unwritten.
    if (capabilities->ConvertPaperSizes(kDevmodeToCapability, code, &paperId) != 0)
        return false;
    PAPERFORMAT format{};
    if (capabilities->GetPaperFormat(&format, paperId, 300, 300, 1, source.customWidth, source.customHeight, 0, 0) < 0)
        return false;
    // The margins must fit inside the paper, because the differences below are unsigned and would
    // wrap.
    const auto horizontal = static_cast<uint32_t>(format.wLeftMargin) + format.wRightMargin;
    const auto vertical = static_cast<uint32_t>(format.wTopMargin) + format.wBottomMargin;
    *out = {format.dwWidth, format.dwHeight, format.dwWidth - horizontal, format.dwHeight - vertical};
    return true;
}

// Gives 0 for a code the model does not know.
WORD NameId(VPCapabilities* capabilities, uint16_t code)
{
    WORD id = 0;
    return capabilities->ConvertPaperSizes(kDevmodeToString, code, &id) == 0 ? id : 0;
}

void FillPapers(const PreviewSource& source, VPCapabilities* capabilities, CPreviewSettings* s)
{
    // The fallback for each paper separately. With paper code 999 and a size of 1111 x 2222 the
    // document keeps that size, while a known target paper still gets the model's measurements.
    const PaperSize own{source.paperWidth, source.paperLength, source.paperWidth, source.paperLength};
    PaperSize document = own;
    PaperSize output = own;
    if (capabilities) {
        if (!QueryPaper(capabilities, source, source.paperCode, &document))
            document = own;
        if (!QueryPaper(capabilities, source, source.targetPaper, &output))
            output = own;
    }
    s->documentWidth = document.width;
    s->documentHeight = document.height;
    s->outputPaperCode = source.targetPaper;
    s->outputWidth = output.width;
    s->outputHeight = output.height;
    s->printableWidth = output.printableWidth;
    s->printableHeight = output.printableHeight;
    // Sources that do not ask for names leave both ids as the caller set them.
    if (source.fillPaperNames) {
        s->documentNameId = capabilities ? NameId(capabilities, source.paperCode) : kNameWithoutCapabilities;
        s->outputNameId = capabilities ? NameId(capabilities, source.targetPaper) : kNameWithoutCapabilities;
    }
}

// Only 0 and 2 stand for themselves; other values, such as 3, count as 1.
int32_t QualityLevel(uint16_t quality) { return quality == 0 || quality == 2 ? quality : 1; }

int32_t ColorMode(uint16_t mode)
{
    // The low three bits win over 0x8: 9 gives 1, 8 alone gives 3, and 16 gives 0.
    if (mode & 0x7)
        return 1;
    return (mode & 0x8) ? 3 : 0;
}

int32_t PictureKindOf(uint16_t layout)
{
    switch (layout) {
    case 1:
    case 2:
        return PK_FIT;
    case 4:
        return PK_BANNER;
    // The half layouts 256 and 512 count as posters too; FillPreviewSettings may then force their
    // tile count.
    case 8:
    case 256:
    case 512:
        return PK_POSTER;
    case 16:
        return PK_NUP;
    case 32:
        return PK_BOOKLET;
    case 64:
        return PK_SCALE;
    default:
        return PK_NORMAL;
    }
}

int32_t PosterIndex(uint16_t size)
{
    // Sizes 3 to 6 become 1 to 4; outside that range the index is 0.
    return size >= 3 && size <= 6 ? size - 2 : 0;
}

int32_t NupIndex(uint8_t code)
{
    // The top two bits hold the page order and are masked off. The indexes do not follow the codes
    // in order: 0xC6 leaves code 6, which gives 3, while code 4 gives 4.
    switch (code & 0x3F) {
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 4;
    case 5:
        return 5;
    case 6:
        return 3;
    default:
        return 0;
    }
}

int32_t BookletBinding(uint16_t order)
{
    // Indexed by the order code, so 1 gives 2 and 2 gives 1; codes past the end give 0.
    constexpr int32_t kBindings[] = {0, 2, 1, 3, 5, 4};
    return order < std::size(kBindings) ? kBindings[order] : 0;
}

// Copies at most `limit` characters of unaligned text and terminates within `capacity`.
void CopyText(WCHAR* out, int capacity, const void* text, int limit)
{
    // Keeps one place for the terminator: 255 characters into a field of 255 store 254. The
    // capacity must be at least 1.
    const int count = std::min(limit, capacity - 1);
    int length = 0;
    const auto* bytes = static_cast<const unsigned char*>(text);
    // A null text skips the loop and leaves an empty string.
    while (text && length < count) {
        WCHAR c;
        // Copied bytewise because the text may start at an odd address, where reading a WCHAR
        // directly is not allowed.
        std::memcpy(&c, bytes + 2 * length, sizeof c);
        if (c == 0)
            break;
        out[length++] = c;
    }
    out[length] = 0;
}

COLORREF HalvedColor(uint32_t color)
{
    COLORREF result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t byte = (color >> shift) & 0xFF;
        // Channels at 0 or 255 stay as they are, so pure colours survive: RGB(255, 128, 64)
        // becomes RGB(255, 64, 32).
        if (byte != 0 && byte != 0xFF)
            byte >>= 1;
        result |= byte << shift;
    }
    return result;
}

void FillWatermark(const PreviewSource& source, CPreviewSettings* s)
{
    // When the watermark is off, the function stops here and the other watermark fields keep their
    // previous values.
    s->watermarkOn = source.withWatermark && (source.flags & 0x10) ? 1 : 0;
    if (!s->watermarkOn)
        return;
    const uint16_t flags = source.watermarkFlags;
    s->watermarkDiagonal = 0;
    s->watermarkAngle = 0;
    // 0x1000 overrides the rest and leaves the text level, so 0x3000 | 45 gives angle 0. Without
    // it, 0x2000 selects an explicit angle, and neither bit means diagonal.
    if (!(flags & 0x1000)) {
        if (flags & 0x2000) {
            // Nine bits can hold up to 511, so values from 360 up are reset to 0.
            const uint16_t angle = flags & 0x1FF;
            s->watermarkAngle = angle >= 360 ? 0 : angle;
        } else {
            s->watermarkDiagonal = 1;
        }
    }
    s->watermarkFirstPageOnly = (flags & 0x400) ? 1 : 0;
    s->watermarkColor = HalvedColor(source.watermarkColor);
    s->watermarkSize = static_cast<int16_t>(source.watermarkSize);
    s->watermarkStyle = static_cast<int16_t>(source.watermarkStyle);
    CopyText(s->watermarkFace, kFaceNameChars, source.watermarkFace, source.watermarkFaceChars);
    CopyText(s->watermarkText, kWatermarkTextChars, source.watermarkText, source.watermarkTextChars);
}

// The codes swap: 2 stays 2, but 3 becomes view 1. Other values show no duplex.
int32_t DuplexView(uint16_t duplex)
{
    if (duplex == 2)
        return 2;
    return duplex == 3 ? 1 : 0;
}

} // namespace

void InitPreviewFlags(CPreviewSettings* settings)
{
    std::fill(std::begin(settings->sheetFlags), std::end(settings->sheetFlags), 1);
    std::fill(std::begin(settings->cellFlags), std::end(settings->cellFlags), 1);
    settings->cornerClip = 0;
}

// The record should arrive zeroed, as scale, paper names and watermark details are written only
// under conditions. The kind of picture is settled before the steps that depend on it, and later
// assignments deliberately override earlier ones. Capabilities may be null.
void FillPreviewSettings(const PreviewSource& source, VPCapabilities* capabilities, CPreviewSettings* s)
{
    InitPreviewFlags(s);
    s->sheetOrientation = source.orientation == 2 ? 1 : 0;
    s->tileMask = source.tileMask;
    s->units = source.units;
    s->mediaType = source.mediaType;
    s->copies = source.copies;
    s->documentPaperCode = source.paperCode;
    FillPapers(source, capabilities, s);
    s->qualityLevel = QualityLevel(source.quality);
    s->colorMode = ColorMode(source.colorMode);
    s->pictureKind = PictureKindOf(source.layout);
    if (s->pictureKind == PK_SCALE)
        s->scalePercent = source.scale;
    // These kinds print on the document's own paper, so the target paper is replaced. This has to
    // follow FillPapers, which would otherwise overwrite it.
    if (s->pictureKind == PK_NORMAL || s->pictureKind == PK_SCALE || s->pictureKind == PK_BANNER) {
        s->outputPaperCode = s->documentPaperCode;
        s->outputWidth = s->documentWidth;
        s->outputHeight = s->documentHeight;
    }
    s->posterIndex = PosterIndex(source.posterSize);
    // Overrides the index just computed: layout 512 with size 3 changes from 1 to 4. A true
    // poster, layout 8, is unaffected.
    if (source.twoTilesForHalfLayouts && (source.layout == 256 || source.layout == 512))
        s->posterIndex = 4;
    s->nupIndex = NupIndex(source.nup);
    // The top two bits give 0 to 3; 0x84 gives 2.
    s->pageOrder = source.nup >> 6;
    s->bookletBinding = BookletBinding(source.pageOrder);
    s->mirror = (source.flags & 0x4) ? 1 : 0;
    s->pageBorders = (source.flags & 0x8) ? 1 : 0;
    FillWatermark(source, s);
    // A booklet suppresses the duplex view whatever the source's duplex code.
    s->duplexView = s->pictureKind == PK_BOOKLET ? 0 : DuplexView(source.duplex);
    // Only the low byte counts: 0x0C05 mirrors, 0x0506 does not. It comes after the flag so that
    // it can turn mirroring on but not off.
    if ((source.mediaType & 0xFF) == 5)
        s->mirror = 1;
}
