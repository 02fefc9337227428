// The page set-up: whether the page prints in colour, which print mode, the formats and band
// geometry of its render planes, and the recording targets opened for them.
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "common/c32/percis.h"
#include "ddi/ddi_job.h"
#include "ddi/ddi_page.h"
#include "ddi/page_backend.h"
#include "ddi/page_layout.h"
#include "ddi/render_link.h"
#include "inc/page_scan.h"
#include "inc/temp_file.h"
#include "inc/vp_cap.h"

namespace {

// Turns the scan results, options and device capabilities of one page into a print mode, a black
// and a colour render plane, and the buffers and lists they record into. SetupBand checks its
// pointers and hands over to PageSetup, whose Run decides on colour, then variant, print mode,
// planes and opening, since later steps read the fields that earlier ones leave. Results stay in
// the page, its page data, the job data and the device context; a negative status ends the run.
// With kScanResetup set the same path describes the planes again, but moves the existing recording
// instead of opening new targets.
constexpr WORD kColourSelector = 20;
constexpr WORD kBlackOnlySelector = 21;
// Negative, so a PerMachine store that cannot be had ends the set-up just as a failed capability
// call does.
constexpr int32_t kStoreUnavailable = -1;
constexpr WORD kConvertToPaperId = 6;

// Copies one byte out of a record by offset; memcpy keeps this clear of alignment and aliasing
// trouble. The offset is not checked, so it has to lie below sizeof(T).
template <class T>
BYTE RecordByte(const T* record, size_t offset)
{
    BYTE value = 0;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(record) + offset, 1);
    return value;
}

// The same access for the print mode. Byte 8 picks the black plane, 14 the colour plane, 16 can
// give the band target and 18 decides whether the TreatBlack setting is read.
BYTE ModeByte(const PrintMode& mode, size_t offset)
{
    BYTE value;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(&mode) + offset, 1);
    return value;
}

// Horizontal and vertical resolution of one plane. Once TakeResolutions has run, a rotated page
// has the two swapped against the print mode.
struct PlaneRes {
    WORD x = 0;
    WORD y = 0;
};

// For a page with rows, height * (count - 1) + last equals the row count; replay checks the same
// sum before it accepts a plane.
struct BandGeometry {
    WORD count = 0;
    WORD height = 0;
    WORD last = 0;
};

// Bands of at least 8 rows, a multiple of 8, about `target` of them over the rows.
BandGeometry BandsOver(DWORD rows, DWORD target)
{
    // A target of 0 counts as 1, which keeps the division defined. With 3300 rows and a target of
    // 50 this gives 66 rows a band, rounded up to a height of 72, so 46 bands come out rather than
    // 50.
    const DWORD perBand = rows / std::max<DWORD>(target, 1);
    const DWORD height = std::max<DWORD>(8, 8 * ((perBand + 7) / 8));
    const DWORD count = std::max<DWORD>(1, (rows + height - 1) / height);
    // The last band takes what the full ones leave: 3300 - 45 * 72 = 60 rows. With no rows at all
    // there is still one band, and it gets the full height of 8.
    const DWORD last = rows > (count - 1) * height ? rows - (count - 1) * height : height;
    return {static_cast<WORD>(count), static_cast<WORD>(height), static_cast<WORD>(last)};
}

// Lives for one set-up. It holds references into the page, the capabilities and the job data, so
// all three must exist before it is constructed and outlive it.
class PageSetup {
public:
    PageSetup(DeviceContext* dc, DDIPage& page)
        : dc_(dc), page_(page), pd_(page.pageData), caps_(*dc->pCapabilities), job_(*JobDataOf(dc))
    {
    }

    int32_t Run()
    {
        // A starting value only: ChoosePrintMode replaces it before it asks for the print mode.
        pd_.wGraphicsModeSelector = kColourSelector;
        DecideColour();
        ChooseVariant();
        int32_t status = ChoosePrintMode();
        if (status >= 0)
            status = ChoosePlanes();
        if (status >= 0)
            status = Open();
        // Preview extents are gathered on the first set-up only, so a second pass over the same
        // page does not ask for them again.
        if (status >= 0 && (dc_->dwPageScanMode & kScanResetup) == 0 && (dc_->dwOptions & kDCOptionPreview) != 0)
            KeepLargestExtent();
        return status;
    }

private:
    WORD Layout() const { return ddi::LayoutWord(*dc_); }
    WORD Options() const { return ddi::OptionFlags(*dc_); }
    // True when either flag is set; without them the scan is not consulted and the page is taken
    // as colour.
    bool Scanned() const { return (dc_->dwPageScanMode & (kScanBandsFromPrintMode | kScanResetup)) != 0; }

