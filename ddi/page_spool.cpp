// A page in the front-end spool file: its page word, the render records the render buffer
// writes, and its fields after them; read back at replay.
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "ddi/ddi_job.h"
#include "ddi/ddi_page.h"
#include "ddi/page_backend.h"
#include "ddi/render_link.h"
#include "ddi/spool_bytes.h"
#include "inc/page_scan.h"
#include "inc/spool_file.h"
#include "inc/temp_file.h"

namespace {

// Bytes of a page's fields after its records, before its page-scan information.
constexpr DWORD kPageFieldsSize = 1564;
// The largest count a WORD can hold, so one buffer takes the page fields and a trailer of any
// wTrailerSize.
constexpr DWORD kReadBufferSize = 65535;

// Writes a plane in the order GetPlane reads it, with the black format as a single byte. A change
// here must be made there too, and alters the byte count kPageFieldsSize stands for.
void PutPlane(ddi::ByteWriter& out, const RenderPlane& plane, bool colour)
{
    out.Put(plane.bitsPerPixel).Put(plane.planes).Put(plane.kind);
    if (colour)
        out.Put(plane.format);
    else
        out.Put(static_cast<BYTE>(plane.format));
    out.Put(plane.page);
}

// Accepts the kinds the page set-up assigns: 1 to 3 for colour, and 0, 2, 8 or 10 for black.
bool ValidKind(WORD kind, bool colour)
{
    if (kind == kPlaneAbsent)
        return true;
    return colour ? kind >= 1 && kind <= 3 : kind == 0 || kind == 2 || kind == 8 || kind == 10;
}

bool ValidFormat(int32_t format, bool colour)
{
    if (colour)
        return format == 4 || format == 10 || format == 15 || format == kExternalRenderer;
    return format == 0 || format == 1 || format == 10;
}

// The rules the render buffer holds a page description to.
bool ValidDescription(const PAGESTUFFtag& page)
{
    // A rotated page is banded along its width. For 46 bands of 72 with a last of 60 the rows must
    // be exactly 45 * 72 + 60 = 3300.
    const DWORD rows = page.bRotated != 0 ? static_cast<WORD>(page.sWidth) : page.wRows;
    return page.wBands != 0 && page.wBandHeight != 0 && page.wLastBandHeight != 0 && rows <= 0x7FFF &&
           rows >= page.wBands && rows >= page.wBandHeight && rows >= page.wLastBandHeight &&
           rows == page.wLastBandHeight + DWORD{page.wBandHeight} * (page.wBands - 1u);
}

// Reads one plane and refuses values that the set-up would not produce, before they reach the
// render link.
bool GetPlane(ddi::ByteReader& in, RenderPlane& plane, bool colour)
{
    bool read = in.Get(plane.bitsPerPixel) && in.Get(plane.planes) && in.Get(plane.kind);
    if (colour) {
        read = read && in.Get(plane.format);
    } else {
        BYTE format = 0;
        read = read && in.Get(format);
        plane.format = format;
    }
    // The description is read even for an absent plane, since PutPlane writes it regardless;
    // skipping it would leave the reader in the wrong place for the next field.
    read = read && in.Get(plane.page);
    if (!read || !ValidKind(plane.kind, colour))
        return false;
    // An absent plane has no meaningful shape, format or bands, so those checks are passed over.
    if (plane.kind == kPlaneAbsent)
        return true;
    const bool shape = (plane.bitsPerPixel == 1 || plane.bitsPerPixel == 8) && (plane.planes == 1 || plane.planes == 3);
    return shape && ValidFormat(plane.format, colour) && ValidDescription(plane.page);
}

} // namespace

int32_t DDIPage::StartSpoolPage(DeviceContext* dc)
{
    if (dc->pSpoolFile == nullptr)
        return 0;
    // Taken before the page word is written, so the range starts at that word, where UnspoolPage
    // looks for it.
    spoolStart = SFNextWritePosition(dc->pSpoolFile);
    if (SFStartPage(dc->pSpoolFile, sizeof pageNumber, &pageNumber) >= 0)
        spoolBytes += sizeof pageNumber;
    return 0;
}

