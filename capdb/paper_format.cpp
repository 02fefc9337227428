// The page geometry of a paper at a resolution and orientation, in dots.
#include <algorithm>
#include <utility>

#include "capdb/custom_paper_store.h"
#include "capdb/resolution.h"
#include "capdb/vp_cap_internal.h"
#include "inc/jvx_error.h"
#include "platform/win/last_error.h"
#include "platform/win/message_box.h"

using namespace qx::capdb;

namespace {

// Works out a paper's size and margins in dots for one resolution and orientation. GetPaperFormat
// locks the tables and calls ComputePaperFormat, which finds the stored format, puts in a custom
// size where the paper takes one, adjusts and checks the margins, and lets InDots turn, align and
// scale the result. Geometry carries the values between these steps as 64-bit numbers, and
// FormatOf packs them back into a PAPERFORMAT. The check must precede InDots, whose alignment
// relies on margins smaller than the sheet. GetBillboardMaxSize builds on the finished format.
constexpr int kMarginCheckLine = 1665;
constexpr int kPaperFormatLine = 1891;
constexpr WORD kPortrait = 1;
constexpr WORD kUserDefinedPaper = 35;
constexpr WORD kFirstUserPaper = 36;
constexpr WORD kLastUserPaper = 50;
constexpr WORD kFallbackWidth = 2550;  // Letter, 1/300 inch
constexpr WORD kFallbackHeight = 3300;
constexpr int64_t kPrintableAlignment = 8;
constexpr SHORT kTurnedLeft = 90;
constexpr SHORT kTurnedRight = 270;

// An id that means another paper with no top and bottom margin: 18 is looked up as paper 0, 19 as
// paper 3.
struct ZeroMarginPaper {
    WORD variant;
    WORD paper;
};
constexpr ZeroMarginPaper kZeroMarginPapers[] = {{18, 0}, {19, 3}, {28, 21}, {34, 20}};

struct Sides {
    int64_t left;
    int64_t right;
    int64_t top;
    int64_t bottom;
};

// All values share one unit at a time: stored units at first, 1/300 inch within InDots, dots at
// the end.
struct Geometry {
    int64_t width;
    int64_t height;
    Sides minimum;
    Sides margins;
};

Geometry GeometryOf(const PAPERFORMAT& format)
{
    return {format.dwWidth,
            format.dwHeight,
            {format.wMinLeftMargin, format.wMinRightMargin, format.wMinTopMargin, format.wMinBottomMargin},
            {format.wLeftMargin, format.wRightMargin, format.wTopMargin, format.wBottomMargin}};
}

bool IsConsistent(const Geometry& g)
{
    const Sides& m = g.margins;
    // The sums are compared strictly, so a sheet whose margins meet is refused and the printable
    // area keeps a positive size.
    return m.left >= g.minimum.left && m.right >= g.minimum.right && m.top >= g.minimum.top &&
           m.bottom >= g.minimum.bottom && m.left + m.right < g.width && m.top + m.bottom < g.height;
}

void EqualizeMargins(Sides& margins)
{
    // The larger margin wins: 100 and 140 become 140 and 140. No margin shrinks, so the minimum
    // still holds, but the larger sum may fail the check against the sheet.
    margins.top = margins.bottom = std::max(margins.top, margins.bottom);
    margins.left = margins.right = std::max(margins.left, margins.right);
}

// Expects 90 or 270, since any other value would be treated as 270; Rotate filters those out. Left
// 1, right 2, top 3, bottom 4 become left 3, right 4, top 2, bottom 1 at 90, and left 4, right 3,
// top 1, bottom 2 at 270.
Sides Turned(const Sides& s, SHORT rotation)
{
    if (rotation == kTurnedLeft)
        return {.left = s.top, .right = s.bottom, .top = s.right, .bottom = s.left};
    return {.left = s.bottom, .right = s.top, .top = s.left, .bottom = s.right};
}

void Rotate(Geometry& g, SHORT rotation)
{
    if (rotation != kTurnedLeft && rotation != kTurnedRight)
        return;
    std::swap(g.width, g.height);
    g.minimum = Turned(g.minimum, rotation);
    g.margins = Turned(g.margins, rotation);
}

Sides Divided(const Sides& s, int64_t by)
{
    return {s.left / by, s.right / by, s.top / by, s.bottom / by};
}

// Makes the printable extent between two margins a multiple of 8 dots.
void AlignPair(int64_t extent, int64_t& first, int64_t& second)
{
    // For an extent of 2550 with margins of 50 and 50, 2450 leaves a rest of 2, so both grow to 51
    // and 2448 remains. An odd rest gives its extra unit to the second margin: 5 is split into 2
    // and 3.
    const int64_t rest = (extent - first - second) % kPrintableAlignment;
    first += rest / 2;
    second += rest - rest / 2;
}

void AlignPrintableExtent(Geometry& g, SHORT rotation)
{
    // After a quarter turn the sheet's own left and right lie at top and bottom, so it is still
    // that same pair which gets aligned.
    const bool vertical = rotation == kTurnedLeft || rotation == kTurnedRight;
    for (Sides* sides : {&g.minimum, &g.margins}) {
        if (vertical)
            AlignPair(g.height, sides->top, sides->bottom);
        else
            AlignPair(g.width, sides->left, sides->right);
    }
}

Sides Scaled(const Sides& s, int x, int y)
{
    return {ScaleFrom300(s.left, x), ScaleFrom300(s.right, x), ScaleFrom300(s.top, y), ScaleFrom300(s.bottom, y)};
}

// From 1/2400 inch to dots: turned, cut to 1/300 inch, aligned, scaled to the resolution codes.
Geometry InDots(Geometry g, SHORT rotation, int x, int y)
{
    // The turn must come first, as AlignPrintableExtent picks its pair by where the sides lie
    // after it.
    Rotate(g, rotation);
    g = {g.width / kStoredUnitsPer300, g.height / kStoredUnitsPer300, Divided(g.minimum, kStoredUnitsPer300),
         Divided(g.margins, kStoredUnitsPer300)};
    AlignPrintableExtent(g, rotation);
    return {ScaleFrom300(g.width, x), ScaleFrom300(g.height, y), Scaled(g.minimum, x, y), Scaled(g.margins, x, y)};
}

PAPERFORMAT FormatOf(const Geometry& g, SHORT portraitRotation, SHORT landscapeRotation)
{
    const auto word = [](int64_t value) { return static_cast<WORD>(value); };
    return {.dwWidth = static_cast<DWORD>(g.width),
            .dwHeight = static_cast<DWORD>(g.height),
            .wMinLeftMargin = word(g.minimum.left),
            .wMinRightMargin = word(g.minimum.right),
            .wMinTopMargin = word(g.minimum.top),
            .wMinBottomMargin = word(g.minimum.bottom),
            .wLeftMargin = word(g.margins.left),
            .wRightMargin = word(g.margins.right),
            .wTopMargin = word(g.margins.top),
            .wBottomMargin = word(g.margins.bottom),
            .sPortraitRotation = portraitRotation,
            .sLandscapeRotation = landscapeRotation};
}

// On a match the caller's id is replaced by the underlying paper's, so it has to run before the
// paper is looked up.
bool IsZeroMarginVariant(WORD& paperId)
{
    for (const ZeroMarginPaper& paper : kZeroMarginPapers) {
        if (paper.variant == paperId) {
            paperId = paper.paper;
            return true;
        }
    }
    return false;
}

bool InRange(int64_t value, int64_t minimum, int64_t maximum)
{
    return value >= minimum && value <= maximum;
}

} // namespace