    // Settles mono_, colourNeeded_ and nothing_, and writes the adjusted flags back to wColorMode.
    // The order matters: the layout can overrule the scan, and the model can overrule both.
    void DecideColour()
    {
        WORD flags = pd_.abPrivate.wColorMode;
        // Without bit 0x2 or 0x8 the other bits are dropped, including a 0x1 set below by an
        // earlier set-up, so a second run starts from zero again.
        if ((flags & 0x2) == 0 && (flags & 0x8) == 0)
            flags = 0;
        mono_ = false;
        colourNeeded_ = true;
        if (Scanned()) {
            mono_ = PSIIsMonochromePage(page_.pageScan) != 0;
            // A forced colour page ignores the scan unless bit 0x2 is set. Otherwise colour needs
            // both colour on the page and no flags: a page with colour but with 0x8 set still
            // yields colourNeeded_ false.
            if ((dc_->dwPageScanMode & kScanColourForced) != 0 && (flags & 0x2) == 0) {
                colourNeeded_ = true;
                mono_ = false;
            } else {
                colourNeeded_ = PSIIsColorOnPage(page_.pageScan) != 0 && flags == 0;
            }
        }
        // These layouts withdraw the monochrome finding and ask for colour unless bit 0x2 forbids
        // it. The job's layoutFlag also makes ChooseVariant settle on 10.
        if ((Layout() & 0x33C) != 0) {
            mono_ = false;
            job_.layoutFlag = 1;
            if ((flags & 0x2) == 0)
                colourNeeded_ = true;
        }
        // Taken before the model has its say, so nothing_ can stay true while colourNeeded_
        // becomes true below; ChooseVariant relies on that for its hint.
        nothing_ = !mono_ && !colourNeeded_;
        if (nothing_ || mono_)
            flags |= 0x1;
        pd_.abPrivate.wColorMode = flags;
        if ((Options() & ddi::kOptionBlackPen) == 0 && ModelForcesColour())
            colourNeeded_ = true;
    }

    // Either record is enough to force colour. A query that fails counts as not forcing, so a
    // device without the data keeps the decision made from the page.
    bool ModelForcesColour() const
    {
        BASICINFO basic{};
        EncapsulatorData encap{};
        const bool basicForces = caps_.GetBasicInfo(&basic) >= 0 && basic.dwDeviceKind == 2;
        const bool encapForces = caps_.GetEncapsulatorData(&encap) >= 0 && (RecordByte(&encap, 18) & 0x40) != 0;
        return basicForces || encapForces;
    }

    // Picks the page kind passed to the print mode lookup: 10, 11 or 12. It may also switch
    // colourNeeded_ on, so it must run before the selector is chosen.
    void ChooseVariant()
    {
        if (!Scanned()) {
            variant_ = 10;
            colourNeeded_ = true;
            return;
        }
        EncapsulatorData encap{};
        // The hint counts only for a page that is neither monochrome nor in need of colour; it
        // takes away the variant 12 that a small palette would otherwise get.
        const bool hint = caps_.GetEncapsulatorData(&encap) >= 0 && nothing_ && (RecordByte(&encap, 17) & 0x04) != 0;
        variant_ = 12;
        if (nothing_ || colourNeeded_) {
            const WORD n = job_.paletteCount;
            // 10 palette entries give 12, or 11 with the hint; 11 to 59 give 11; 60 and more give
            // 10. A monochrome page that needs no colour skips this and keeps 12.
            variant_ = n < 11 && !hint ? 12 : (n < 60 ? 11 : 10);
        }
        // Comes last so that the layout overrides whatever the palette count suggested.
        if (job_.layoutFlag == 1)
            variant_ = 10;
    }