// Closes the page's records and appends its fields, then its scan information, and notes the
// page's number, start and length in the job data.
int32_t DDIPage::SpoolPage(DeviceContext* dc)
{
    SpoolFile* file = dc->pSpoolFile;
    if (file == nullptr)
        return 0;
    DWORD start = 0;
    DWORD length = 0;
    // The length reported by the spool file replaces the running count, unless the call fails or
    // reports 0.
    if (SFEndPage(file, &start, &length) >= 0 && length != 0)
        spoolBytes = length;
    BYTE pageImage[kPageDataImageSize] = {};
    PDWriteImage(&pageData, pageImage, sizeof pageImage);
    ddi::ByteWriter fields;
    // UnspoolPage takes the fields back in exactly this order: counts, colour, black, page image,
    // then the two trailer positions. Together they must fill kPageFieldsSize.
    fields.Put(renderBuffersOpened).Put(bandCount);
    PutPlane(fields, colour, true);
    PutPlane(fields, black, false);
    fields.Put(std::span<const BYTE>(pageImage)).Put(black.page.dwTrailerPosition).Put(colour.page.dwTrailerPosition);
    SFWriteData(dc, file, static_cast<WORD>(fields.Bytes().size()), fields.Bytes().data(), nullptr);
    if (pageScan != nullptr) {
        DWORD written = 0;
        PSISpoolPSInfo(pageScan, dc, file, &written);
    }
    if (DDIJobData* job = JobDataOf(dc))
        job->spoolPages.push_back({pageNumber, spoolStart, spoolBytes});
    return 0;
}

int32_t DDIPage::SetSpoolRange(SpoolFile* file, DWORD start, DWORD length)
{
    // A start of 0 is refused along with a missing file or empty range, and the earlier range is
    // then kept.
    if (file == nullptr || start == 0 || length == 0) {
        ddi::LogStatus(kDDISpoolRange, u"ddipage", __LINE__);
        return kDDISpoolRange;
    }
    unspoolFile = file;
    unspoolStart = start;
    unspoolLength = length;
    return 0;
}

namespace {

// The spool file serves the page's render lists as their swap file.
void UseSpoolFileAsSwapFile(DeviceContext* dc, SpoolFile* file)
{
    CSFile* spool = SFGetCSFile(file);
    if (dc->pSwapFile != nullptr && spool != nullptr) {
        const LPWSTR swapName = dc->pSwapFile->GetFileName();
        const LPWSTR spoolName = spool->GetFileName();
        // Names are compared so that a swap file already on this spool file is kept from page to
        // page. The null tests come first because a string view cannot be built from null.
        if (swapName == nullptr || spoolName == nullptr || std::u16string_view(swapName) != spoolName) {
            delete dc->pSwapFile;
            dc->pSwapFile = nullptr;
        }
    }
    if (dc->pSwapFile == nullptr && spool != nullptr)
        dc->pSwapFile = new TempFile(*spool);
    if (dc->pSwapFile != nullptr) {
        // The swap size begins at the end of the spool file rather than at 0, as the file already
        // holds the spooled pages. A failed seek counts as 0.
        const LONG end = dc->pSwapFile->SetPointer(0, 2);
        dc->dwSwapSize = end > 0 ? static_cast<DWORD>(end) : 0;
    }
}

std::unique_ptr<BYTE[]> Block(int32_t size)
{
    return size > 0 ? std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[static_cast<size_t>(size)]()) : nullptr;
}

// A short read counts as a failure, just like an error.
bool ReadExactly(SpoolFile* file, int32_t position, WORD count, void* buffer)
{
    return SFReadBytes(file, position, count, buffer) == count;
}

} // namespace

