// Media rows and what their three quality words say.
#include <cstring>

#include "capdb/vp_cap_internal.h"
#include "platform/win/last_error.h"

using namespace qx::capdb;

namespace {

// Answers questions about a media id by finding its row and decoding the row's quality words. The
// per-media answers go through MediaRow, which asks GetMediaIndex, which loads the table on
// demand; the quality, 0 to 2, then picks the word. An id that matches no row is answered from row
// 0, so a null row means that the table is empty or could not be had. GetMediaEntries reads the
// header alone and gives the count that FillMediaTable demands.
constexpr WORD kQualityCount = 3;
constexpr DWORD kQualityNotOffered = 0x100;
constexpr DWORD kDefaultQuality = 0x200;
constexpr DWORD kBandingMode = 0x400;
constexpr DWORD kResolutionCodeMask = 0xFF;
constexpr DWORD kNotOfferedResolution = 256;
constexpr WORD kFallbackQuality = 1;
constexpr BYTE kReportsAtQuality0 = 0x01;
constexpr BYTE kReportsAtQuality1 = 0x02;
constexpr BYTE kReportsAtQuality2 = 0x04;
constexpr BYTE kReportsAtQuality2Finest = 0x10;
constexpr DWORD kFinestResolution = 51;

constexpr DWORD kScanKinds[] = {0x800, 0x2000, 0x4000};
constexpr DWORD kDefaultScanKind = 0x800;
constexpr DWORD kScanExtras[] = {0x100000, 0x200000, 0x400000, 0x800000};

// The word 0x0222 gives 0x22, or 34, while 0x0133 gives 256 because bit 0x100 is set. A real code
// is at most 255, so the two cannot collide.
DWORD ReportedResolution(DWORD qualityWord)
{
    return (qualityWord & kQualityNotOffered) ? kNotOfferedResolution : qualityWord & kResolutionCodeMask;
}

// Joins one scan kind with at most one extra. Array order decides when several bits are set:
// 0x306000 gives 0x2000 + 0x100000 = 0x102000.
DWORD ScanModeOf(DWORD qualityWord)
{
    DWORD mode = kDefaultScanKind;
    for (DWORD kind : kScanKinds) {
        if (qualityWord & kind) {
            mode = kind;
            break;
        }
    }
    for (DWORD extra : kScanExtras) {
        if (qualityWord & extra)
            return mode + extra;
    }
    return mode;
}

} // namespace

SHORT VPCapabilities::GetMediaIndex(WORD mediaId)
{
    return qx::CatchToLastError<SHORT>(-1, [&]() -> SHORT {
        // header_ is read only after LoadTable has succeeded and media_ is set, so the order of
        // these tests matters.
        if (LoadTable(kMediaTable) != 0 || !media_ || header_->media.wCount == 0)
            return -1;
        for (WORD row = 0; row < header_->media.wCount; ++row) {
            if (media_[row].wMediaId == mediaId)
                return static_cast<SHORT>(row);
        }
        return 0;
    });
}

// The pointer leads into media_ and is not the caller's to free. A non-null result also means that
// header_ and media_ are set, which GetPossiblePaperTypeandPQ relies on.
const MEDIAENTRY* VPCapabilities::MediaRow(WORD mediaId)
{
    const SHORT index = GetMediaIndex(mediaId);
    return index < 0 || !media_ ? nullptr : &media_[index];
}

LONG VPCapabilities::GetMediaEntries(WORD* count)
{
    if (!header_ || count == nullptr)
        return kMissing;
    *count = header_->media.wCount;
    return 0;
}

LONG VPCapabilities::FillMediaTable(WORD count, MEDIATABLE* out)
{
    return qx::CatchToLastError(kMissing, [&] {
        if (count == 0 || out == nullptr || LoadTable(kMediaTable) != 0 || !media_ || count != header_->media.wCount)
            return kMissing;
        std::memcpy(out, media_.get(), count * sizeof(MEDIAENTRY));
        return LONG{0};
    });
}