    // Fetches the print mode into the page data. Everything after it, from resolutions to plane
    // kinds, is read from that record, so a failed lookup returns at once.
    int32_t ChoosePrintMode()
    {
        // Media with bit 0x4000 take the colour selector even when the page itself needs no
        // colour.
        const WORD selector =
            colourNeeded_ || (pd_.abPrivate.wMediaId & 0x4000) != 0 ? kColourSelector : kBlackOnlySelector;
        pd_.wGraphicsModeSelector = selector;
        pd_.wPageKind = variant_;
        const LONG status = caps_.GetPrintMode(&pd_.printMode, pd_.abPrivate.wMediaId, variant_, pd_.abPrivate.wQuality,
                                               selector, Options());
        if (status < 0)
            return status;
        bool treatBlack = false;
        // Only this mode value consults the TreatBlack setting, so a store that cannot be opened
        // fails the set-up for these modes and does not matter for others.
        if (ModeByte(pd_.printMode, 18) == 3) {
            PerPrinterErr error = PerPrinterOK;
            PerMachine store(error);
            if (error != PerPrinterOK)
                return kStoreUnavailable;
            treatBlack = store.RetrieveOrStoreWord(u"TreatBlack", 1) != 0;
        }
        // Written on every pass, also as 0, so that a 1 from an earlier set-up does not survive a
        // change of print mode.
        ddi::ChangeBackEnd(pd_, [&](PageBackEnd& part) { part.treatBlack = treatBlack ? 1 : 0; });
        return TakeResolutions();
    }

    // Derives both plane resolutions, publishes them in the page data, then works out the sheet
    // formats and the band target from them and the print mode.
    int32_t TakeResolutions()
    {
        const PrintMode& mode = pd_.printMode;
        blackRes_ = {mode.wBlackXRes, mode.wBlackYRes};
        colourRes_ = {mode.wColourXRes, mode.wColourYRes};
        // One missing axis discards the pair: 600 by 0 becomes the full GDI resolution, not 600 by
        // the GDI value.
        for (PlaneRes* res : {&blackRes_, &colourRes_})
            if (res->x == 0 || res->y == 0)
                *res = {pd_.xGdiRes, pd_.yGdiRes};
        // A mode of 600 by 300 becomes 300 by 600 on a rotated page. The fallback above is already
        // applied, so GDI values are swapped too.
        if (page_.Rotated()) {
            std::swap(blackRes_.x, blackRes_.y);
            std::swap(colourRes_.x, colourRes_.y);
        }
        pd_.xDeviceRes = blackRes_.x;
        pd_.yDeviceRes = blackRes_.y;
        pd_.xResB = colourRes_.x;
        pd_.yResB = colourRes_.y;
        int32_t status = PlaneFormat(blackRes_, pd_.pfSheetDevice);
        if (status >= 0)
            status = PlaneFormat(colourRes_, pd_.pfSheetResB);
        if (status >= 0)
            status = BandTarget();
        return status;
    }

    // Asks the capabilities for the format at this resolution, except for turned sheets and the
    // masked layouts, where the planes follow the laid-out page and its format is scaled here
    // instead.
    int32_t PlaneFormat(PlaneRes res, PAPERFORMAT& out)
    {
        if (ddi::TurnsSheet(*dc_) || (Layout() & 0x3EB) != 0) {
            out = ScaledPageFormat(res);
            return 0;
        }
        return caps_.GetPaperFormat(&out, pd_.wPaperId, res.x, res.y, pd_.wOrientation, pd_.abPrivate.wCustomWidth,
                                    pd_.abPrivate.wCustomHeight, (Options() & 0x4000) != 0, (Options() & 0x8000) != 0);
    }

    // A sheet of a tiled layout prints one tile of the laid-out page, so its planes span the
    // tile: planes over the whole page would send rows wider than the sheet's raster.
    PAPERFORMAT LaidOutFormat() const
    {
        // The pages of a turned N-up sheet fill it cell after cell: its planes span the
        // sheet, not the one page.
        if (ddi::TurnsSheet(*dc_))
            return pd_.pfSheet;
        // Works on a copy, since the tile and sheet limits below must not alter the page's own
        // format.
        PAPERFORMAT out = pd_.pfPage;
        if (ddi::IsTiledLayout(Layout())) {
            const ddi::TileExtent tile = ddi::TileExtentOf(dc_, pd_);
            // A negative tile extent is raised to 0 before the margins are added back.
            SetPrintable(out, std::max<SHORT>(tile.width, 0), std::max<SHORT>(tile.height, 0));
        }
        return CutToSheet(out);
    }

