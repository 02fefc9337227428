// Playing a recorded page band by band: each plane's list rendered into its band bitmap, the
// bands handed to the virtual printer, and recorded band data freed below the row the printer
// part has released.
#include <algorithm>
#include <cstring>

#include "ddi/band_bitmap.h"
#include "ddi/ddi_handlers.h"
#include "ddi/ddi_job.h"
#include "ddi/ddi_page.h"
#include "ddi/page_backend.h"
#include "ddi/preview/preview_image.h"
#include "ddi/render_link.h"
#include "inc/temp_file.h"
#include "inc/virtual_printer.h"

namespace {

// The printer's own cancel status; Run turns it into kDDICancelled for the caller.
constexpr int32_t kPrinterCancelled = -1400;
constexpr DWORD kBlankBandScaling = 0x40000;
// Byte offsets into PrintMode, read through PrintModeField: the selector as a BYTE, the two
// factors as WORDs.
constexpr size_t kBlankFactorSelectorAt = 42;
constexpr size_t kFirstBlankFactorAt = 50;
constexpr size_t kSecondBlankFactorAt = 60;

// Copies the bytes out, so the offset need not be aligned for T. The caller must keep offset plus
// the size of T within PrintMode.
template <class T>
T PrintModeField(const PrintMode& mode, size_t offset)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(&mode) + offset, sizeof value);
    return value;
}

struct Resolution {
    WORD x = 0;
    WORD y = 0;
};

// One plane during playback.
struct PlaneRun {
    RenderPlane* plane = nullptr;
    BITMAP_OBJ* bitmap = nullptr;
    Resolution res;
    // Whether the band has something to show; a plane outside the preview clip also counts as
    // inked.
    bool inked = false;
    SHORT y = 0;
    // The band's first row on the plane, its rows, and whether it meets the plane's clip.
    int top = 0;
    WORD h = 0;
    bool inRange = true;
    const KVRECT* clip = nullptr;

    // A default run has no plane and no bitmap, so this has to hold before Rows() is called.
    bool Present() const { return plane != nullptr && plane->Present(); }
    // Follows bmHeight, which SetLastRows shortens while the last band is being sent.
    WORD Rows() const { return bitmap->pDesc->bmHeight; }
};

// Bands are numbered 1 to n, and a reverse walk plays them from n down to 1. R starts at 1 so that
// BandFromRow can divide by it even when no plane is present.
struct BandWalk {
    int n = 0;
    bool reverse = false;
    int R = 1; // rows of the driving band bitmap
    int L = 1; // last band rows of the driving plane
};

// In reverse, band n lies at the top with its own height and the others follow below. With 3 bands
// of 100 rows and a last one of 40, the tops of bands 1, 2, 3 are 0, 100, 200 forward and 140, 40,
// 0 in reverse.
int BandTop(const BandWalk& walk, const PAGESTUFFtag& page, int b)
{
    if (!walk.reverse)
        return (b - 1) * page.wBandHeight;
    return b < walk.n ? (walk.n - b - 1) * page.wBandHeight + page.wLastBandHeight : 0;
}

// The band's rows into the plane's bitmap; a negative result stops the playback.
int32_t RenderBand(DeviceContext* dc, PlaneRun& run, const BandWalk& walk, int b)
{
    const PAGESTUFFtag& page = run.plane->page;
    const int top = BandTop(walk, page, b);
    const WORD h = b == walk.n ? page.wLastBandHeight : page.wBandHeight;
    run.top = top;
    run.h = h;
    // y includes the page origin for the printer, while top stays relative to the plane for the
    // clip test.
    run.y = static_cast<SHORT>(page.yOrg + top);
    run.inRange = run.clip == nullptr || (run.clip->top < top + h && run.clip->bottom >= top);
    if (!run.inRange) {
        // Skips the rendering, and marking the plane as inked keeps SendPreviewBand from taking
        // the band as blank. The bitmap still holds an older band, but PreviewRect gives an empty
        // rectangle for it.
        run.inked = true;
        return 0;
    }
    // Clears the previous band; a plane without a list is sent with just this fill and counts as
    // not inked.
    run.bitmap->Fill(0xFF);
    // A plane whose recording the page's second set-up moved to the black plane plays blank.
    if (run.plane->list == nullptr)
        return 0;
    const int32_t result = ddi::CurrentRenderLink().RLRenderRPL(run.plane->List(), static_cast<WORD>(b),
                                                                run.bitmap->pDesc, 0, static_cast<WORD>(h - 1));
    if (result < 0) {
        // A negative error already noted in the context takes precedence over the renderer's
        // result.
        const int32_t status = dc->lLastError < 0 ? dc->lLastError : result;
        ddi::LogStatus(status, u"ddipage", __LINE__);
        return status;
    }
    // A result of 1 means a blank band; other results that are not negative count as ink.
    run.inked = result != 1;
    if (walk.reverse)
        ddi::Rotate180(*run.bitmap, h);
    return 0;
}

