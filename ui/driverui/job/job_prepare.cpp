/*
 * Works out where a job's page lies on its paper and writes the answer into the job's record. The
 * layout and the papers are settled first, and those that cannot be printed are replaced. The
 * document paper's format is then read into `phys_` and the sheet's into `log_`, the layout's own
 * handler reshapes `log_` and sets the logical resolution, and both are written out. The steps
 * depend on that order, as the later ones read record fields the earlier ones changed. A negative
 * status stops the run at once and leaves the changes made so far in the record.
 */
#include "ui/driverui/job/job_prepare.h"

#include <algorithm>
#include <initializer_list>

#include "common/c32/percis.h"
#include "inc/oversize_halves.h"
#include "inc/vp_cap.h"
#include "ui/driverui/devmode/devmode_record.h"
#include "ui/driverui/job/page_geometry.h"

namespace {

constexpr DWORD kFixPaperCopy = 0x100000;
constexpr DWORD kFixNoUserModeText = 0x400000;
// Papers have two numberings, and an id must be converted before it is compared or stored: 17 x 22
// inches is 24 in a DEVMODE but 29 as a capability id.
constexpr WORD kPaperCapabilityToDevmode = 5;
constexpr WORD kPaperDevmodeToCapability = 6;
constexpr WORD kPaper17x22 = 29;
constexpr WORD kPaperA2 = 30;
// Negative like the capability statuses, so it passes through the same `status < 0` tests; used
// where a step fails without a status of its own.
constexpr int32_t kNoCapabilities = -4;

struct PaperPair {
    SHORT from;
    SHORT to;
};

// The sheet a booklet of each document paper prints on, both as capability paper ids: the
// pairs of the models' booklet paper lists, so that the page is laid out on the sheet the
// engine prints (Letter pages on Tabloid, A4 on A3).
constexpr PaperPair kBookletSheets[] = {{27, 0}, {4, 3}, {5, 22}, {0, 20}, {3, 21}};
// The banner papers of Letter, A4, A3, Tabloid and Ledger.
constexpr PaperPair kBannerPapers[] = {{1, 275}, {9, 276}, {8, 287}, {3, 293}, {4, 293}};

// Grid numbers of pages-per-sheet codes 1..6: 2, 4, 8, 6, 9 and 16 pages.
constexpr LONG kNupGrid[6][2] = {{1, 2}, {2, 2}, {2, 4}, {2, 3}, {3, 3}, {4, 4}};

bool IsOneOf(WORD value, std::initializer_list<WORD> set)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}

// On a miss `out` is left as it was, so callers must go by the result.
template <size_t N>
bool Lookup(const PaperPair (&table)[N], SHORT paper, SHORT& out)
{
    for (const PaperPair& pair : table) {
        if (pair.from == paper) {
            out = pair.to;
            return true;
        }
    }
    return false;
}

// One axis of the format, its extent and both pairs of margins, times the factor.
void MultiplyAxis(PAPERFORMAT& format, WORD factor, bool horizontal)
{
    const auto times = [factor](WORD value) { return static_cast<WORD>(value * factor); };
    if (horizontal) {
        format.dwWidth *= factor;
        format.wMinLeftMargin = times(format.wMinLeftMargin);
        format.wMinRightMargin = times(format.wMinRightMargin);
        format.wLeftMargin = times(format.wLeftMargin);
        format.wRightMargin = times(format.wRightMargin);
    } else {
        format.dwHeight *= factor;
        format.wMinTopMargin = times(format.wMinTopMargin);
        format.wMinBottomMargin = times(format.wMinBottomMargin);
        format.wTopMargin = times(format.wTopMargin);
        format.wBottomMargin = times(format.wBottomMargin);
    }
}