    // Signed on purpose: margins wider than the format give a negative result that CutToSheet can
    // raise to 0, where unsigned arithmetic would wrap to a huge width.
    static LONG PrintableWidth(const PAPERFORMAT& format)
    {
        return static_cast<LONG>(format.dwWidth) - format.wLeftMargin - format.wRightMargin;
    }
    static LONG PrintableHeight(const PAPERFORMAT& format)
    {
        return static_cast<LONG>(format.dwHeight) - format.wTopMargin - format.wBottomMargin;
    }
    // Sets the total size from a printable one and leaves the margins alone: 2400 printable with
    // margins of 50 and 50 gives a width of 2500.
    static void SetPrintable(PAPERFORMAT& format, LONG width, LONG height)
    {
        format.dwWidth = static_cast<DWORD>(width + format.wLeftMargin + format.wRightMargin);
        format.dwHeight = static_cast<DWORD>(height + format.wTopMargin + format.wBottomMargin);
    }

    // A page or tile larger than the sheet it prints on (a scale beyond the paper, the half
    // of an oversize page a few dots wider than the printable sheet) is cut to the sheet: the
    // printer takes no row longer than its paper.
    PAPERFORMAT CutToSheet(PAPERFORMAT out) const
    {
        const PAPERFORMAT& sheet = pd_.pfSheet;
        // std::clamp requires its upper bound not to be below the lower one, so a sheet with a
        // negative printable size is first raised to 0. The page keeps its own margins; only its
        // printable area shrinks.
        SetPrintable(out, std::clamp(PrintableWidth(out), LONG{0}, std::max(PrintableWidth(sheet), LONG{0})),
                     std::clamp(PrintableHeight(out), LONG{0}, std::max(PrintableHeight(sheet), LONG{0})));
        return out;
    }

    // Multiplies the laid-out format by the whole-number ratio of plane to GDI resolution, each
    // axis on its own.
    PAPERFORMAT ScaledPageFormat(PlaneRes res) const
    {
        PAPERFORMAT out = LaidOutFormat();
        // Integer division: 600 over 300 gives 2, while 450 over 300 gives 1 and 150 over 300
        // gives 0. Both of the latter leave the format unscaled, as only factors above 1 are
        // applied.
        const DWORD fx = pd_.xGdiRes != 0 ? res.x / pd_.xGdiRes : 1;
        const DWORD fy = pd_.yGdiRes != 0 ? res.y / pd_.yGdiRes : 1;
        if (fx > 1) {
            out.dwWidth *= fx;
            // Margins grow with the width, so the printable width scales by the same factor: 2500
            // less 100 becomes 5000 less 200.
            for (WORD* margin : {&out.wMinLeftMargin, &out.wMinRightMargin, &out.wLeftMargin, &out.wRightMargin})
                *margin = static_cast<WORD>(*margin * fx);
        }
        if (fy > 1) {
            out.dwHeight *= fy;
            for (WORD* margin : {&out.wMinTopMargin, &out.wMinBottomMargin, &out.wTopMargin, &out.wBottomMargin})
                *margin = static_cast<WORD>(*margin * fy);
        }
        return out;
    }