bool VPCapabilities::IsUserPaper(WORD paperId) const
{
    // With custom sizes disabled, ids 36 to 50 are looked up in the paper table like the others.
    return CustomSizesEnabled() && paperId >= kFirstUserPaper && paperId <= kLastUserPaper;
}

// The stored format of a paper id; for a per-user size the custom size becomes the user's.
LONG VPCapabilities::PaperFormatOf(PAPERFORMAT& format, WORD paperId, WORD& customWidth, WORD& customHeight)
{
    if (IsUserPaper(paperId)) {
        if (!customTemplate_)
            return kPaperUnknown;
        format = customTemplate_->format;
        // Id 36 gives the first user code, id 40 the one four higher.
        const auto code = static_cast<WORD>(paperId - kFirstUserPaper + custpaper::kFirstUserCode);
        if (const std::optional<CustomPaper> paper = CustomPaperStore(friendlyName_).Find(code)) {
            customWidth = paper->record.wWidth;
            customHeight = paper->record.wHeight;
        } else {
            MessageBoxW(nullptr, u"GetPaperFormat", u"did not find size from registry", MB_OK);
        }
        return 0;
    }
    const PAPERENTRY* paper = FindPaper(paperId);
    if (paper == nullptr)
        return kPaperUnknown;
    format = paper->format;
    return 0;
}