// Dots times 25.4 over the resolution, kept in whole numbers and rounded down: 2400 dots at 300
// dpi give 2400 * 254 / 3000 = 203. A resolution of 0 gives 0 instead of a division by zero.
WORD Millimetres(LONG dots, WORD resolution)
{
    return resolution == 0 ? 0 : static_cast<WORD>(static_cast<DWORD>(dots) * 254u / (DWORD{resolution} * 10u));
}

// The state of one preparation, passed between the steps through its members. It holds references
// only, so the record and the capabilities must outlive it.
class JobLayout {
public:
    JobLayout(PRIVDEVMODE& record, VPCapabilities& caps) : r_(record), caps_(caps) {}

    int32_t Prepare()
    {
        // The layout is worked on in a copy. The record's own `pdmLayout` changes only when an
        // oversize paper is split, so the two can differ from here on.
        L_ = r_.pdmLayout;
        F_ = (r_.pdmFlags & kJobFlagLaidOutGeometry) != 0;
        // A normal job with this flag is calculated as a fit onto its own paper while the record
        // still says normal. That also gives it a logical block, which a plain normal job does not
        // get.
        if (F_ && L_ == kLayoutNormal) {
            L_ = kLayoutFitToPaper;
            r_.pdmTargetPaper = r_.pdmPaperSizeCopy;
        }
        // Must come before the banner lookup and the conversion to a paper id, since both start
        // from `dmPaperSize`.
        if ((r_.pdmAppFixBits & kFixPaperCopy) != 0 && IsOneOf(L_, {1, 2, 8, 16, 128, 256, 512}))
            r_.dm.dmPaperSize = static_cast<SHORT>(r_.pdmPaperSizeCopy);
        // A4, paper 9, becomes 276 here; a paper without a banner pair stays as it is.
        SHORT paper = r_.dm.dmPaperSize;
        if (L_ == kLayoutBanner && Lookup(kBannerPapers, r_.dm.dmPaperSize, paper))
            r_.dm.dmPaperSize = paper;
        if (const int32_t status = SetGdiResolution(); status < 0)
            return status;
        WORD paperId = 0;
        if (caps_.ConvertPaperSizes(kPaperDevmodeToCapability, static_cast<WORD>(r_.dm.dmPaperSize), &paperId) != 0)
            return kNoCapabilities;
        if (L_ == kLayoutBooklet)
            TakeBookletSheet(paperId);
        // Runs after the booklet step, so the sheet below an oversize paper wins if both set a
        // target.
        SplitOversizePaper(paperId);
        KeepSheetPrintable();
        if (const int32_t status = ReadFormats(); status < 0)
            return status;
        // The banner handler sets this to 1; for other layouts a value that came in with the
        // record must not survive.
        if (L_ != kLayoutBanner)
            r_.pdmPaperRemap = 0;
        if (const int32_t status = LayOut(); status < 0)
            return status;
        WritePhysicalBlock();
        // With the normal layout the logical fields keep whatever the record arrived with.
        if (L_ != kLayoutNormal)
            WriteLogicalBlock();
        return last_;
    }

private:
    // Writes the resolution GDI is to draw at into the public and the private fields, which must
    // agree. It is separate from `pdmXRes` and `pdmYRes`, at which the physical page is measured.
    int32_t SetGdiResolution()
    {
        Res_2d resolution{};
        const LONG status = caps_.GetGDIRes(r_.pdmMediaType, r_.pdmPrintQuality, r_.pdmFlags, &resolution);
        if (status < 0)
            return status;
        r_.dm.dmPrintQuality = resolution.x;
        r_.dm.dmYResolution = resolution.y;
        r_.pdmGdiXRes = static_cast<WORD>(resolution.x);
        r_.pdmGdiYRes = static_cast<WORD>(resolution.y);
        return 0;
    }