    // Computes the number of bands to aim for. Targets are in tenths, multiplied by the scale the
    // capabilities report for the paper.
    int32_t BandTarget()
    {
        DWORD target = 50;
        if ((dc_->dwPageScanMode & kScanBandsFromPrintMode) != 0) {
            // Needs the print mode already fetched, which is why the band target is worked out
            // after GetPrintMode.
            target = ModeByte(pd_.printMode, 16);
        } else {
            switch (dc_->dwPageScanMode & kScanBandClass) {
            case 0x100000: target = 10; break;
            case 0x200000: target = 20; break;
            case 0x400000: target = 30; break;
            default: break;
            }
        }
        const WORD layout = Layout();
        // These four layouts use the context's current paper size; the others use the job's.
        const WORD paper = layout == 0 || layout == 4 || layout == 64 || layout == 2048 ? dc_->wPaperSize
                                                                                          : dc_->wJobPaperSize;
        WORD converted = 0;
        const LONG status = caps_.ConvertPaperSizes(kConvertToPaperId, paper, &converted);
        if (status < 0)
            return status;
        // Multiplying first keeps the fraction: a scale of 3 with a target of 25 gives 7. A small
        // target can end at 0, which BandsOver raises to 1.
        bandTarget_ = caps_.GetNumRPLScale(converted) * target / 10;
        return 0;
    }

    int32_t ChoosePlanes()
    {
        // Cleared first because an absent plane writes no code, and the job data could still hold
        // one from an earlier set-up.
        job_.blackPlaneCode = job_.colourPlaneCode = 0;
        int32_t status = ColourPlane();
        if (status >= 0)
            status = BlackPlane();
        return status;
    }

    // Maps the print mode's colour byte to a plane. Kinds and formats set here must also pass
    // ValidKind and ValidFormat in ddi/page_spool.cpp, or a spooled page is refused at replay.
    int32_t ColourPlane()
    {
        RenderPlane& plane = page_.colour;
        switch (ModeByte(pd_.printMode, 14)) {
        // Only the kind changes. The plane's description and list stay as they were, so a second
        // set-up can still move them to the black plane.
        case 0: plane.kind = kPlaneAbsent; return 0;
        case 1: Set(plane, 1, 1, 3, 4); job_.colourPlaneCode = 2; return 0;
        case 2: Set(plane, 2, 8, 1, 10); job_.colourPlaneCode = 3; return 0;
        case 64: {
            PerPrinterErr error = PerPrinterOK;
            PerMachine store(error);
            if (error != PerPrinterOK)
                return kStoreUnavailable;
            // Both settings use three planes of 8 bits; External24 decides only which renderer
            // format they carry.
            Set(plane, 3, 8, 3, store.RetrieveOrStoreWord(u"External24", 1) != 0 ? kExternalRenderer : 15);
            job_.colourPlaneCode = 4;
            return 0;
        }
        default: return kDDIBadPlanes;
        }
    }

    // Accepts one-bit and eight-bit black, each at 300 by 300 or 600 by 600. The kind encodes both
    // choices: 0 and 8 for one bit, 2 and 10 for eight.
    int32_t BlackPlane()
    {
        RenderPlane& plane = page_.black;
        const BYTE mode = ModeByte(pd_.printMode, 8);
        if (mode == 0) {
            plane.kind = kPlaneAbsent;
            return 0;
        }
        // Read from the print mode itself, before any GDI fallback, so a mode that has a black
        // plane but gives no black resolution is refused.
        const WORD x = pd_.printMode.wBlackXRes;
        const WORD y = pd_.printMode.wBlackYRes;
        const bool dpi300 = x == 300 && y == 300;
        const bool dpi600 = x == 600 && y == 600;
        if ((mode != 1 && mode != 2) || (!dpi300 && !dpi600)) {
            // Only a known mode at an unsupported resolution is logged; an unknown mode just
            // returns the same status.
            if (mode == 1 || mode == 2)
                ddi::LogStatus(kDDIBadPlanes, u"nextband", __LINE__);
            return kDDIBadPlanes;
        }
        if (mode == 1) {
            Set(plane, dpi300 ? 0 : 8, 1, 1, (Options() & ddi::kOptionSinglePassMedia) != 0 ? 1 : 0);
            job_.blackPlaneCode = 1;
        } else {
            Set(plane, dpi300 ? 2 : 10, 8, 1, 10);
            job_.blackPlaneCode = 3;
        }
        return 0;
    }

    // Leaves the description, device and list of the plane untouched, which lets a second set-up
    // change the shape without losing the recording.
    static void Set(RenderPlane& plane, WORD kind, WORD bits, WORD planes, int32_t format)
    {
        plane.kind = kind;
        plane.bitsPerPixel = bits;
        plane.planes = planes;
        plane.format = format;
    }