// Keeps a custom size inside the model's limits (else Letter) and makes it the paper's size.
LONG VPCapabilities::ApplyCustomSize(PAPERFORMAT& format, const PaperRequest& request, WORD customWidth,
                                     WORD customHeight)
{
    PAPERRANGE range{};
    if (const LONG status = GetCustomPaperRange(&range, request.xResolution, request.yResolution); status != 0)
        return status;
    // Both codes can be dereferenced unchecked because ComputePaperFormat has already refused a
    // resolution without one.
    const int x = *ResolutionCode(request.xResolution);
    const int y = *ResolutionCode(request.yResolution);
    // The limits are in dots at the requested resolution, so the size is scaled for the comparison
    // alone. Height and width fall back separately: a width out of range becomes 2550 while a
    // valid height is kept.
    if (!InRange(ScaleFrom300(customHeight, y), range.wMinHeight, range.dwMaxHeight))
        customHeight = kFallbackHeight;
    if (!InRange(ScaleFrom300(customWidth, x), range.wMinWidth, range.wMaxWidth))
        customWidth = kFallbackWidth;
    // Brought to the stored unit, which InDots divides out again without loss.
    format.dwWidth = static_cast<DWORD>(customWidth * kStoredUnitsPer300);
    format.dwHeight = static_cast<DWORD>(customHeight * kStoredUnitsPer300);
    return 0;
}

LONG VPCapabilities::ComputePaperFormat(PAPERFORMAT& out, const PaperRequest& request)
{
    const std::optional<int> x = ResolutionCode(request.xResolution);
    const std::optional<int> y = ResolutionCode(request.yResolution);
    if (!x || !y)
        return kBadResolution;
    if (LoadTable(kPaperTable) != 0 || !papers_)
        return kMissing;
    WORD paperId = request.paperId;
    const bool zeroMargins = IsZeroMarginVariant(paperId);
    WORD customWidth = request.customWidth;
    WORD customHeight = request.customHeight;
    PAPERFORMAT format{};
    if (const LONG status = PaperFormatOf(format, paperId, customWidth, customHeight); status != 0)
        return status;
    if (paperId == kUserDefinedPaper || IsUserPaper(paperId)) {
        const LONG status = ApplyCustomSize(format, request, customWidth, customHeight);
        if (status != 0)
            return status;
    }
    Geometry g = GeometryOf(format);
    if (zeroMargins)
        g.minimum.top = g.minimum.bottom = g.margins.top = g.margins.bottom = 0;
    // Top and bottom margins zeroed above stay 0 here, so the two options combine.
    if (request.equalMargins)
        EqualizeMargins(g.margins);
    if (!IsConsistent(g)) {
        JvxLogInternalError(kInvalidData, kSourceName, kMarginCheckLine);
        return kInvalidData;
    }
    const bool portrait = request.orientation == kPortrait;
    // A forced turn replaces the landscape rotation alone; a portrait request is not turned by it
    // and returns the stored landscape value. An orientation other than 1 is taken as landscape.
    const SHORT landscape = request.forceRotation90 ? kTurnedLeft : format.sLandscapeRotation;
    const SHORT rotation = portrait ? format.sPortraitRotation : landscape;
    out = FormatOf(InDots(g, rotation, *x, *y), format.sPortraitRotation,
                   portrait ? format.sLandscapeRotation : landscape);
    return 0;
}

LONG VPCapabilities::GetPaperFormat(PAPERFORMAT* out, WORD paperId, WORD xResolution, WORD yResolution,
                                    WORD orientation, WORD customWidth, WORD customHeight, int equalMargins,
                                    int forceRotation90)
{
    return qx::CatchToLastError(kMissing, [&] {
        if (out == nullptr || !header_)
            return kMissing;
        // Held for the whole computation, which reads table rows through pointers.
        const std::scoped_lock lock(tables_);
        const PaperRequest request{paperId,    xResolution,  yResolution,  orientation,
                                   customWidth, customHeight, equalMargins != 0, forceRotation90 != 0};
        const LONG status = ComputePaperFormat(*out, request);
        if (status < 0 && status != kMissing)
            JvxLogInternalError(status, kSourceName, kPaperFormatLine);
        return status;
    });
}

LONG VPCapabilities::GetBillboardMaxSize(WORD* out, WORD paperId, WORD customWidth, WORD customHeight)
{
    constexpr WORD kBillboardResolution = 600;
    constexpr int64_t kLargestCoordinate = 32767;
    constexpr int64_t kMostTiles = 5;
    if (out == nullptr)
        return kMissing;
    PAPERFORMAT format{};
    const LONG status = GetPaperFormat(&format, paperId, kBillboardResolution, kBillboardResolution, kPortrait,
                                       customWidth, customHeight, 0, 0);
    if (status < 0)
        return status;
    // The printable length of the longer side; a square sheet is measured across its width.
    const int64_t extent = format.dwWidth < format.dwHeight
                               ? int64_t{format.dwHeight} - format.wTopMargin - format.wBottomMargin
                               : int64_t{format.dwWidth} - format.wLeftMargin - format.wRightMargin;
    // Also keeps the division below from hitting zero. An extent of 6400 gives 32767 / 6400 = 5
    // tiles, 9000 gives 3, and smaller extents are capped at 5.
    if (extent <= 0)
        return kInvalidData;
    *out = static_cast<WORD>(std::min(kLargestCoordinate / extent, kMostTiles));
    return 0;
}
