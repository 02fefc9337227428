// Translation of papers, media and bins between capability ids, DEVMODE codes and string ids.
#include <optional>

#include "capdb/custom_paper_store.h"
#include "capdb/vp_cap_internal.h"
#include "inc/jvx_error.h"
#include "platform/win/last_error.h"

using namespace qx::capdb;

namespace {

// Fixed numbers handed to the error log as the line; they do not follow the lines of this source.
constexpr int kPaperConversionLine = 3333;
constexpr int kBinConversionLine = 3554;

enum class Scheme { Capability, DevMode, String };

struct SchemePair {
    Scheme from;
    Scheme to;
};

// Covers the six ordered pairs of the three schemes. An unknown kind gives nothing, which the
// callers treat as a failed conversion.
std::optional<SchemePair> SchemesOf(WORD kind)
{
    using enum VPCapabilities::ConversionKind;
    switch (kind) {
    case kCapabilityToDevMode:
        return SchemePair{Scheme::Capability, Scheme::DevMode};
    case kDevModeToCapability:
        return SchemePair{Scheme::DevMode, Scheme::Capability};
    case kCapabilityToString:
        return SchemePair{Scheme::Capability, Scheme::String};
    case kStringToDevMode:
        return SchemePair{Scheme::String, Scheme::DevMode};
    case kDevModeToString:
        return SchemePair{Scheme::DevMode, Scheme::String};
    case kStringToCapability:
        return SchemePair{Scheme::String, Scheme::Capability};
    default:
        return std::nullopt;
    }
}

// One paper in the three schemes.
struct PaperCodes {
    WORD capability;
    WORD devMode;
    WORD string;

    WORD In(Scheme scheme) const
    {
        return scheme == Scheme::Capability ? capability : scheme == Scheme::DevMode ? devMode : string;
    }
};

// Fallback rows that ConvertStoredPaper tries last, so a model's own row with the same code wins.
// With the first row, capability id 18 converts to DEVMODE code 275 and to string 416.
constexpr PaperCodes kZeroMarginPaperCodes[] = {{18, 275, 416}, {19, 276, 419}, {28, 287, 439}, {34, 293, 438}};

PaperCodes CodesOf(const PAPERENTRY& paper)
{
    return {static_cast<WORD>(paper.sPaperId), static_cast<WORD>(paper.sDevModePaper),
            static_cast<WORD>(paper.sStringId)};
}

// A custom paper's three codes are fixed offsets from its custom code, so no table row is needed
// to convert one.
PaperCodes CodesOfCustom(WORD code)
{
    return {static_cast<WORD>(code - kCustomCodeToPaperId), static_cast<WORD>(code + kCustomCodeToDevMode),
            static_cast<WORD>(code + kCustomCodeToStringId)};
}

// The custom code a value names in its scheme, when it lies in that scheme's custom range.
std::optional<WORD> CustomCodeOf(Scheme scheme, WORD value)
{
    // Tries each custom code through CodesOfCustom instead of undoing the offsets, so the two
    // directions cannot drift apart.
    for (WORD code = custpaper::kFirstUserCode; code <= custpaper::kLastUserCode; ++code) {
        if (CodesOfCustom(code).In(scheme) == value)
            return code;
    }
    return std::nullopt;
}

// Lying in the custom range is not enough: the printer's store must hold a paper under that code,
// or there is no conversion.
std::optional<WORD> ConvertCustom(const WCHAR* printerName, SchemePair schemes, WORD code)
{
    if (!CustomPaperStore(printerName).Find(code))
        return std::nullopt;
    return CodesOfCustom(code).In(schemes.to);
}

// Bins: the capability id of a bin is its mask bit.
constexpr DWORD kEndOfBinsMask = 0x0000FFFF;
constexpr SHORT kEndOfBinsCode = -1;
constexpr WORD kEndOfBinsString = 0xFFFF;

DWORD BinField(const PAPERBINENTRY& bin, Scheme scheme)
{
    switch (scheme) {
    case Scheme::Capability:
        return bin.dwBinMask;
    case Scheme::DevMode:
        // The cast to WORD stops sign extension: a code of -1 becomes 0x0000FFFF instead of
        // 0xFFFFFFFF, so it can equal a 16-bit value that the caller widened.
        return static_cast<WORD>(bin.sDevModeBin);
    case Scheme::String:
        return bin.wStringId;
    }
    return 0;
}

// One end value in any of the three fields is enough to mark the last row.
bool EndsBins(const PAPERBINENTRY& bin)
{
    return bin.dwBinMask == kEndOfBinsMask || bin.sDevModeBin == kEndOfBinsCode || bin.wStringId == kEndOfBinsString;
}

std::optional<DWORD> ConvertBin(const PAPERBININFO& bins, SchemePair schemes, DWORD value)
{
    for (const PAPERBINENTRY& bin : bins.bins) {
        // The match is tested before the end mark, so the end row itself can still be converted.
        if (BinField(bin, schemes.from) == value)
            return BinField(bin, schemes.to);
        if (EndsBins(bin))
            break;
    }
    return std::nullopt;
}

} // namespace