    // A sheet the model lacks leaves the target paper as it stands.
    void TakeBookletSheet(WORD paperId)
    {
        // Sheet id 0 occurs in the table as a real id, so a hit is told by the result of Lookup
        // and not by a nonzero id.
        SHORT sheetId = 0;
        WORD sheet = 0;
        if (Lookup(kBookletSheets, static_cast<SHORT>(paperId), sheetId) &&
            caps_.ConvertPaperSizes(kPaperCapabilityToDevmode, static_cast<WORD>(sheetId), &sheet) == 0)
            r_.pdmTargetPaper = sheet;
    }

    static bool IsOversize(WORD paperId) { return paperId == kPaper17x22 || paperId == kPaperA2; }

    // The sheet an oversize paper's halves print on: Tabloid below 17 x 22 inch, A3 below A2.
    static WORD SheetBelow(WORD oversizeId) { return oversizeId == kPaper17x22 ? 3 : 8; }

    // A 17 x 22 inch or A2 page prints in two halves on the sheet below it.
    void SplitOversizePaper(WORD paperId)
    {
        oversizePaper_ = IsOversize(paperId);
        // The layouts listed keep their own target, which KeepSheetPrintable corrects if it is
        // oversize too. Others, the normal layout among them, become a second-half job, and here
        // the record's layout is changed as well.
        if (oversizePaper_ && !IsOneOf(L_, {1, 2, 8, 16, 512})) {
            L_ = kLayoutSecondHalf;
            r_.pdmLayout = kLayoutSecondHalf;
            r_.pdmFlags &= static_cast<WORD>(~kJobFlagWatermark);
            // The argument is a capability id but the result is a DEVMODE paper number, 3 or 8,
            // which is what the target field holds.
            r_.pdmTargetPaper = SheetBelow(paperId);
            r_.pdmTileMask = 3;
        }
    }

    // No layout prints on a 17 x 22 inch or A2 sheet: both are wider than the printer's
    // raster. A fitted, poster or pages-per-sheet job asked onto one (these models put those
    // layouts on the document's own paper) prints on the sheet below it instead.
    void KeepSheetPrintable()
    {
        // A target the model does not know is left for ReadFormats to replace. Otherwise a target
        // of 24 converts to id 29, counts as oversize and becomes 3.
        WORD targetId = 0;
        if (L_ == kLayoutNormal ||
            caps_.ConvertPaperSizes(kPaperDevmodeToCapability, r_.pdmTargetPaper, &targetId) != 0)
            return;
        if (IsOversize(targetId))
            r_.pdmTargetPaper = SheetBelow(targetId);
    }

    // Takes a DEVMODE paper number and measures it at the given resolution, with orientation,
    // custom size and margin flags from the record. The status is also kept in `last_`, which
    // Prepare returns at the end.
    int32_t Format(PAPERFORMAT& out, SHORT paper, WORD xRes, WORD yRes)
    {
        WORD paperId = 0;
        if (caps_.ConvertPaperSizes(kPaperDevmodeToCapability, static_cast<WORD>(paper), &paperId) != 0)
            return kNoCapabilities;
        last_ = caps_.GetPaperFormat(&out, paperId, xRes, yRes, static_cast<WORD>(r_.dm.dmOrientation),
                                     r_.pdmCustomWidth, r_.pdmCustomHeight, (r_.pdmFlags & kJobFlagEqualMargins) != 0,
                                     (r_.pdmFlags & kJobFlagTurnLandscape) != 0);
        return last_;
    }

    // Tells whether `log_` is to be read from the target sheet and not copied from the document
    // paper. It also sets `otherPaper_` and `oversize_`, which the poster and halves handlers read
    // later, so it has to run again whenever the target changes.
    bool UsesTarget()
    {
        const bool samePaper = r_.dm.dmPaperSize == static_cast<SHORT>(r_.pdmTargetPaper);
        otherPaper_ = IsOneOf(L_, {8, 512}) && !samePaper;
        oversize_ = L_ == kLayoutSecondHalf && oversizePaper_;
        const bool fitted = IsOneOf(L_, {1, 2, 16, 128, 256}) || (L_ == kLayoutSecondHalf && !oversize_);
        return (fitted && (!samePaper || F_)) || L_ == kLayoutBooklet || otherPaper_;
    }