    // Fills the description that the render link receives on opening. Bands are not set here,
    // because their number depends on the extents written here and, for black, on the colour
    // plane.
    void Describe(RenderPlane& plane, const PAPERFORMAT& format, PlaneRes res, BYTE list, bool scaleHatch)
    {
        PAGESTUFFtag& page = plane.page;
        // The spool trailer belongs to what the plane recorded: a second set-up after the
        // recording describes the plane again but keeps it.
        const WORD trailerSize = page.wTrailerSize;
        const DWORD trailerPosition = page.dwTrailerPosition;
        page = PAGESTUFFtag{};
        if ((dc_->dwPageScanMode & kScanResetup) != 0) {
            page.wTrailerSize = trailerSize;
            page.dwTrailerPosition = trailerPosition;
        }
        const bool rotated = page_.Rotated();
        page.xRes = static_cast<SHORT>(res.x);
        page.yRes = static_cast<SHORT>(res.y);
        // The extents are the printable area, without margins, in the plane's own dots.
        page.xExt = static_cast<SHORT>(format.dwWidth - format.wLeftMargin - format.wRightMargin);
        page.yExt = static_cast<SHORT>(format.dwHeight - format.wTopMargin - format.wBottomMargin);
        page.wRows = static_cast<WORD>(page.yExt);
        page.sWidth = page.xExt;
        DWORD sx = pd_.xGdiRes != 0 ? res.x / pd_.xGdiRes : 1;
        DWORD sy = pd_.yGdiRes != 0 ? res.y / pd_.yGdiRes : 1;
        // Adds the GDI resolution in steps of 150: a 600 plane over 300 GDI has a ratio of 2,
        // times 300 / 150, giving a scale of 4.
        if (scaleHatch) {
            sx *= pd_.xGdiRes / 150u;
            sy *= pd_.yGdiRes / 150u;
        }
        page.bStyleScaleX = static_cast<BYTE>(sx);
        page.bStyleScaleY = static_cast<BYTE>(sy);
        // On a rotated page the brush factors trade axes, while the line style factors above keep
        // theirs.
        page.bBrushScaleX = static_cast<BYTE>(rotated ? sy : sx);
        page.bBrushScaleY = static_cast<BYTE>(rotated ? sx : sy);
        page.xGdiRes = static_cast<SHORT>(pd_.xGdiRes);
        page.yGdiRes = static_cast<SHORT>(pd_.yGdiRes);
        page.sPercent = 100;
        page.bRotated = rotated ? 1 : 0;
        page.bList = list;
        page.bListFlags = static_cast<BYTE>((dc_->dwSpoolMode != 0 ? kRPLFlagSpool : 0) |
                                            (dc_->wCopies > 1 ? kRPLFlagKeepObjects : 0) |
                                            ((ddi::AppFix(*dc_) & ddi::kFixStretchedImage) != 0 ? kRPLFlagStretchFix : 0));
    }

    // Bands run along the horizontal extent of a rotated page. The extents are stored as SHORT, so
    // the WORD cast brings 40000 back from a negative value.
    static DWORD Rows(const PAGESTUFFtag& page) { return page.bRotated != 0 ? WORD(page.xExt) : WORD(page.yExt); }

    static void SetBands(PAGESTUFFtag& page, BandGeometry bands)
    {
        page.wBands = bands.count;
        page.wBandHeight = bands.height;
        page.wLastBandHeight = bands.last;
    }