// The bands a preview clip covers on one plane.
int ClippedBandCount(const BandWalk& walk, const PAGESTUFFtag& page, const KVRECT& clip)
{
    const int height = page.wBandHeight != 0 ? page.wBandHeight : 1;
    const int lastHeight = page.wLastBandHeight;
    // Both edge bands count: with a height of 100, a clip from 150 to 250 touches bands at indexes
    // 1 and 2, so 2 bands.
    if (!walk.reverse)
        return clip.bottom / height - clip.top / height + 1;
    const int first = clip.top > lastHeight ? (clip.top - lastHeight) / height : 0;
    const int last = clip.bottom > lastHeight ? (clip.bottom - lastHeight) / height + 1 : 0;
    return last - first + 1;
}

// The rows and columns of a plane's band bitmap that belong to the preview picture.
KVRECT PreviewRect(const PlaneRun& run)
{
    const auto rows = static_cast<SHORT>(run.bitmap->pDesc->bmHeight);
    if (!run.inRange)
        return {0, 0, 0, 0};
    if (run.clip == nullptr)
        return {0, 0, static_cast<SHORT>(run.bitmap->pDesc->bmWidth), rows};
    const KVRECT& clip = *run.clip;
    const bool startsInside = clip.top >= run.top && clip.top < run.top + run.h;
    const bool endsInside = clip.bottom >= run.top && clip.bottom < run.top + run.h;
    // Clip rows become rows of the band. For a clip from 150 to 250 and bands of 100, the band at
    // 100 gives rows 50 to 100 and the band at 200 gives 0 to 50.
    return {clip.left, static_cast<SHORT>(startsInside ? clip.top - run.top : 0), clip.right,
            static_cast<SHORT>(endsInside ? clip.bottom - run.top : rows)};
}

// Converts the band's rows from the plane's vertical resolution to 2400: 100 rows at 600 give 400.
// With kBlankBandScaling the result is scaled again, so a factor of 300 makes it 300 * 400 / 600 =
// 200. A resolution of 0 is taken as 1.
LONG BlankLength(const PUBLICPAGEDATA& pd, const PlaneRun& sizing, bool colourPresent)
{
    LONG length = sizing.Rows() * 2400 / (sizing.res.y != 0 ? sizing.res.y : 1);
    if ((pd.printMode.dwFlags & kBlankBandScaling) != 0) {
        const bool second = colourPresent && PrintModeField<BYTE>(pd.printMode, kBlankFactorSelectorAt) > 1;
        const WORD factor = PrintModeField<WORD>(pd.printMode, second ? kSecondBlankFactorAt : kFirstBlankFactorAt);
        length = factor * length / (sizing.res.y != 0 ? sizing.res.y : 1);
    }
    return length;
}

// SendBand sends these bands as bitmaps even when blank. A reverse walk counts two, since its
// first one, band n, has its own height.
bool FirstPlayed(const BandWalk& walk, int b)
{
    return walk.reverse ? (b == walk.n || b == walk.n - 1) : b == 1;
}

// Next band and keep band from the two rows the printer part returned.
int BandFromRow(const BandWalk& walk, int row)
{
    if (!walk.reverse) {
        // With 3 bands of 100 rows and a last one of 40, row 230 is still in band 3, while row 240
        // is past its end and gives 4, which Run takes as the end of the page.
        int band = row / walk.R + 1;
        if (band == walk.n && row % walk.R >= walk.L)
            ++band;
        return band;
    }
    // The last band covers the first L rows. With L 40 and 3 bands of 100, row 40 gives band 2,
    // row 140 band 1 and row 240 gives 0, the end of the page.
    return row >= walk.L ? walk.n - 1 - (row - walk.L) / walk.R : walk.n;
}

} // namespace

