/*
 * Sends one image through the driver's engine as a one-page spool job. PrintImage finds the
 * printer and hands its name to a PageJob, whose Run opens the device context and spool document,
 * prints the bands, then commits or drops the job. Open has to come first: it fills the device
 * context, page data and spool state that the size calculations and the printing read. A negative
 * status stops the remaining printing steps and decides whether a job file is left.
 */
#include "tools/qxprint/job/page_printer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "common/c32/csperprinter.h"
#include "inc/cpp_bitmap.h"
#include "inc/device_context.h"
#include "inc/page_data.h"
#include "inc/spool_job_state.h"
#include "inc/virtual_printer.h"
#include "inc/vp_registry.h"
#include "platform/spool/spool_admin.h"
#include "platform/spool/winspool.h"
#include "platform/win/last_error.h"
#include "tools/qxprint/job/job_record.h"

namespace qx::print {
namespace {

// Counted in colour rows; the black band covers the same strip of paper with this many rows times
// the resolution factor.
constexpr WORD kBandRows = 64;
constexpr int32_t kJobCancelledStatus = -6;

// The job record as the spooler prepares it when the host creates its device context, with
// the host's choices: normal quality, default tone and neutral colour adjustments, on plain
// paper without page flag 0x08, which asks the halftoning for a tint.
struct JobRecord {
    std::array<BYTE, kJobRecordSize> bytes{};
    DCJOBFIELDS fields{};

    bool Prepare(const std::u16string& printerName)
    {
        const auto prepared = PrepareJobRecord(printerName, [](PRIVDEVMODE& record) {
            record.pdmMediaType = 0x0400;
            record.pdmTargetPaper = 1;
        });
        if (!prepared)
            return false;
        // Kept as raw bytes because Open passes the engine pointers at byte offsets into the
        // record.
        std::memcpy(bytes.data(), &*prepared, bytes.size());
        const DEVMODEW& job = prepared->dm;
        fields = DCJOBFIELDS{static_cast<WORD>(job.dmCollate), static_cast<WORD>(job.dmColor),
                             static_cast<WORD>(job.dmPaperSize), static_cast<WORD>(job.dmOrientation),
                             static_cast<WORD>(job.dmDefaultSource), prepared->pdmDuplex,
                             static_cast<WORD>(job.dmCopies)};
        return true;
    }
};

// How many plane rows one raster row takes in a format: 2 for 16 and 32, 3 for 128, and 1 for
// anything else.
size_t BitsPerDot(WORD format)
{
    return format == 16 || format == 32 ? 2 : format == 128 ? 3 : 1;
}

// Scales the image to fit the printable area (nearest pixel, so black stays black) and
// fills the colour band rows [top, top + rows) at the colour resolution.
struct Placement {
    const RgbImage& image;
    uint32_t width;  // printed width in colour pixels
    uint32_t height; // printed height in colour rows