    // Describes the planes, colour first, then opens what they record into. Descriptions must be
    // complete, bands included, before the render link sees them.
    int32_t Open()
    {
        bool scaleHatch = true;
        {
            PerPrinterErr error = PerPrinterOK;
            PerMachine store(error);
            if (error != PerPrinterOK)
                return kStoreUnavailable;
            scaleHatch = store.RetrieveOrStoreWord(u"ScaleHatch", 1) != 0;
        }
        BandGeometry colourBands;
        if (page_.colour.Present()) {
            Describe(page_.colour, pd_.pfSheetResB, colourRes_, 2, scaleHatch);
            colourBands = BandsOver(Rows(page_.colour.page), bandTarget_);
            SetBands(page_.colour.page, colourBands);
            page_.bandCount = colourBands.count;
        }
        if (page_.black.Present()) {
            Describe(page_.black, pd_.pfSheetDevice, blackRes_, 1, scaleHatch);
            if (page_.colour.Present()) {
                const bool rotated = page_.Rotated();
                const WORD blackRes = rotated ? blackRes_.x : blackRes_.y;
                const WORD colourRes = rotated ? colourRes_.x : colourRes_.y;
                // Both planes need the same band count, so black scales the colour bands instead
                // of computing its own. With black at 600 and colour at 300, k is 2: 46 bands of
                // 72 with a last of 60 become 46 of 144 with a last of 120.
                const WORD k = static_cast<WORD>(colourRes != 0 ? blackRes / colourRes : 1);
                SetBands(page_.black.page, {colourBands.count, static_cast<WORD>(colourBands.height * k),
                                            static_cast<WORD>(colourBands.last * k)});
            } else {
                const BandGeometry bands = BandsOver(Rows(page_.black.page), bandTarget_);
                SetBands(page_.black.page, bands);
                page_.bandCount = bands.count;
            }
        }
        // The page is already recorded at this point, so opening targets again would replace what
        // the planes hold.
        if ((dc_->dwPageScanMode & kScanResetup) != 0) {
            MoveRecordingToBlack();
            return 0;
        }
        int32_t status = OpenTargets();
        if (status < 0)
            return status;
        // A spooled page needs neither swap file nor lists now; UnspoolPage provides both at
        // replay.
        if (dc_->dwSpoolMode != 0)
            return page_.StartSpoolPage(dc_);
        if ((status = PrepareSwapFile()) < 0)
            return status;
        return OpenLists();
    }

    // Hands the recording from the colour plane to the black one: the trailer's size and position
    // when spooling, the list itself otherwise. Without a black plane it stays where it is.
    void MoveRecordingToBlack()
    {
        if (!page_.black.Present())
            return;
        PAGESTUFFtag& from = page_.colour.page;
        PAGESTUFFtag& to = page_.black.page;
        if (dc_->dwSpoolMode != 0) {
            to.wTrailerSize = from.wTrailerSize;
            to.dwTrailerPosition = from.dwTrailerPosition;
            // Zeroed so that replay does not load the same trailer into both lists; it skips a
            // plane whose position is 0.
            from.wTrailerSize = 0;
            from.dwTrailerPosition = 0;
        } else {
            page_.black.list = std::move(page_.colour.list);
        }
    }