int32_t DDIPage::OpenEngines(DeviceContext* dc)
{
    ddi::RenderLink& link = ddi::CurrentRenderLink();
    const PUBLICPAGEDATA& pd = *dc->pPageData;
    for (RenderPlane* plane : {&black, &colour}) {
        if (!plane->Present() || plane->list == nullptr)
            continue;
        // The palette goes along with the colour plane alone, and not when the bands come from the
        // print mode.
        const void* palette = plane == &colour && (dc->dwPageScanMode & kScanBandsFromPrintMode) == 0 ? pd.palette : nullptr;
        link.REOpenPage(plane->List(), DDIRendererId(plane->format), palette, dc, &plane->page,
                        static_cast<BYTE>(pd.wPaletteCount));
    }
    return 0;
}

void DDIPage::CloseEngines()
{
    // The same test as in OpenEngines, so a plane that was skipped there is not closed here.
    for (RenderPlane* plane : {&black, &colour})
        if (plane->Present() && plane->list != nullptr)
            ddi::CurrentRenderLink().REClosePage(plane->List());
}

// Creates a bitmap just where the context has none, so one kept from an earlier page is used
// again. On failure the slot stays null and the new object is freed; on success the context takes
// ownership.
int32_t DDIPage::PrepareBandBitmaps(DeviceContext* dc)
{
    const bool rotated = Rotated();
    for (auto [plane, slot] : {std::pair{&black, &dc->pBlackBand}, std::pair{&colour, &dc->pColourBand}}) {
        if (!plane->Present() || *slot != nullptr)
            continue;
        const WORD width = rotated ? plane->page.wRows : static_cast<WORD>(plane->page.sWidth);
        auto bitmap = std::make_unique<BITMAP_OBJ>();
        int32_t status = 0;
        bitmap->Create(dc, width, plane->page.wBandHeight, static_cast<BYTE>(plane->planes), plane->bitsPerPixel, 0,
                       &status, 0xFF, 1);
        if (status < 0)
            return status;
        *slot = bitmap.release();
    }
    return 0;
}

// The file stays while the page has an unspool file or the context is in a spool mode. It is
// closed before it is deleted, and the cleared pointer makes a second call harmless.
void DDIPage::FreeSwapFile(DeviceContext* dc)
{
    if (dc->pSwapFile == nullptr || unspoolFile != nullptr || dc->dwSpoolMode != 0)
        return;
    dc->pSwapFile->CloseTheFile();
    dc->pSwapFile->DeleteTheFile();
    delete dc->pSwapFile;
    dc->pSwapFile = nullptr;
}

namespace {

// Plays one page: Prepare picks the driving plane and the direction, then Run renders, sends and
// frees band after band. A set preview takes the bands instead of the printer, whose pointer may
// then be null.
struct Playback {
    DeviceContext* dc;
    DDIPage& page;
    PlaneRun black;
    PlaneRun colour;
    BandWalk walk;
    // 1 frees the recorded bands as the playback moves on; other values keep them.
    LONG freeAfter;
    qx::preview::PreviewImage* preview = nullptr;

    VirtualPrinter& Printer() const { return *dc->pVirtualPrinter; }

    int32_t Prepare()
    {
        PUBLICPAGEDATA& pd = *dc->pPageData;
        // The plane with the lower vertical resolution drives, black on a tie. Its band rows are
        // the unit in which BandFromRow reads the rows returned.
        const PlaneRun& driving = black.Present() && (!colour.Present() || black.res.y <= colour.res.y) ? black : colour;
        walk.n = page.bandCount;
        walk.reverse = pd.wOrientation == 2 && page.TurnedFormat().sLandscapeRotation == 270;
        if (driving.Present()) {
            walk.R = driving.Rows() != 0 ? driving.Rows() : 1;
            walk.L = driving.plane->page.wLastBandHeight;
        }
        if (preview != nullptr) {
            CreatePreview();
            return 0;
        }
        int32_t status = Printer().StartPage(dc, &pd, driving.res.y, pd.xGdiRes, pd.yGdiRes);
        if (status >= 0)
            status = Printer().TopOfPage(dc, &pd);
        if (status >= 0)
            status = Printer().SetGraphicsMode(dc, &pd, colour.bitmap, colour.res.x, colour.res.y, black.bitmap,
                                               black.res.x, black.res.y);
        return status;
    }