    bool Converts(WORD paper)
    {
        WORD paperId = 0;
        return caps_.ConvertPaperSizes(kPaperDevmodeToCapability, paper, &paperId) == 0;
    }

    int32_t ReadFormats()
    {
        bool useTarget = UsesTarget();
        // A sheet the model lacks (another model's default, a booklet sheet it has not) gives
        // way to the job's own paper.
        if (useTarget && !Converts(r_.pdmTargetPaper)) {
            r_.pdmTargetPaper = static_cast<WORD>(r_.dm.dmPaperSize);
            // The target now equals the document paper, so the first answer and both members are
            // out of date. A fitted job without the flag, for one, no longer needs a second
            // format.
            useTarget = UsesTarget();
        }
        if (const int32_t status = Format(phys_, r_.dm.dmPaperSize, r_.pdmXRes, r_.pdmYRes); status < 0)
            return status;
        // The handlers expect a filled `log_`, so without a separate sheet it starts as the
        // document's format.
        if (!useTarget) {
            log_ = phys_;
            return 0;
        }
        return Format(log_, static_cast<SHORT>(r_.pdmTargetPaper), r_.pdmXRes, r_.pdmYRes);
    }

    void SetLogical(LONG x, LONG y)
    {
        r_.pdmLogXRes = static_cast<WORD>(x);
        r_.pdmLogYRes = static_cast<WORD>(y);
    }

    // FitFormat reshapes `into` and returns a single resolution, which is used for both axes.
    void Fit(PAPERFORMAT& into, const PAPERFORMAT& page)
    {
        const LONG resolution = FitFormat(into, page, r_.pdmXRes);
        SetLogical(resolution, resolution);
    }

    int32_t LayOut()
    {
        switch (L_) {
        case kLayoutBanner:
            // Both axes take the horizontal resolution, even where `dmYResolution` differs.
            SetLogical(r_.dm.dmPrintQuality, r_.dm.dmPrintQuality);
            r_.pdmPaperRemap = 1;
            return 0;
        case kLayoutFitSmall:
        case kLayoutFitToPaper:
            return FitToPaper();
        case kLayoutScaled:
            return Scale();
        case kLayoutCentred:
            Centre();
            return 0;
        case kLayoutPoster:
            Poster();
            return 0;
        case kLayoutPagesPerSheet:
            PagesPerSheet();
            return 0;
        case kLayoutBooklet:
            Booklet();
            return 0;
        case kLayoutFirstHalf:
        case kLayoutSecondHalf:
            return Halves();
        case kLayoutGdiResolution:
            SetLogical(r_.dm.dmPrintQuality, r_.dm.dmPrintQuality);
            return 0;
        default:
            return 0;
        }
    }

    int32_t FitToPaper()
    {
        PAPERFORMAT page{};
        // The page is measured at the GDI resolution while the sheet in `log_` was read at the
        // device's, so SetGdiResolution must have run.
        const auto xRes = static_cast<WORD>(r_.dm.dmPrintQuality);
        const auto yRes = static_cast<WORD>(r_.dm.dmYResolution);
        if (const int32_t status = Format(page, r_.dm.dmPaperSize, xRes, yRes); status < 0)
            return status;
        // Copied before Fit reshapes `log_`, because the margins taken off below are those of the
        // sheet.
        const PAPERFORMAT sheet = log_;
        if (F_)
            ClearMargins(page);
        Fit(log_, page);
        if (F_) {
            log_.dwWidth -= sheet.wLeftMargin + sheet.wRightMargin;
            log_.dwHeight -= sheet.wTopMargin + sheet.wBottomMargin;
        }
        return 0;
    }