// Lists over the page's descriptions, and the engines on them; the opens' results are not
// used, a list that cannot be had is.
int32_t DDIPage::OpenListsForReplay(DeviceContext* dc)
{
    ddi::RenderLink& link = ddi::CurrentRenderLink();
    for (RenderPlane* plane : {&black, &colour}) {
        if (!plane->Present())
            continue;
        plane->list = Block(link.RLOpenPage(nullptr, nullptr, 0, nullptr, dc));
        if (plane->list == nullptr)
            return kDDINoMemory;
        link.RLOpenPage(plane->List(), &plane->page, DDIRendererMode(plane->format), nullptr, dc);
    }
    // Comes after the loop because the engines work on the lists opened there.
    return OpenEngines(dc);
}

// Rebuilds the page from its range in the spool file: page word, fields, lists, scan information,
// then trailers. Each stage depends on the one before, and the first failure ends it.
int32_t DDIPage::UnspoolPage(SpoolFile* file, DeviceContext* dc, DWORD start, DWORD length)
{
    dc->pPageData = &pageData;
    spoolBytes = 0;
    UseSpoolFileAsSwapFile(dc, file);
    std::vector<BYTE> buffer(kReadBufferSize);
    WORD word = 0;
    // Testing start first keeps the subtraction from wrapping, and the sum then fits an int32_t.
    // With start 1000 and length 500, the page word is read at 1000 and the 1564 bytes of fields
    // at 1500. A word other than pageNumber means the range belongs to another page.
    if (start > 0x7FFFFFFF || length > 0x7FFFFFFF - start || !ReadExactly(file, static_cast<int32_t>(start), 2, &word) ||
        word != pageNumber || !ReadExactly(file, static_cast<int32_t>(start + length), kPageFieldsSize, buffer.data()))
        return kDDIUnspoolFailed;
    ddi::ByteReader in(std::span<const BYTE>(buffer.data(), kPageFieldsSize));
    bool read = in.Get(renderBuffersOpened) && in.Get(bandCount) && GetPlane(in, colour, true) &&
                GetPlane(in, black, false);
    const std::span<const BYTE> image = in.Take(kPageDataImageSize);
    read = read && image.size() == kPageDataImageSize && PDReadImage(image.data(), kPageDataImageSize, &pageData) >= 0;
    // These overwrite the positions that came in with the plane descriptions.
    read = read && in.Get(black.page.dwTrailerPosition) && in.Get(colour.page.dwTrailerPosition);
    // A page without planes may have no bands; one with planes may not.
    if (!read || (HasPlanes() && bandCount == 0))
        return kDDIUnspoolFailed;
    dc->pPageData = &pageData;
    if (const int32_t status = OpenListsForReplay(dc); status < 0)
        return status;
    if (PSICreate(dc, &pageData, &pageScan) < 0 || pageScan == nullptr)
        return kDDIUnspoolFailed;
    // The page data has just been read from the file, so its scan pointer is set to the object
    // created here.
    pageData.pPageScanInfo = pageScan;
    DWORD scanBytes = 0;
    if (PSIUnspoolPSInfo(pageScan, dc, &pageData, file, &scanBytes) < 0)
        return kDDIUnspoolFailed;
    // Loads each plane's trailer into its list, which is why the lists are opened earlier. The
    // buffer is reused here, overwriting the page fields, so these must be fully read by now.
    for (RenderPlane* plane : {&black, &colour}) {
        const PAGESTUFFtag& page = plane->page;
        if (!plane->Present() || page.dwTrailerPosition == 0)
            continue;
        if (page.dwTrailerPosition > 0x7FFFFFFF || page.wTrailerSize > buffer.size() ||
            !ReadExactly(file, static_cast<int32_t>(page.dwTrailerPosition), page.wTrailerSize, buffer.data()) ||
            ddi::CurrentRenderLink().RLSpoolBlock(plane->List(), buffer.data(), page.wTrailerSize) != 0)
            return kDDIUnspoolFailed;
    }
    ddi::SetPlayback(pageData, 0);
    return 0;
}