    // The picture takes each plane's whole band bitmaps, or the part its clip covers.
    void CreatePreview()
    {
        int bands = walk.n;
        qx::preview::PlaneSource sources[2];
        PlaneRun* runs[2] = {&colour, &black};
        for (int p = 0; p < 2; ++p) {
            const PlaneRun& run = *runs[p];
            if (!run.Present())
                continue;
            const PAGESTUFFtag& page = run.plane->page;
            // The last band has its own height: 3 bands of 100 with a last one of 40 make 240
            // rows, not 300.
            const int rows = (walk.n - 1) * page.wBandHeight + page.wLastBandHeight;
            sources[p] = {true, static_cast<WORD>(run.bitmap->pDesc->bmBitsPixel * run.bitmap->pDesc->bmPlanes),
                          static_cast<WORD>(run.bitmap->pDesc->bmWidth), static_cast<WORD>(rows)};
            if (run.clip != nullptr) {
                sources[p].width = static_cast<WORD>(run.clip->right - run.clip->left);
                sources[p].height = static_cast<WORD>(run.clip->bottom - run.clip->top);
                bands = ClippedBandCount(walk, page, *run.clip);
            }
        }
        preview->Create(static_cast<WORD>(std::max(bands, 0)), sources[0], sources[1]);
    }

    int32_t SendPreviewBand(SHORT& freeRow, SHORT& nextRow)
    {
        const PlaneRun& sizing = colour.Present() ? colour : black;
        // The picture takes a whole band at once, so both rows point just past it.
        freeRow = nextRow = static_cast<SHORT>(sizing.y + sizing.Rows());
        if (!(colour.Present() && colour.inRange) && !(black.Present() && black.inRange))
            return 0;
        KVRECT rects[2];
        PlaneRun* runs[2] = {&colour, &black};
        for (int p = 0; p < 2; ++p)
            if (runs[p]->Present())
                rects[p] = PreviewRect(*runs[p]);
        const KVRECT* colourRect = colour.Present() ? &rects[0] : nullptr;
        const KVRECT* blackRect = black.Present() ? &rects[1] : nullptr;
        if (!black.inked && !colour.inked)
            preview->AddBlankBand(colourRect, blackRect);
        else
            preview->AddBand(colour.bitmap, colourRect, black.bitmap, blackRect);
        return preview->StopRequested() ? kDDICancelled : 0;
    }

    // Shortens the bitmaps for sending the last band. Run restores the full height before it looks
    // at the status, so an early return does not leave a shared bitmap short.
    void SetLastRows(bool last)
    {
        for (PlaneRun* run : {&black, &colour})
            if (run->Present())
                run->bitmap->pDesc->bmHeight = last ? run->plane->page.wLastBandHeight : run->plane->page.wBandHeight;
    }

    int32_t SendBand(int b, SHORT& freeRow, SHORT& nextRow)
    {
        PUBLICPAGEDATA& pd = *dc->pPageData;
        // PlayBand clears inked for an absent plane too, so such a plane cannot make a band look
        // inked.
        const bool blank = !black.inked && !colour.inked;
        if (blank && !FirstPlayed(walk, b)) {
            const PlaneRun& sizing = colour.Present() ? colour : black;
            freeRow = nextRow = static_cast<SHORT>(sizing.y + sizing.Rows());
            // A blank band is passed on as a length instead of bitmaps.
            return Printer().ReceiveBlankBand(dc, BlankLength(pd, sizing, colour.Present()));
        }
        const SHORT colourX = colour.Present() ? colour.plane->page.xOrg : 0;
        const SHORT blackX = black.Present() ? black.plane->page.xOrg : 0;
        return Printer().ReceiveBitmaps(dc, &pd, colourX, colour.y, colour.bitmap, colour.res.x, colour.res.y, nullptr,
                                        blackX, black.y, black.bitmap, black.res.x, black.res.y, &freeRow, &nextRow);
    }

    // Frees from `from` up to but not including `to`, in playing direction: 1 to 3 frees bands 1
    // and 2, and in reverse 3 to 1 frees 3 and 2.
    void FreeBands(int from, int to)
    {
        for (int k = from; walk.reverse ? k > to : k < to; walk.reverse ? --k : ++k)
            for (PlaneRun* run : {&black, &colour})
                if (run->Present() && run->plane->list != nullptr)
                    ddi::CurrentRenderLink().RLFreeRPL(run->plane->List(), static_cast<WORD>(k));
    }

    int32_t PlayBand(int b)
    {
        for (PlaneRun* run : {&black, &colour}) {
            run->inked = false;
            if (run->Present()) {
                if (const int32_t status = RenderBand(dc, *run, walk, b); status < 0)
                    return status;
                // A preview looks for a cancel after each plane, in addition to the check Run
                // makes after each band.
                if (preview != nullptr)
                    if (const int32_t status = ddi::DDICheckCancel(dc); status < 0)
                        return status;
            }
        }
        return 0;
    }