    // Works on the document's own format, so target and paper copy are set back to that paper. The
    // scale turns into a resolution: 50 at 300 dpi gives 150, and 100 leaves 300.
    int32_t Scale()
    {
        PAPERFORMAT page = phys_;
        r_.pdmTargetPaper = static_cast<WORD>(r_.dm.dmPaperSize);
        r_.pdmPaperSizeCopy = static_cast<WORD>(r_.dm.dmPaperSize);
        const LONG resolution = ScaleFormat(page, r_.pdmScale, r_.pdmXRes);
        SetLogical(resolution, resolution);
        log_ = page;
        return 0;
    }

    // The page takes the document's extents and minimum margins at device resolution. The ordinary
    // margins are not touched and remain those of the format ReadFormats put in `log_`.
    void Centre()
    {
        log_.dwWidth = phys_.dwWidth;
        log_.dwHeight = phys_.dwHeight;
        log_.wMinLeftMargin = phys_.wMinLeftMargin;
        log_.wMinRightMargin = phys_.wMinRightMargin;
        log_.wMinTopMargin = phys_.wMinTopMargin;
        log_.wMinBottomMargin = phys_.wMinBottomMargin;
        SetLogical(r_.pdmXRes, r_.pdmYRes);
    }

    void Poster()
    {
        const WORD size = r_.pdmPosterSize;
        MultiplyAxis(log_, size, true);
        MultiplyAxis(log_, size, false);
        // On its own paper the resolution grows with the page: size 2 turns 2480 dots at 300 dpi
        // into 4960 at 600. On another sheet, or with the margins cleared, the document page is
        // fitted to the enlarged sheet instead.
        if (!otherPaper_ && !F_) {
            SetLogical(LONG{r_.pdmXRes} * size, LONG{r_.pdmYRes} * size);
            return;
        }
        PAPERFORMAT page = phys_;
        if (F_)
            ClearMargins(page);
        Fit(log_, page);
        if (F_)
            RemoveMinimumMargins(log_);
    }

    void PagesPerSheet()
    {
        // Only the low six bits hold the grid code. A code outside 1 to 6 returns early, leaving
        // the format and the resolutions as they were.
        const BYTE code = r_.pdmNup & 0x3F;
        if (code < 1 || code > 6)
            return;
        const LONG u = NupCell(log_, phys_, kNupGrid[code - 1][0], kNupGrid[code - 1][1], r_.pdmXRes,
                               IsTurned(log_, r_.dm.dmOrientation));
        SetLogical(u, u);
        // GDI has to draw at the resolution of one cell, so the values from SetGdiResolution are
        // replaced: with 8 pages on A4 at 300 dpi they become 96.
        r_.dm.dmPrintQuality = static_cast<SHORT>(u);
        r_.dm.dmYResolution = static_cast<SHORT>(u);
        r_.pdmGdiXRes = static_cast<WORD>(u);
        r_.pdmGdiYRes = static_cast<WORD>(u);
        r_.dm.dmLogPixels = static_cast<WORD>(u);
    }

    void Booklet()
    {
        TurnFormat(log_, IsTurned(log_, r_.dm.dmOrientation), true);
        // With `pdmBookletFit` set the document page is scaled to the turned sheet; without it the
        // device resolution is kept.
        if (r_.pdmBookletFit != 0)
            Fit(log_, phys_);
        else
            SetLogical(r_.pdmXRes, r_.pdmYRes);
    }