// Looks in a fixed order: the user's custom papers, the model's table, the user-defined template,
// then the zero-margin rows. The paper table must be loaded first and tables_ held, as
// ConvertPaperSizes does.
std::optional<WORD> VPCapabilities::ConvertStoredPaper(WORD kind, WORD value)
{
    const std::optional<SchemePair> schemes = SchemesOf(kind);
    if (!schemes)
        return std::nullopt;
    if (CustomSizesEnabled()) {
        // A value in the custom range is settled here. If the store lacks the paper, the search
        // stops with no result and does not go on to the model's rows.
        if (const std::optional<WORD> code = CustomCodeOf(schemes->from, value))
            return ConvertCustom(friendlyName_, *schemes, *code);
    }
    for (WORD row = 0; papers_ && row < header_->papers.wCount; ++row) {
        const PaperCodes codes = CodesOf(papers_[row]);
        if (codes.In(schemes->from) == value)
            return codes.In(schemes->to);
    }
    // LoadPaperTable takes the user-defined row out of the counted rows, so the loop above does
    // not reach it and it is compared separately.
    if (CustomSizesEnabled() && customTemplate_) {
        const PaperCodes codes = CodesOf(*customTemplate_);
        if (codes.In(schemes->from) == value)
            return codes.In(schemes->to);
    }
    for (const PaperCodes& codes : kZeroMarginPaperCodes) {
        if (codes.In(schemes->from) == value)
            return codes.In(schemes->to);
    }
    return std::nullopt;
}

LONG VPCapabilities::ConvertPaperSizes(WORD kind, WORD value, WORD* out)
{
    return qx::CatchToLastError(kMissing, [&] {
        if (out == nullptr)
            return kMissing;
        // LoadTable locks tables_ again on the same thread, so tables_ has to be a recursive
        // mutex. Holding it from here keeps the rows stable until the conversion is done.
        const std::scoped_lock lock(tables_);
        // A model with no paper rows loads with status 0 and leaves papers_ null, hence the second
        // test.
        if (LoadTable(kPaperTable) != 0 || !papers_)
            return kMissing;
        const std::optional<WORD> converted = ConvertStoredPaper(kind, value);
        if (!converted) {
            JvxLogInternalError(kPaperUnknown, kSourceName, kPaperConversionLine);
            return kPaperUnknown;
        }
        *out = *converted;
        return LONG{0};
    });
}

LONG VPCapabilities::ConvertPaperTypes(WORD kind, WORD value, WORD* out)
{
    return qx::CatchToLastError(kMissing, [&] {
        if (out == nullptr || LoadTable(kMediaTable) != 0 || !media_ || header_->media.wCount == 0)
            return kMissing;
        // Media convert between capability id and string id alone. Kinds that involve DEVMODE give
        // kNotFound, and unlike an unknown paper or bin this is not logged.
        if (kind != kCapabilityToString && kind != kStringToCapability)
            return kNotFound;
        for (WORD row = 0; row < header_->media.wCount; ++row) {
            const MEDIAENTRY& media = media_[row];
            if (kind == kCapabilityToString && media.wMediaId == value) {
                *out = media.wStringId;
                return LONG{0};
            }
            if (kind == kStringToCapability && media.wStringId == value) {
                *out = media.wMediaId;
                return LONG{0};
            }
        }
        return kNotFound;
    });
}

LONG VPCapabilities::ConvertPaperBins(WORD kind, DWORD value, DWORD* out)
{
    return qx::CatchToLastError(kMissing, [&] {
        // Bins are part of the device record read at construction, so no table has to be loaded
        // first.
        if (!device_ || out == nullptr)
            return kMissing;
        // String to capability is refused for bins although SchemesOf knows the pair. It takes the
        // same path as an unknown value: logged, then kPaperUnknown.
        const std::optional<SchemePair> schemes = kind == kStringToCapability ? std::nullopt : SchemesOf(kind);
        const std::optional<DWORD> converted = schemes ? ConvertBin(device_->paperBins, *schemes, value) : std::nullopt;
        if (!converted) {
            JvxLogInternalError(kPaperUnknown, kSourceName, kBinConversionLine);
            return kPaperUnknown;
        }
        *out = *converted;
        return LONG{0};
    });
}
