// DrvTextOut and the choice between device text and rendered text.
#include <cstring>

#include "kmd/km_backend.h"
#include "kmd/km_guard.h"
#include "kmd/km_hooks.h"
#include "kmd/km_text.h"

namespace {

// Any one of these flags keeps a string from going out as device text.
constexpr FLONG kOddStrings = SO_REVERSED | SO_GLYPHINDEX_TEXTOUT | SO_ESC_NOT_ORIENT;
// kPrinterLacks contains every bit of kPrinterHolds plus bit 0, so DecisionOf must test it first:
// the mark 0x524E0001 masked with 0x524E0000 gives 0x524E0000 and would read as Holds.
constexpr uintptr_t kPrinterHolds = 0x524E0000;
constexpr uintptr_t kPrinterLacks = 0x524E0001;

enum class FontDecision { NotAsked, Holds, Lacks };

FontDecision DecisionOf(const FONTOBJ* font)
{
    const auto mark = reinterpret_cast<uintptr_t>(font->pvConsumer);
    if ((mark & kPrinterLacks) == kPrinterLacks)
        return FontDecision::Lacks;
    if ((mark & kPrinterHolds) == kPrinterHolds)
        return FontDecision::Holds;
    return FontDecision::NotAsked;
}

bool IsPlainText(const STROBJ* string)
{
    // cGlyphs serves as the length of pwszOrg, here and later in KMCopyString, so the string must
    // have text of its own.
    if ((string->flAccel & kOddStrings) != 0 || string->cGlyphs == 0 || string->pwszOrg == nullptr)
        return false;
    for (ULONG i = 0; i < string->cGlyphs; ++i) {
        // A NUL inside the text would end it early for a reader that stops at the terminator
        // KMCopyString adds.
        if (string->pwszOrg[i] == u'\0')
            return false;
    }
    return true;
}

bool IsTrueType(FONTOBJ* font, const IFIMETRICS* metrics)
{
    const bool trueType = (font->flFontType & TRUETYPE_FONTTYPE) != 0 && (font->flFontType & DEVICE_FONTTYPE) == 0;
    return trueType && metrics != nullptr && (metrics->flInfo & FM_INFO_TECH_TRUETYPE) != 0;
}

// Embeddable fonts must be held by the printer; the answer is asked once and kept with the
// font object.
bool PrinterMayUse(KMPDEV* pdev, FONTOBJ* font, const IFIMETRICS* metrics)
{
    if ((metrics->fsType & (FM_READONLY_EMBED | FM_EDITABLE_EMBED)) == 0)
        return true;
    FontDecision decision = DecisionOf(font);
    if (decision == FontDecision::NotAsked) {
        const bool holds = KMQueryDeviceFont(pdev, metrics) != FALSE;
        // A FALSE for any cause, such as no open job or too long a name, is kept as Lacks, so the
        // query is not repeated for this font object.
        font->pvConsumer = reinterpret_cast<PVOID>(holds ? kPrinterHolds : kPrinterLacks);
        decision = holds ? FontDecision::Holds : FontDecision::Lacks;
    }
    return decision == FontDecision::Holds;
}

// No rotation, shear or mirroring, and a transform the engine can apply.
bool IsUprightTransform(FONTOBJ* font)
{
    XFORMOBJ* xform = FONTOBJ_pxoGetXform(font);
    XFORML matrix{};
    if (xform == nullptr || XFORMOBJ_iGetXform(xform, &matrix) == static_cast<ULONG>(DDI_ERROR))
        return false;
    // The negated comparison also turns away a NaN in eM11, which a test for eM11 <= 0 would let
    // through.
    if (matrix.eM12 != 0.0f || matrix.eM21 != 0.0f || !(matrix.eM11 > 0.0f))
        return false;
    // A trial run: the mapped points are thrown away and only the engine's success in converting
    // them counts.
    POINTL points[2] = {{0, 10000}, {10000, 0}};
    POINTL mapped[2] = {};
    return XFORMOBJ_bApplyXform(xform, XF_LTOL, 2, points, mapped) != FALSE;
}

bool IsSimpleClip(const CLIPOBJ* clip)
{
    return clip == nullptr || clip->iDComplexity == DC_TRIVIAL || clip->iDComplexity == DC_RECT;
}

BOOL TextOut(KMPDEV* pdev, const KMTextCall& call)
{
    if ((pdev->flJob & kKMJobError) != 0)
        return FALSE;
    // Counted before the choice, so rendered strings use up numbers too; HeadOf puts the value in
    // device packets.
    ++pdev->band.dwTextSequence;
    // With pdmUserModeText at 0, KMIsDeviceFont is not called, so no font query reaches the back
    // end.
    if (pdev->devmode.pdmUserModeText != 0 && KMIsDeviceFont(pdev, call) == 1)
        return KMTextOutDevice(pdev, call);
    return KMTextOutGlyphs(pdev, call);
}

} // namespace

const WCHAR* KMFamilyName(const IFIMETRICS* metrics)
{
    return reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(metrics) + metrics->dpwszFamilyName);
}

int KMIsDeviceFont(KMPDEV* pdev, const KMTextCall& call)
{
    return KMGuarded<int>(0, [&] {
        if (!IsPlainText(call.string))
            return 0;
        const IFIMETRICS* metrics = FONTOBJ_pifi(call.font);
        // IsTrueType rejects null metrics, so it has to run before PrinterMayUse, which reads them
        // and may write to the back end.
        if (!IsTrueType(call.font, metrics) || !PrinterMayUse(pdev, call.font, metrics))
            return 0;
        return IsUprightTransform(call.font) && IsSimpleClip(call.clip) ? 1 : 0;
    });
}

// Asked in a write of its own, outside the packet buffer; names of 32 characters or more are
// not asked.
BOOL KMQueryDeviceFont(KMPDEV* pdev, const IFIMETRICS* metrics)
{
    if (pdev->hBackEndJob == nullptr)
        return FALSE;
    const WCHAR* family = KMFamilyName(metrics);
    KM_QUERYFONT_PACKET query{};
    // This write bypasses KMWritePacket, so the completing bit is set by hand, and a failure does
    // not set the job's error flag.
    query.dwType = kKMGroupComplete | KM_QUERYFONT;
    for (size_t i = 0; family[i] != u'\0'; ++i) {
        // A name of exactly kKMQueryFontNameMax characters still passes, because its NUL ends the
        // loop before this test.
        if (i >= kKMQueryFontNameMax)
            return FALSE;
        query.szFamily[i] = family[i];
    }
    DWORD written = 0;
    return DrvSplWritePrinter(pdev->hBackEndJob, &query, sizeof query, &written);
}

BOOL DrvTextOut(SURFOBJ* target, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, RECTL* extraRects,
                RECTL* opaqueRect, BRUSHOBJ* foreground, BRUSHOBJ* opaque, POINTL* origin, MIX mix)
{
    KMPDEV* pdev = KMPdevOf(target);
    if (pdev == nullptr || string == nullptr || font == nullptr || foreground == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const KMTextCall call{target, string, font, clip, extraRects, opaqueRect, foreground, opaque, origin, mix};
    return KMGuardedSoFar<BOOL>(FALSE, [&](BOOL&) { return TextOut(pdev, call); });
}