    void Fill(BITMAP_OBJ& band, uint32_t top) const
    {
        const BITMAP_DESC& desc = *band.pDesc;
        // Clearing first leaves white whatever the image does not reach. With a height of 100, the
        // band at top 64 gets image rows 0 to 35, and rows 36 to 63 stay 0xFF.
        band.Fill(0xFF);
        // Each printed column's source pixel, found once a band.
        const uint32_t columns = std::min<uint32_t>(width, desc.bmWidth);
        std::vector<size_t> sourceColumns(columns);
        size_t* sourceColumn = sourceColumns.data();
        // Rounds down to a source pixel, then to its byte offset at three bytes a pixel: for a
        // 300-pixel image printed 600 wide, x = 5 takes pixel 2, at byte 6. The 64-bit product
        // cannot overflow.
        for (uint32_t x = 0; x < columns; ++x)
            sourceColumn[x] = size_t{static_cast<uint32_t>(uint64_t{x} * image.width / width)} * 3;
        for (WORD r = 0; r < desc.bmHeight && top + r < height; ++r) {
            // GetRow is given a plane number, not a row, so the row has to be selected before the
            // three plane pointers are taken.
            band.SelectRow(r);
            const uint32_t sy = static_cast<uint32_t>(uint64_t{top + r} * image.height / height);
            // The row's source pixels and its three planes, found once a row (a plain array: the
            // sanitizers' build keeps a std::array's index a call).
            const uint8_t* source = image.Pixel(0, sy);
            BYTE* const planes[3] = {band.GetRow(0), band.GetRow(1), band.GetRow(2)};
            for (uint32_t x = 0; x < columns; ++x) {
                const uint8_t* pixel = source + sourceColumn[x];
                for (size_t c = 0; c < 3; ++c)
                    planes[c][x] = pixel[c];
            }
        }
    }
};

// Good for one Run: Open puts the context and handles in members that only the destructor
// releases.
class PageJob {
public:
    explicit PageJob(std::u16string printer) : name_(std::move(printer)) {}
    // Also cleans up after an Open that stopped halfway, so the context and the printer handle are
    // each tested first. The bands go before the context they were created on, and the printer
    // handle goes after the context, which points to the spool state holding it.
    ~PageJob()
    {
        colour_.Free();
        black_.Free();
        if (dcMade_)
            DCDestroy(&dc_, 1);
        if (state_.hPrinter != nullptr)
            ClosePrinter(state_.hPrinter);
    }
    // The device context holds the addresses of this object's spool state and bands, so a copy
    // would point into the original and release the same handles twice.
    PageJob(const PageJob&) = delete;
    PageJob& operator=(const PageJob&) = delete;

    PrintResult Run(const RgbImage& image, const BandHook& afterBand)
    {
        PrintResult result;
        result.status = Open();
        if (result.status < 0)
            return result;
        // Needs the print mode that Open put in the page data; it is filled in even when the
        // printing then fails.
        result.planeRowBytes = PlaneRowBytes();
        result.status = PrintPage(image, afterBand, result);
        if (!CommitOrDrop(result))
            return result;
        if (const auto path = qx::spool::JobFilePath(dc_.dwJobId))
            result.jobFile = *path;
        return result;
    }

private:
    // A printed page, or a cancelled one whose stream ends in the printer's reset, is handed
    // to the spooler; any other failure drops the spool job so nothing is left that looks
    // printed. False when no job file results.
    bool CommitOrDrop(PrintResult& result)
    {
        // A status of -6 is not enough by itself: the cancel word must also be set, or the job is
        // dropped like other failures.
        const bool cancelled = result.status == kJobCancelledStatus && JvxCheckCancel(&dc_, 0, nullptr) != 0;
        if (result.status < 0 && !cancelled) {
            AbortPrinter(state_.hPrinter);
            return false;
        }
        if (!EndDocPrinter(state_.hPrinter)) {
            // Read at once, before another call can replace the error.
            result.spoolerError = GetLastError();
            // A cancelled job keeps its -6 here; only a page that had printed changes to
            // kJobNotCommitted.
            if (result.status >= 0)
                result.status = kJobNotCommitted;
            return false;
        }
        return true;
    }

    // Each step returns at its first failure and leaves the cleanup to the destructor. The spool
    // document is started last, so a failure before it leaves no job to abort.
    int32_t Open()
    {
        PerPrinterErr error = PerPrinterOK;
        perPrinter_ = std::make_unique<CSPerPrinter>(error, nullptr, name_.c_str());
        if (error != PerPrinterOK || !job_.Prepare(name_))
            return -4;
        int32_t status = DCCreate(kDCCreateNew, kDCFinishReturn, &dc_, perPrinter_.get(), job_.bytes.data() + 239,
                                  &job_.fields, job_.bytes.data() + 224);
        if (status < 0)
            return status;
        // Set as soon as the context exists, so that the failures below still destroy it.
        dcMade_ = true;
        if ((status = InitPageData(&dc_, job_.bytes.data() + 224, &job_.fields, &page_)) < 0)
            return status;
        if ((status = DCGetVP(&dc_)) < 0)
            return status;
        if (!OpenPrinterW(name_.data(), &state_.hPrinter, nullptr))
            return -4;
        // Writable arrays, because the document info takes non-const strings. The null between
        // them names no output, which leaves the place of the job to the spooler.
        WCHAR document[] = u"qxprint";
        WCHAR type[] = u"RAW";
        DOC_INFO_1W info{document, nullptr, type};
        dc_.dwJobId = StartDocPrinterW(state_.hPrinter, 1, reinterpret_cast<LPBYTE>(&info));
        if (dc_.dwJobId == 0)
            return -4;
        state_.dwJobNumber = dc_.dwJobId;
        dc_.pSpoolJobState = &state_;
        dc_.dwSpoolerByName = 1;
        return 0;
    }