// quality is input and output: one marked 0x100 for this media is replaced by the answer of
// GetDefaultPQ, and the result is still 1. A value above 2 gives 0 and is left alone.
int VPCapabilities::IsValidMediaType(WORD mediaId, WORD* quality)
{
    return qx::CatchToLastError(0, [&] {
        const MEDIAENTRY* media = MediaRow(mediaId);
        if (media == nullptr || quality == nullptr || *quality >= kQualityCount)
            return 0;
        if (media->dwQuality[*quality] & kQualityNotOffered)
            *quality = GetDefaultPQ(mediaId);
        return 1;
    });
}

// The first word with bit 0x200 wins: 0x0021, 0x0022, 0x0233 give quality 2. If no word has the
// bit, or there is no row, the answer is 1.
WORD VPCapabilities::GetDefaultPQ(WORD mediaId)
{
    return qx::CatchToLastError(kFallbackQuality, [&] {
        const MEDIAENTRY* media = MediaRow(mediaId);
        for (WORD quality = 0; media != nullptr && quality < kQualityCount; ++quality) {
            if (media->dwQuality[quality] & kDefaultQuality)
                return quality;
        }
        return kFallbackQuality;
    });
}

WORD VPCapabilities::GetMediaCooldotID(WORD mediaId)
{
    return qx::CatchToLastError<WORD>(0, [&] {
        const MEDIAENTRY* media = MediaRow(mediaId);
        return media ? media->wCooldotId : WORD{0};
    });
}

LONG VPCapabilities::GetReportedRes(WORD mediaId, DWORD res[3])
{
    return qx::CatchToLastError(kMissing, [&] {
        const MEDIAENTRY* media = MediaRow(mediaId);
        if (media == nullptr || res == nullptr)
            return kMissing;
        for (WORD quality = 0; quality < kQualityCount; ++quality)
            res[quality] = ReportedResolution(media->dwQuality[quality]);
        return LONG{0};
    });
}

// out gets one element per table row, in table order, even when no bit is set, so it needs room
// for the count from GetMediaEntries.
LONG VPCapabilities::GetPossiblePaperTypeandPQ(WORD mediaId, WORD quality, PaperTypeandPQ* out, SHORT* count)
{
    return qx::CatchToLastError(kMissing, [&] {
        const MEDIAENTRY* media = MediaRow(mediaId);
        if (media == nullptr || quality >= kQualityCount || out == nullptr || count == nullptr)
            return kMissing;
        // For a quality that is not offered, wanted is 256, and the bits then mark the qualities
        // that are not offered in each row.
        const DWORD wanted = ReportedResolution(media->dwQuality[quality]);
        const WORD rows = header_->media.wCount;
        for (WORD row = 0; row < rows; ++row) {
            const MEDIAENTRY& entry = media_[row];
            BYTE bits = 0;
            if (ReportedResolution(entry.dwQuality[0]) == wanted)
                bits |= kReportsAtQuality0;
            if (ReportedResolution(entry.dwQuality[1]) == wanted)
                bits |= kReportsAtQuality1;
            // Codes 33, 34 and 51 in a row give 0x10 for a wanted 51, but 0x02 for a wanted 34.
            if (ReportedResolution(entry.dwQuality[2]) == wanted)
                bits |= wanted == kFinestResolution ? kReportsAtQuality2Finest : kReportsAtQuality2;
            out[row] = {static_cast<SHORT>(entry.wMediaId), bits};
        }
        *count = static_cast<SHORT>(rows);
        return LONG{0};
    });
}

DWORD VPCapabilities::GetPageScanMode(WORD mediaId, WORD quality)
{
    return qx::CatchToLastError(kDefaultScanKind, [&] {
        const MEDIAENTRY* media = MediaRow(mediaId);
        if (media == nullptr || quality >= kQualityCount)
            return kDefaultScanKind;
        return ScanModeOf(media->dwQuality[quality]);
    });
}

// Yields 0x400 or 0. Without a row, or with a quality above 2, the answer is 0x400, as if the bit
// were set.
DWORD VPCapabilities::GetBandingMode(WORD mediaId, WORD quality)
{
    return qx::CatchToLastError(kBandingMode, [&] {
        const MEDIAENTRY* media = MediaRow(mediaId);
        if (media == nullptr || quality >= kQualityCount)
            return kBandingMode;
        return media->dwQuality[quality] & kBandingMode;
    });
}