    // Returns a zeroed block, or null for a size of 0 or less or when memory runs out. Callers
    // look at the sign of the size to tell an error from a lack of memory.
    static std::unique_ptr<BYTE[]> Block(int32_t size)
    {
        return size > 0 ? std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[static_cast<size_t>(size)]()) : nullptr;
    }

    // Prefers a negative error already noted in the device context over the result of the call at
    // hand, then logs what it returns.
    int32_t Failed(int32_t result)
    {
        const int32_t status = dc_->lLastError < 0 ? dc_->lLastError : result;
        ddi::LogStatus(status, u"nextband", __LINE__);
        return status;
    }

    // Opens a render buffer per present plane in two calls: one with null arguments returns the
    // size, the next opens the page in the block of that size, which the plane owns.
    int32_t OpenTargets()
    {
        ddi::RenderLink& link = ddi::CurrentRenderLink();
        for (RenderPlane* plane : {&page_.black, &page_.colour}) {
            if (!plane->Present())
                continue;
            const int32_t size = link.RBOpenPage(nullptr, nullptr, 0, nullptr, dc_);
            plane->device = Block(size);
            if (plane->device == nullptr)
                return size < 0 ? Failed(size) : kDDINoMemory;
            // Only the colour plane's format 10 is given the palette; black can use format 10 too
            // and gets none.
            void* data = plane == &page_.colour && plane->format == 10 ? pd_.palette : nullptr;
            const int32_t opened = link.RBOpenPage(plane->device.get(), &plane->page, DDIRendererMode(plane->format),
                                                   data, dc_);
            // Counted before the result is checked, so a failed open is included. The count is
            // spooled with the page.
            ++page_.renderBuffersOpened;
            if (opened < 0)
                return Failed(opened);
        }
        return 0;
    }

    // Leaves the context with an open, empty-counted swap file before the lists are opened. The
    // file object is kept in the context and used again for later pages.
    int32_t PrepareSwapFile()
    {
        if (dc_->pSwapFile == nullptr) {
            WCHAR directory[261] = {};
            PerPrinterErr error = PerPrinterOK;
            PerSpooler store(error);
            // This setting is optional: a store that fails to open, a failed read or an empty
            // string all fall back to the default directory, unlike the PerMachine settings, which
            // end the set-up.
            const bool given = error == PerPrinterOK && store.RetrieveStr(u"SpoolFileTempDir", directory, 261) ==
                                                            PerPrinterOK && directory[0] != 0;
            dc_->pSwapFile = new (std::nothrow)
                TempFile(kTempFileCreateMode | (given ? kTempFileGivenDirectory : kTempFileDefaultChain), u"rbp",
                         given ? directory : nullptr, nullptr);
        } else {
            dc_->pSwapFile->ReOpenTheFile(CSFileReadWrite);
            dc_->pSwapFile->SetPointer(0, 0);
        }
        dc_->dwSwapSize = 0;
        // Covers a failed allocation as well as a file that did not open, on the new and the
        // reused path alike.
        if (dc_->pSwapFile == nullptr || dc_->pSwapFile->GetFileHandle() <= 0) {
            ddi::LogStatus(kDDINoSwapFile, u"nextband", __LINE__);
            return kDDINoSwapFile;
        }
        return 0;
    }

    // Uses the same two-call opening as the render buffers, but for the lists, and without a
    // palette.
    int32_t OpenLists()
    {
        ddi::RenderLink& link = ddi::CurrentRenderLink();
        for (RenderPlane* plane : {&page_.black, &page_.colour}) {
            if (!plane->Present())
                continue;
            const int32_t size = link.RLOpenPage(nullptr, nullptr, 0, nullptr, dc_);
            plane->list = Block(size);
            if (plane->list == nullptr)
                return size < 0 ? Failed(size) : kDDINoMemory;
            const int32_t opened =
                link.RLOpenPage(plane->List(), &plane->page, DDIRendererMode(plane->format), nullptr, dc_);
            if (opened < 0)
                return Failed(opened);
        }
        return 0;
    }

    void KeepLargestExtent()
    {
        PAPERFORMAT format{};
        // The fixed 2400 by 2400 makes extents comparable between pages of different print modes.
        // A failed lookup leaves the stored maximum as it was.
        if (caps_.GetPaperFormat(&format, pd_.wPaperId, 2400, 2400, 1, pd_.abPrivate.wCustomWidth,
                                 pd_.abPrivate.wCustomHeight, 0, 0) < 0)
            return;
        DWORD width = format.dwWidth;
        DWORD height = format.dwHeight;
        if (format.sPortraitRotation == 90 || format.sPortraitRotation == 270)
            std::swap(width, height);
        // Each axis grows on its own: 20400 by 26400 followed by 27000 by 20000 leaves 27000 by
        // 26400, a size neither page had.
        dc_->adwBackEnd1583[0] = std::max(dc_->adwBackEnd1583[0], width);
        dc_->adwBackEnd1583[1] = std::max(dc_->adwBackEnd1583[1], height);
    }

    DeviceContext* dc_;
    DDIPage& page_;
    PUBLICPAGEDATA& pd_;
    VPCapabilities& caps_;
    DDIJobData& job_;
    bool mono_ = false;
    bool colourNeeded_ = true;
    // Neither monochrome nor in need of colour by scan and layout; not updated when the model
    // forces colour.
    bool nothing_ = false;
    WORD variant_ = 10;
    PlaneRes blackRes_;
    PlaneRes colourRes_;
    DWORD bandTarget_ = 50;
};

} // namespace

int32_t DDIPage::SetupBand(DeviceContext* dc)
{
    // PageSetup dereferences the capabilities and the job data in its constructor, so they have to
    // be checked before it is built.
    if (dc == nullptr || dc->pCapabilities == nullptr || JobDataOf(dc) == nullptr)
        return kDDIFault;
    return PageSetup(dc, *this).Run();
}