    // One entry per plane row, in plane order. With black at 600 and colour at 300 dots per inch
    // and a width of 2400, a one-bit black plane gives two rows of 2400 * 600 / 300 / 8 = 600
    // bytes, and a colour plane of format 16 at 300 gives two rows of 300.
    std::vector<size_t> PlaneRowBytes() const
    {
        const PrintMode& mode = page_.printMode;
        std::vector<size_t> bytes;
        const WORD colourRes = mode.wColourXRes != 0 ? mode.wColourXRes : mode.wBlackXRes;
        const size_t factor = std::max<size_t>(1, mode.wBlackYRes / std::max<WORD>(1, mode.wColourYRes));
        for (WORD p = 0; p < mode.wPlaneCount && p < kPrintModePlaneCount; ++p) {
            const PRINTMODEPLANE& plane = mode.planes[p];
            // Only plane 0 of a mode with several planes repeats by the vertical factor; a lone
            // plane counts its rows once.
            const size_t rows = BitsPerDot(plane.wFormat) * (plane.dwPlane == 0 && mode.wPlaneCount > 1 ? factor : 1);
            const size_t width = size_t{ColourWidth()} * plane.wXResolution / colourRes / 8;
            bytes.insert(bytes.end(), rows, width);
        }
        return bytes;
    }

    WORD ColourRes() const { return page_.printMode.wColourXRes; }
    WORD BlackRes() const { return page_.printMode.wBlackXRes; }

    // The printable width of the sheet at the colour resolution, whole bytes.
    WORD ColourWidth() const
    {
        const PAPERFORMAT& sheet = page_.pfSheetDevice;
        // Margins wider than the sheet give zero here rather than wrapping round to a huge
        // unsigned width.
        const uint64_t printable = sheet.dwWidth - std::min<uint64_t>(sheet.dwWidth, sheet.wMinLeftMargin + sheet.wMinRightMargin);
        const uint64_t width = printable * ColourRes() / std::max<WORD>(1, page_.xDeviceRes);
        // The cap is itself a multiple of 8, so masking keeps both limits: 2403 becomes 2400,
        // which is 300 whole bytes at one bit a pixel.
        return static_cast<WORD>(std::min<uint64_t>(width, 0x7FF8) & ~uint64_t{7});
    }

    WORD ColourHeight() const
    {
        const PAPERFORMAT& sheet = page_.pfSheetDevice;
        const uint64_t printable = sheet.dwHeight - std::min<uint64_t>(sheet.dwHeight, sheet.wMinTopMargin + sheet.wMinBottomMargin);
        // The cap keeps band positions within a SHORT: at a factor of 2, the black position stays
        // at or below 16383 * 2 = 32766.
        return static_cast<WORD>(std::min<uint64_t>(printable * ColourRes() / std::max<WORD>(1, page_.yDeviceRes), 0x3FFF));
    }

    int32_t PrintPage(const RgbImage& image, const BandHook& afterBand, PrintResult& result)
    {
        VirtualPrinter* vp = dc_.pVirtualPrinter;
        // Black rows and columns per colour pixel, at least 1: 600 over 300 gives 2, so the black
        // band has 128 rows to the colour band's 64.
        const WORD factor = static_cast<WORD>(std::max(1, BlackRes() / std::max<WORD>(1, ColourRes())));
        int32_t status = 0;
        colour_.Create(&dc_, ColourWidth(), kBandRows, 3, 8, 0, &status, 0xFF, 1);
        if (status >= 0)
            black_.Create(&dc_, static_cast<WORD>(ColourWidth() * factor), static_cast<WORD>(kBandRows * factor), 1, 1,
                          0, &status, 0xFF, 1);
        if (status < 0)
            return status;
        DWORD token = 0;
        if ((status = vp->StartJob(&dc_, &token)) < 0)
            return status;
        status = PrintBands(image, factor, afterBand, result);
        if (status < 0) {
            // The abort's own result is ignored, so the caller sees the status that stopped the
            // page. It runs before CommitOrDrop, which may still commit the stream of a cancelled
            // job.
            vp->AbortJob(&dc_, 1, 1);
            return status;
        }
        // Takes back the token that StartJob gave out.
        return vp->EndJob(&dc_, token);
    }