    int32_t Run()
    {
        int32_t status = Prepare();
        if (status < 0 || (!black.Present() && !colour.Present()))
            return status;
        int b = walk.reverse ? walk.n : 1;
        int keepBefore = b;
        for (;;) {
            if ((status = PlayBand(b)) < 0)
                return status;
            SetLastRows(b == walk.n);
            SHORT freeRow = 0;
            SHORT nextRow = 0;
            status = preview != nullptr ? SendPreviewBand(freeRow, nextRow) : SendBand(b, freeRow, nextRow);
            SetLastRows(false);
            if (status == kPrinterCancelled)
                status = kDDICancelled;
            if (status < 0 || (status = ddi::DDICheckCancel(dc)) < 0)
                return status;
            // The row to play next and the row below which data may go are separate, so freeing
            // follows freeRow and a band that may be played again keeps its data.
            const int next = BandFromRow(walk, nextRow);
            int keep = BandFromRow(walk, freeRow);
            const bool done = walk.reverse ? next <= 0 : next >= walk.n + 1;
            // A row that leads to no band of the page would play a band that does not exist.
            if (!done && (next < 1 || next > walk.n))
                return kDDIFault;
            // At the end all bands still held are released, whatever row the printer gave.
            if (done)
                keep = walk.reverse ? 0 : walk.n + 1;
            if (freeAfter == 1) {
                FreeBands(keepBefore, keep);
                keepBefore = keep;
            }
            if (done)
                return 0;
            b = next;
        }
    }
};

// An absent plane gives an empty run even if the context still holds a bitmap for it. On a rotated
// page the two resolutions change places.
PlaneRun RunOf(RenderPlane& plane, BITMAP_OBJ* bitmap, bool rotated, const KVRECT* clip = nullptr)
{
    PlaneRun run;
    if (!plane.Present())
        return run;
    run.plane = &plane;
    run.bitmap = bitmap;
    run.clip = clip;
    run.res = {static_cast<WORD>(plane.page.xRes), static_cast<WORD>(plane.page.yRes)};
    if (rotated)
        run.res = {run.res.y, run.res.x};
    return run;
}

} // namespace

int32_t DDIPage::RenderPage(DeviceContext* dc, LONG freeAfter, LONG, LONG, LONG)
{
    return Play(dc, freeAfter, {});
}

int32_t DDIPage::RenderPreview(DeviceContext* dc, qx::preview::PreviewImage* image, const KVRECT* colourClip,
                               const KVRECT* blackClip)
{
    // Frees the recorded bands while playing, so the preview uses up the recording.
    return Play(dc, 1, {image, colourClip, blackClip});
}

int32_t DDIPage::Play(DeviceContext* dc, LONG freeAfter, const PreviewTarget& target)
{
    // The job and the context point at this page before the file is read or an engine opened, and
    // these pointers are not reset on return.
    if (DDIJobData* job = JobDataOf(dc))
        job->currentPage = this;
    dc->pCurrentPage = this;
    dc->pPageData = &pageData;
    const bool playback = PageBackEndOf(pageData).playback != 0;
    int32_t status = 0;
    // A page with an unspool file is read back from it instead of having its engines opened here.
    if (unspoolFile != nullptr && playback)
        status = UnspoolPage(unspoolFile, dc, unspoolStart, unspoolLength);
    else if (playback)
        status = OpenEngines(dc);
    if (status >= 0)
        status = PrepareBandBitmaps(dc);
    // A preview needs no printer; without either there is nowhere to send the bands.
    if (status >= 0 && dc->pVirtualPrinter == nullptr && target.image == nullptr)
        status = kDDIFault;
    if (status >= 0) {
        const bool rotated = Rotated();
        Playback play{dc,
                      *this,
                      RunOf(black, dc->pBlackBand, rotated, target.blackClip),
                      RunOf(colour, dc->pColourBand, rotated, target.colourClip),
                      {},
                      freeAfter,
                      target.image};
        status = play.Run();
        // The picture is saved, or the page ended on the printer, after a full playback; a failure
        // or cancel skips both.
        if (status >= 0 && target.image != nullptr)
            target.image->Save();
        else if (status >= 0)
            status = dc->pVirtualPrinter->EndPage(dc);
    }
    // Runs after a failure as well, so engines and bitmaps are released on each path through here.
    if (freeAfter == 1) {
        CloseEngines();
        FreeBandBitmaps(dc);
        FreeSwapFile(dc);
    }
    // Cleared on failure too: another Play neither unspools nor opens the engines until the flag
    // is set again.
    ddi::SetPlayback(pageData, 0);
    return status;
}
