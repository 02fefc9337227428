// Print modes and the resolution the graphics engine is told, by media, quality and job flags.
#include "capdb/vp_cap_internal.h"
#include "platform/win/last_error.h"

using namespace qx::capdb;

namespace {

// Picks a graphics resolution and a print-mode row for a media, a quality and job flags. GetGDIRes
// and GetPrintMode both pass the quality through RaisedQuality, but only GetPrintMode lets flag
// 0x400 cause a raise. GetPrintMode may then replace the caller's selectors with the black ones,
// and it turns media group, quality and selectors into a row number. The print-mode table is
// loaded only once these have passed their range checks.
constexpr WORD kPrintModeQualityCount = 3;
constexpr WORD kBestQuality = 2;

// Media id bits.
constexpr WORD kMediaBlackOnly = 0x0800;

// Job flag bits.
constexpr WORD kFlagBlackOnly = 0x20;
constexpr WORD kFlagRaise = 0x80;
constexpr WORD kFlagReport = 0x100;
constexpr WORD kFlagRaiseToBlack = 0x400;
constexpr WORD kFlagBlackOnAnyDevice = 0x800;

constexpr DWORD kDeviceKindWithoutForcing = 2;

constexpr WORD kFirstSelectorBase = 10;
constexpr WORD kFirstSelectorCount = 3;
constexpr WORD kBlackFirstSelector = 12;
constexpr WORD kSecondSelectorBase = 20;
constexpr WORD kBlackSecondSelector = 21;
constexpr WORD kLastMediaGroup = 5;
constexpr WORD kRowsPerGroup = 18;
constexpr WORD kRowsPerQuality = 6;
constexpr WORD kRowsPerSecondSelector = 3;

struct CodedResolution {
    DWORD code;
    Res_2d resolution;
};
constexpr CodedResolution kResolutions[] = {
    {33, {600, 300}}, {34, {600, 600}}, {50, {1200, 600}}, {51, {1200, 1200}}};
constexpr Res_2d kDefaultResolution = {300, 300};
constexpr DWORD kPrintModeResolutionMask = 0xFF;

// Only the low byte counts: 0x0233 gives 0x33, code 51, so 1200 by 1200. An unlisted code gives
// 300 by 300.
Res_2d ResolutionOf(DWORD qualityWord)
{
    for (const CodedResolution& known : kResolutions) {
        if (known.code == (qualityWord & kPrintModeResolutionMask))
            return known.resolution;
    }
    return kDefaultResolution;
}

// These limits keep the subtractions in the row formula from going negative and the sum from
// running into another group's rows.
bool SelectorsInRange(WORD first, WORD quality, WORD second)
{
    return first >= kFirstSelectorBase && first < kFirstSelectorBase + kFirstSelectorCount &&
           (second == kSecondSelectorBase || second == kBlackSecondSelector) && quality < kPrintModeQualityCount;
}

} // namespace

WORD VPCapabilities::RaisedQuality(WORD mediaId, WORD quality, WORD flags, bool printMode)
{
    if (!(mediaId & kMediaMayRaise) || quality != 0)
        return quality;
    // Is_Report6x6 stands last because it may open the settings store; a flag that already decides
    // the raise spares that.
    const bool raise = (flags & kFlagRaise) || (printMode && (flags & kFlagRaiseToBlack)) ||
                       Is_Report6x6(mediaId, 0, (flags & kFlagReport) ? 1 : 0);
    return raise ? kBestQuality : quality;
}

LONG VPCapabilities::GetGDIRes(WORD mediaId, WORD quality, WORD flags, Res_2d* out)
{
    return qx::CatchToLastError(kMissing, [&] {
        const MEDIAENTRY* media = MediaRow(mediaId);
        if (media == nullptr || quality >= kPrintModeQualityCount || out == nullptr)
            return kMissing;
        *out = ResolutionOf(media->dwQuality[RaisedQuality(mediaId, quality, flags, false)]);
        return LONG{0};
    });
}

LONG VPCapabilities::GetPrintMode(PrintMode* out, WORD mediaId, WORD first, WORD quality, WORD second, WORD flags)
{
    return qx::CatchToLastError(kMissing, [&] {
        const MEDIAENTRY* media = MediaRow(mediaId);
        if (media == nullptr || out == nullptr || !device_)
            return kMissing;
        const WORD group = media->wMediaGroup;
        const WORD raised = RaisedQuality(mediaId, quality, flags, true);
        // Must run before quality is overwritten, since the difference is the sign that a raise
        // took place. first keeps the caller's value here.
        if (raised != quality && (flags & kFlagRaiseToBlack))
            second = kBlackSecondSelector;
        quality = raised;
        // Device kind 2 is exempt from the forced black selectors unless flag 0x800 is set as
        // well.
        if ((mediaId & kMediaBlackOnly) && (flags & kFlagBlackOnly) &&
            (device_->basic.dwDeviceKind != kDeviceKindWithoutForcing || (flags & kFlagBlackOnAnyDevice))) {
            first = kBlackFirstSelector;
            second = kBlackSecondSelector;
        }
        if (group > kLastMediaGroup || !SelectorsInRange(first, quality, second) ||
            LoadTable(kPrintModeTable) != 0 || !printModes_)
            return kMissing;
        // Group 2, quality 1, second 21 and first 12 give 36 + 6 + 3 + 2 = 47. The highest row the
        // checks allow is 90 + 12 + 3 + 2 = 107.
        const auto row = static_cast<WORD>(kRowsPerGroup * group + kRowsPerQuality * quality +
                                           kRowsPerSecondSelector * (second - kSecondSelectorBase) +
                                           (first - kFirstSelectorBase));
        if (row >= header_->printModes.wCount)
            return kMissing;
        *out = printModes_[row];
        // A row with both fields zero counts as no mode. *out has been written by then, so callers
        // must go by the return value.
        return out->wBlackPrimary != 0 || out->wBandFormat != 0 ? LONG{0} : kMissing;
    });
}