    // A failed or cancelled band leaves the page unfinished: the caller aborts the job.
    int32_t PrintBands(const RgbImage& image, WORD factor, const BandHook& afterBand, PrintResult& result)
    {
        VirtualPrinter* vp = dc_.pVirtualPrinter;
        dc_.pColourBand = &colour_;
        dc_.pBlackBand = &black_;
        const WORD colourRes = ColourRes();
        const WORD blackRes = BlackRes();
        // Fits by width first, then by height if that is too tall. In an area of 2400 by 3150, a
        // 1000 by 2000 image would need 4800 rows, so it gets 3150 rows and 1575 columns. The
        // image width must not be zero, as it divides here.
        const uint64_t scaledHeight = uint64_t{ColourWidth()} * image.height / image.width;
        const uint32_t height = static_cast<uint32_t>(std::min<uint64_t>(scaledHeight, ColourHeight()));
        const uint32_t width = height == scaledHeight ? ColourWidth()
                                                      : static_cast<uint32_t>(uint64_t{height} * image.width / image.height);
        // A very flat image can scale to zero rows; one row keeps the band loop running at least
        // once.
        const Placement placement{image, width, std::max<uint32_t>(height, 1)};
        result.placedWidth = placement.width;
        result.placedHeight = placement.height;
        int32_t status = vp->StartPage(&dc_, &page_, blackRes, blackRes, blackRes);
        if (status >= 0)
            status = vp->TopOfPage(&dc_, &page_);
        if (status >= 0)
            status = vp->SetGraphicsMode(&dc_, &page_, &colour_, colourRes, colourRes, &black_, blackRes, blackRes);
        for (uint32_t top = 0, band = 0; status >= 0 && top < placement.height; top += kBandRows, ++band) {
            placement.Fill(colour_, top);
            // The image travels in the colour band alone, so the black band goes in cleared each
            // time.
            black_.Fill(0xFF);
            SHORT next = 0;
            SHORT next2 = 0;
            // Both positions name the same place on the page: colour row 64 is black row 128 at a
            // factor of 2.
            status = vp->ReceiveBitmaps(&dc_, &page_, 0, static_cast<SHORT>(top), &colour_, colourRes, colourRes,
                                        nullptr, 0, static_cast<SHORT>(top * factor), &black_, blackRes, blackRes,
                                        &next, &next2);
            if (status >= 0 && afterBand)
                afterBand(static_cast<int>(band));
            // Polled after the hook, so a cancel made in the hook stops the job before the next
            // band, or before EndPage if this was the last.
            if (status >= 0)
                status = JvxCheckCancel(&dc_, 0, nullptr);
        }
        return status < 0 ? status : vp->EndPage(&dc_);
    }

    std::u16string name_;
    // The context is created with a raw pointer to this object; as a member it outlives the
    // destructor's body, where the context is destroyed.
    std::unique_ptr<CSPerPrinter> perPrinter_;
    JobRecord job_;
    DeviceContext dc_{};
    bool dcMade_ = false;
    PUBLICPAGEDATA page_{};
    SpoolJobState state_{};
    BITMAP_OBJ colour_;
    BITMAP_OBJ black_;
};

} // namespace

PrintResult PrintImage(const RgbImage& image, Model model, const BandHook& afterBand)
{
    const std::u16string printer = EnsurePrinter(model);
    if (printer.empty()) {
        PrintResult failed;
        // The same status Open gives when the printer cannot be opened.
        failed.status = -4;
        return failed;
    }
    PageJob job(printer);
    return job.Run(image, afterBand);
}

} // namespace qx::print
