// Bringing an application's DEVMODE into the driver's record: public fields one by one
// within their ranges, the private part whole when it is the driver's, then the model's
// rules for target, custom papers and resolution.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "common/c32/csperprinter.h"
#include "inc/vp_cap.h"
#include "platform/spool/winddiui.h"
#include "ui/driverui/devmode/devmode_record.h"

namespace {

constexpr SHORT kCustomPaper = 303;
constexpr SHORT kFirstUserPaper = 304;
constexpr SHORT kLastUserPaper = 318;
constexpr DWORD kFeatureCustomSizes = 0x8000000;
constexpr DWORD kClassZero = 0x1;
constexpr WORD kUserResolution = 300;
constexpr SHORT kMaxCopies = 999;

// What the merge steps share: they write to dm, read the application's values from copy, and let
// incomingFields decide which public fields may change.
struct MergeContext {
    PRIVDEVMODE& dm;
    const PRIVDEVMODE& copy; // the working copy: dm with the incoming record copied over
    DWORD incomingFields;
    VPCapabilities& caps;
    UISETTINGS ui;
};

bool CustomSizesAllowed(const UISETTINGS& ui)
{
    return (ui.dwUIFlags & kFeatureCustomSizes) != 0;
}

// Converts the capability's default bin to a DEVMODE code, or gives 0 when either call fails.
SHORT ModelDefaultBin(VPCapabilities& caps)
{
    PAPERBININFO bins{};
    DWORD bin = 0;
    if (caps.GetPaperBinInfo(&bins) < 0 ||
        caps.ConvertPaperBins(VPCapabilities::kCapabilityToDevMode, bins.dwDefaultBin, &bin) != 0)
        return 0;
    return static_cast<SHORT>(bin);
}

// Stores the value and marks it present in dmFields in one step. Several callers name Field
// explicitly, because a conditional with an int literal has type int and deduction would then
// clash with a SHORT target.
template <class Field>
void Take(MergeContext& m, DWORD bit, Field& target, Field value)
{
    target = value;
    m.dm.dm.dmFields |= bit;
}

void MergePaperSize(MergeContext& m)
{
    DEVMODEW& dm = m.dm.dm;
    const DEVMODEW& in = m.copy.dm;
    // A paper code and a form name are alternative ways to choose the sheet, so taking one clears
    // the bit of the other.
    dm.dmFields &= ~DM_FORMNAME;
    WORD converted = 0;
    SHORT paper = in.dmPaperSize;
    // Only the status matters here: it tells whether the model knows the code. An unknown 310
    // becomes 303 where custom sizes are allowed, while an unknown 999 becomes the default paper.
    if (m.caps.ConvertPaperSizes(VPCapabilities::kDevModeToCapability, static_cast<WORD>(paper), &converted) != 0) {
        const bool userPaper = paper >= kFirstUserPaper && paper <= kLastUserPaper;
        paper = CustomSizesAllowed(m.ui) && userPaper ? kCustomPaper : static_cast<SHORT>(VPCapabilities::DefaultPaperSize());
    }
    dm.dmPaperSize = paper;
    dm.dmFields |= DM_PAPERSIZE;
    // The test looks at the incoming code, not at the replacement, so only a paper sent as 303
    // brings its length and width along here.
    if (in.dmPaperSize == kCustomPaper) {
        dm.dmPaperLength = in.dmPaperLength;
        dm.dmPaperWidth = in.dmPaperWidth;
        dm.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    } else {
        dm.dmPaperLength = 0;
        dm.dmPaperWidth = 0;
    }
}

void MergeFormName(MergeContext& m)
{
    DEVMODEW& dm = m.dm.dm;
    dm.dmFields |= DM_FORMNAME;
    dm.dmFields &= ~(DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH);
    std::memcpy(dm.dmFormName, m.copy.dm.dmFormName, sizeof dm.dmFormName);
    // The incoming name may fill the whole array, so its last character is forced to be the
    // terminator.
    dm.dmFormName[CCHFORMNAME - 1] = u'\0';
}

void MergePaper(MergeContext& m)
{
    DEVMODEW& dm = m.dm.dm;
    const DEVMODEW& in = m.copy.dm;
    if ((m.incomingFields & DM_PAPERSIZE) != 0)
        MergePaperSize(m);
    else if ((m.incomingFields & DM_FORMNAME) != 0)
        MergeFormName(m);
    // The sizes come last because MergePaperSize may just have zeroed them: paper 9 sent with
    // width 1000 and its bit set ends with width 1000.
    if ((m.incomingFields & DM_PAPERWIDTH) != 0)
        Take(m, DM_PAPERWIDTH, dm.dmPaperWidth, in.dmPaperWidth);
    if ((m.incomingFields & DM_PAPERLENGTH) != 0)
        Take(m, DM_PAPERLENGTH, dm.dmPaperLength, in.dmPaperLength);
}

void MergePublicFields(MergeContext& m)
{
    DEVMODEW& dm = m.dm.dm;
    const DEVMODEW& in = m.copy.dm;
    const DWORD f = m.incomingFields;
    // Codes 1 to 15 are kept, while a code such as 20 is replaced by the model's default bin.
    if (f & DM_DEFAULTSOURCE)
        Take(m, DM_DEFAULTSOURCE, dm.dmDefaultSource,
             in.dmDefaultSource >= 1 && in.dmDefaultSource <= 15 ? in.dmDefaultSource : ModelDefaultBin(m.caps));
    if (f & DM_ORIENTATION)
        Take<SHORT>(m, DM_ORIENTATION, dm.dmOrientation, in.dmOrientation == 1 || in.dmOrientation == 2 ? in.dmOrientation : 1);
    MergePaper(m);
    // The scale is pinned to 100 and its bit in dmFields stays as it was, unlike the fields stored
    // through Take. Duplex below is pinned to 1 in the same way.
    if (f & DM_SCALE)
        dm.dmScale = 100;
    if (f & DM_COPIES)
        Take<SHORT>(m, DM_COPIES, dm.dmCopies, in.dmCopies >= 1 && in.dmCopies <= kMaxCopies ? in.dmCopies : 1);
    if (f & DM_COLOR)
        Take<SHORT>(m, DM_COLOR, dm.dmColor, in.dmColor == 1 || in.dmColor == 2 ? in.dmColor : 2);
    if (f & DM_DUPLEX)
        dm.dmDuplex = 1;
    if (f & DM_COLLATE)
        Take<SHORT>(m, DM_COLLATE, dm.dmCollate, in.dmCollate == 0 || in.dmCollate == 1 ? in.dmCollate : 0);
    if (f & DM_ICMMETHOD)
        Take<DWORD>(m, DM_ICMMETHOD, dm.dmICMMethod, in.dmICMMethod == 1 || in.dmICMMethod == 2 ? in.dmICMMethod : 1);
    if (f & DM_ICMINTENT)
        Take<DWORD>(m, DM_ICMINTENT, dm.dmICMIntent, in.dmICMIntent == 3 ? 3 : 2);
    if (f & DM_MEDIATYPE)
        Take<DWORD>(m, DM_MEDIATYPE, dm.dmMediaType, 1);
    if (f & DM_DITHERTYPE)
        Take<DWORD>(m, DM_DITHERTYPE, dm.dmDitherType, 1);
}

// A per-user custom paper takes its size from the user's store, at 300 dpi.
void MergeUserPaperSize(MergeContext& m)
{
    PRIVDEVMODE& dm = m.dm;
    const SHORT paper = dm.dm.dmPaperSize;
    WORD paperId = 0;
    // A paper that fails one of these tests keeps the custom size already in the record.
    if (!CustomSizesAllowed(m.ui) || paper < kFirstUserPaper || paper > kLastUserPaper ||
        m.caps.ConvertPaperSizes(VPCapabilities::kDevModeToCapability, static_cast<WORD>(paper), &paperId) != 0)
        return;
    PAPERFORMAT format{};
    const WORD orientation = static_cast<WORD>(m.copy.dm.dmOrientation);
    if (m.caps.GetPaperFormat(&format, paperId, kUserResolution, kUserResolution, orientation, m.copy.pdmCustomWidth,
                              m.copy.pdmCustomHeight, (m.copy.pdmFlags & kJobFlagEqualMargins) != 0,
                              (m.copy.pdmFlags & kJobFlagTurnLandscape) != 0) < 0)
        return;
    // The pair is swapped unless the orientation is portrait: a landscape format of 3300 by 2550
    // is stored as width 2550 and height 3300.
    const bool portrait = orientation == 1;
    dm.pdmCustomWidth = static_cast<WORD>(portrait ? format.dwWidth : format.dwHeight);
    dm.pdmCustomHeight = static_cast<WORD>(portrait ? format.dwHeight : format.dwWidth);
}

// A custom size outside the model's range falls back to the default sheet.
void ClampCustomSize(MergeContext& m)
{
    PRIVDEVMODE& dm = m.dm;
    PAPERRANGE range{};
    // The divisions below need non-zero resolutions, and without a range there is nothing to
    // compare with, so the size then stays.
    if (dm.pdmXRes == 0 || dm.pdmYRes == 0 || m.caps.GetCustomPaperRange(&range, dm.pdmXRes, dm.pdmYRes) < 0)
        return;
    const bool metric = IsMetricCountry();
    // The range is counted at the record's resolution and is brought to 300 dpi first: a limit of
    // 1800 at 600 dpi becomes 900.
    const DWORD minWidth = DWORD{range.wMinWidth} * kUserResolution / dm.pdmXRes;
    const DWORD maxWidth = DWORD{range.wMaxWidth} * kUserResolution / dm.pdmXRes;
    const DWORD minHeight = DWORD{range.wMinHeight} * kUserResolution / dm.pdmYRes;
    const DWORD maxHeight = range.dwMaxHeight * kUserResolution / dm.pdmYRes;
    // Height and width are checked separately, so one may fall back while the other stays. The
    // replacements are A4 or Letter at 300 dpi.
    if (dm.pdmCustomHeight < minHeight || dm.pdmCustomHeight > maxHeight)
        dm.pdmCustomHeight = metric ? 3507 : 3300;
    if (dm.pdmCustomWidth < minWidth || dm.pdmCustomWidth > maxWidth)
        dm.pdmCustomWidth = metric ? 2480 : 2550;
}

// Each return of 0 comes before the first write to dm, so a failed merge leaves the record as it
// was.
int MergeInto(PRIVDEVMODE& dm, const DEVMODEW* incoming, CSPerPrinter& printer, const WCHAR* name)
{
    // The copy keeps the record's own sizes, and its private part too when the incoming record
    // carries no private bytes.
    auto copy = std::unique_ptr<PRIVDEVMODE>(new (std::nothrow) PRIVDEVMODE(dm));
    if (!copy || CopyDevmode(&copy->dm, incoming) == 0)
        return 0;
    VPCapabilities* caps = nullptr;
    if (VPCapabilities::VPCapGetPointer(caps, printer) < 0 || caps == nullptr)
        return 0;
    MergeContext m{dm, *copy, incoming->dmFields, *caps, {}};
    if (caps->GetUISettings(&m.ui) < 0)
        return 0;
    // The name is the printer's, not the application's, cut to 31 characters so that a terminator
    // remains.
    std::memset(dm.dm.dmDeviceName, 0, sizeof dm.dm.dmDeviceName);
    for (size_t i = 0; name[i] != u'\0' && i < CCHDEVICENAME - 1; ++i)
        dm.dm.dmDeviceName[i] = name[i];
    MergePublicFields(m);
    // An incoming private part of full size with a damaged signature fails here, and the record
    // keeps its own private fields.
    if (HasPrivateDevmode(&copy->dm)) {
        std::memcpy(reinterpret_cast<BYTE*>(&dm) + kDevmodePublicSize,
                    reinterpret_cast<const BYTE*>(copy.get()) + kDevmodePublicSize, kDevmodePrivateSize);
        NormalizePrivateDevmode(dm);
    }
    // This has to follow both copies: it needs the merged paper, and the private part would
    // overwrite the target.
    if ((m.ui.dwClassFlags & kClassZero) != 0 && (dm.pdmLayout == kLayoutPagesPerSheet || dm.pdmLayout == kLayoutPoster))
        dm.pdmTargetPaper = static_cast<WORD>(dm.dm.dmPaperSize);
    MergeUserPaperSize(m);
    // Resolution is settled before the size check below, because ClampCustomSize reads pdmXRes and
    // pdmYRes.
    if ((incoming->dmFields & DM_PRINTQUALITY) != 0) {
        dm.dm.dmFields |= DM_PRINTQUALITY;
        SetDevmodeResolution(&dm.dm, printer);
    }
    if (copy->dm.dmPaperSize == kCustomPaper && (incoming->dmFields & DM_PAPERSIZE) != 0)
        ClampCustomSize(m);
    return 1;
}

} // namespace

// The buffer at dm must hold a full job record, because an invalid one is overwritten with the
// defaults before merging.
int MergeDevmode(DEVMODEW* dm, const DEVMODEW* incoming, CSPerPrinter& printer)
{
    if (dm == nullptr)
        return 0;
    WCHAR name[257] = {};
    printer.GetStr(CSPerPrinterFriendlyName, name, static_cast<DWORD>(std::size(name)));
    if (!IsValidDevmode(dm))
        SetDefaultDevmode(dm, name);
    // A null incoming record also ends here, so MergeInto may dereference it.
    if (!IsDriverDevmode(incoming))
        return 1;
    if (MergeInto(RecordOf(dm), incoming, printer, name) == 1)
        return 1;
    // A failed merge still leaves a record every reader can use.
    if (!IsValidDevmode(dm))
        SetDefaultDevmode(dm, name);
    return 0;
}