    int32_t Halves()
    {
        const bool turned = IsTurned(phys_, r_.dm.dmOrientation);
        // The driver entry splits the page along the same axis as the back end, oversize
        // pages included.
        r_.pdmTileAxis = turned ? 2 : 1;
        if (L_ == kLayoutSecondHalf && oversize_ && !F_) {
            SetLogical(r_.pdmXRes, r_.pdmYRes);
            const PAPERFORMAT sheet = log_;
            const int32_t status = Format(log_, r_.dm.dmPaperSize, r_.pdmXRes, r_.pdmYRes);
            if (status >= 0)
                TrimToTwoSheets(log_, turned ? PrintableHeight(sheet) : PrintableWidth(sheet), !turned);
            return status;
        }
        // Two sheets are treated as one large one: the format is doubled in width when the page is
        // turned and in height otherwise, and the document page is fitted to the pair.
        TurnFormat(log_, IsTurned(log_, r_.dm.dmOrientation), false);
        MultiplyAxis(log_, 2, turned);
        PAPERFORMAT page = phys_;
        if (F_)
            ClearMargins(page);
        Fit(log_, page);
        if (F_)
            RemoveMinimumMargins(log_);
        return 0;
    }

    void WritePhysicalBlock()
    {
        r_.pdmPrintableWidthMm = Millimetres(PrintableWidth(phys_), r_.pdmXRes);
        r_.pdmPrintableHeightMm = Millimetres(PrintableHeight(phys_), r_.pdmYRes);
        r_.pdmPrintableWidth = static_cast<WORD>(PrintableWidth(phys_));
        r_.pdmPrintableHeight = static_cast<WORD>(PrintableHeight(phys_));
        r_.pdmLeftMargin = phys_.wLeftMargin;
        r_.pdmTopMargin = phys_.wTopMargin;
        r_.pdmPageWidth = static_cast<WORD>(phys_.dwWidth);
        r_.pdmPageHeight = static_cast<WORD>(phys_.dwHeight);
    }

    // Needs the logical resolution from LayOut, since the millimetres are derived from it. The
    // printable size is repeated in the public pel fields, so the two stay equal.
    void WriteLogicalBlock()
    {
        const auto width = static_cast<WORD>(PrintableWidth(log_));
        const auto height = static_cast<WORD>(PrintableHeight(log_));
        SetLogicalPage(r_, PAGEGEOMETRY{Millimetres(PrintableWidth(log_), r_.pdmLogXRes),
                                        Millimetres(PrintableHeight(log_), r_.pdmLogYRes), width, height,
                                        log_.wLeftMargin, log_.wTopMargin, static_cast<WORD>(log_.dwWidth),
                                        static_cast<WORD>(log_.dwHeight)});
        r_.dm.dmPelsWidth = width;
        r_.dm.dmPelsHeight = height;
    }

    PRIVDEVMODE& r_;
    VPCapabilities& caps_;
    WORD L_ = 0;
    bool F_ = false;
    bool oversizePaper_ = false;
    // Both are set by UsesTarget and mean nothing before ReadFormats has run.
    bool otherPaper_ = false;
    bool oversize_ = false;
    int32_t last_ = 0;
    // The document paper as read, which no handler changes, and below it the format the handlers
    // reshape.
    PAPERFORMAT phys_{};
    PAPERFORMAT log_{};
};

} // namespace

int32_t PrepareJobDevmode(PRIVDEVMODE& record, CSPerPrinter& printer)
{
    VPCapabilities* caps = nullptr;
    const LONG status = VPCapabilities::VPCapGetPointer(caps, printer);
    // A null pointer counts as failure even with a status that is not negative. The record has not
    // been touched at this point.
    if (status < 0 || caps == nullptr)
        return status < 0 ? status : kNoCapabilities;
    FillApplicationFields(record);
    JobLayout layout(record, *caps);
    return layout.Prepare();
}

void ApplyUserModeText(PRIVDEVMODE& record)
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    // If the machine store cannot be opened, the text counts as allowed.
    DWORD allowed = error == PerPrinterOK ? store.RetrieveOrStoreWord(u"UserModeText", 1) : 1;
    // Tested after the store is read, so the machine's value is created on first use even for an
    // application with the fix.
    if ((record.pdmAppFixBits & kFixNoUserModeText) != 0)
        allowed = 0;
    record.pdmUserModeText = allowed;
}
