// The replay of a finished spool file: a device context rebuilt from the trailer's image, one
// page per record registered with a new Document, and the Document printing them in its order.
#include <array>
#include <memory>
#include <new>
#include <vector>

#include "ddi/ddi_document.h"
#include "ddi/ddi_handlers.h"
#include "ddi/ddi_page.h"
#include "ddi/job_end.h"
#include "ddi/spool_bytes.h"
#include "inc/spool_file.h"
#include "inc/vp_cap.h"
#include "inc/vp_registry.h"

namespace ddi {
namespace {

// The position is passed on as a signed 32-bit value, so anything above 0x7FFFFFFF is refused
// before the cast. A short read counts as failure.
bool ReadExactly(SpoolFile* file, DWORD position, WORD count, void* buffer)
{
    return position <= 0x7FFFFFFF && SFReadBytes(file, static_cast<int32_t>(position), count, buffer) == count;
}

} // namespace

// Works backwards from the last four bytes, which give the trailer's position, then reads the
// image, the page count and the records. Records are added to the trailer one by one, so its
// contents count only when the result is 0.
int32_t ReadSpoolTrailer(SpoolFile* file, SpoolTrailer& trailer)
{
    const int32_t size = SFGetSize(file);
    if (size < static_cast<int32_t>(kTrailerFixedSize))
        return kDDIUnspoolFailed;
    const DWORD fileSize = static_cast<DWORD>(size);
    // The size check above keeps both subtractions from wrapping, and the position check leaves
    // room for the image, the count and the closing position.
    if (!ReadExactly(file, fileSize - 4, 4, &trailer.position) || trailer.position > fileSize - kTrailerFixedSize ||
        !ReadExactly(file, trailer.position, kDeviceContextSize, trailer.image.data()) ||
        !ReadExactly(file, trailer.position + kDeviceContextSize, 2, &trailer.pages))
        return kDDIUnspoolFailed;
    // Computed in 64 bits so that a bad position or count cannot wrap round to a match. With 3
    // pages the file must end exactly 42 bytes of records plus the fixed part after the position.
    const uint64_t expected = uint64_t{trailer.position} + kTrailerFixedSize + uint64_t{kPageRecordSize} * trailer.pages;
    if (expected != fileSize)
        return kDDIUnspoolFailed;
    std::vector<BYTE> bytes(size_t{kPageRecordSize} * trailer.pages);
    if (!bytes.empty() && !ReadExactly(file, trailer.position + kDeviceContextSize + 2,
                                       static_cast<WORD>(std::min<size_t>(bytes.size(), 0xFFFF)), bytes.data()))
        return kDDIUnspoolFailed;
    // The read length is a WORD, so the records must fit in 65535 bytes: 4681 pages take 65534 and
    // pass, 4682 are refused.
    if (bytes.size() > 0xFFFF)
        return kDDIUnspoolFailed;
    ByteReader in(bytes);
    for (WORD k = 0; k < trailer.pages; ++k) {
        SpoolPageRecord record{};
        DWORD link = 0;
        // Start and length are added in 64 bits, as two large DWORD values could otherwise wrap to
        // a small sum that looks valid.
        if (!in.Get(record.pageNumber) || !in.Get(record.start) || !in.Get(record.length) || !in.Get(link) ||
            record.start == 0 || record.length == 0 || uint64_t{record.start} + record.length >= trailer.position)
            return kDDIUnspoolFailed;
        trailer.records.push_back(record);
    }
    return 0;
}

namespace {

// For a single page the spool option is cleared in the device context itself, in spite of the
// const reference. Such a document gets 0 where a longer one with the option set gets 0x30; layout
// word 4 gives 0x10 in both cases.
WORD OutputOptions(const DeviceContext& dc, WORD pages)
{
    if (pages == 1)
        SetDevmodeField<WORD>(const_cast<DeviceContext&>(dc), kOptionFlagsAt,
                              static_cast<WORD>(OptionFlags(dc) & ~kOptionSpool));
    if (LayoutWord(dc) == 4)
        return 0x10;
    return (OptionFlags(dc) & kOptionSpool) != 0 ? 0x30 : 0;
}

// A wDuplex of 1 leaves the document's options alone. A value of 2 gives 0x38 and other values
// 0x3C, each with bit 0 added when the capabilities answer and their basic word is not 1, so 0x39
// or 0x3D.
int32_t SetTwoSided(DeviceContext* dc, Document& document)
{
    if (dc->wDuplex == 1)
        return 0;
    WORD options = 0x38;
    BASICINFO basic{};
    if (dc->pCapabilities != nullptr && dc->pCapabilities->GetBasicInfo(&basic) >= 0 && basic.sBasicWord2 != 1)
        options |= 0x1;
    if (dc->wDuplex != 2)
        options |= 0x4;
    return document.SetOutputOptions(options);
}

int32_t RegisterPages(DeviceContext* dc, Document& document, SpoolFile* file, const SpoolTrailer& trailer)
{
    DDIJobData& job = *dc->pJobData;
    for (WORD k = 1; k <= trailer.pages; ++k) {
        int32_t status = 0;
        // The constructor reports through status, so a page that was allocated can still have
        // failed and is then freed by the unique_ptr.
        auto page = std::unique_ptr<DDIPage>(new (std::nothrow) DDIPage(dc, k, nullptr, &status));
        if (page == nullptr)
            return kDDINoMemory;
        if (status < 0 || (status = DDICheckCancel(dc)) < 0)
            return status;
        job.currentPage = page.get();
        dc->pCurrentPage = page.get();
        dc->pPageData = &page->pageData;
        const SpoolPageRecord& record = trailer.records[k - 1];
        if ((status = page->SetSpoolRange(file, record.start, record.length)) < 0)
            return status;
        // The page is built with its running number k, then given the number recorded when it was
        // spooled, which may differ.
        page->pageNumber = record.pageNumber;
        // The local hold on the page ends with release, before the document's status is known, so
        // the page must not be touched after this call.
        status = document.RegisterPage(dc, page.release());
        job.currentPage = nullptr;
        if (status < 0)
            return status;
    }
    return 0;
}

int32_t PrintDocument(DeviceContext* dc, SpoolFile* file, const SpoolTrailer& trailer, CSPerPrinter* printer,
                      Document*& document)
{
    int32_t status = DDICheckCancel(dc);
    // Called before the cancel status is acted on, so it takes place for a cancelled job too.
    JvxSetCancelState(printer, 1, 0);
    if (status < 0)
        return status;
    dc->pJobData = new (std::nothrow) DDIJobData();
    if (dc->pJobData == nullptr)
        return kDDINoMemory;
    status = DDICreateDocument(&document, dc, 0, OutputOptions(*dc, trailer.pages));
    if (status >= 0)
        status = SetTwoSided(dc, *document);
    if (status >= 0)
        status = document->SetCopyCount(dc->wCopies);
    if (status >= 0)
        status = DDICheckCancel(dc);
    if (status >= 0)
        status = RegisterPages(dc, *document, file, trailer);
    // Reached only when all the pages have been registered; a failure in an earlier step falls
    // through to the return, and the caller aborts the document.
    if (status >= 0)
        status = document->DocumentComplete(dc);
    return status;
}

} // namespace

// Past the argument check there is a single way out, so the file object is destroyed whether the
// trailer, the rebuild or the printing fails.
int32_t ReplaySpoolFile(SpoolFile* file, CSPerPrinter* printer, SpoolJobState* spoolerJob)
{
    if (file == nullptr || printer == nullptr)
        return kDDISpoolRange;
    SpoolTrailer trailer;
    int32_t status = ReadSpoolTrailer(file, trailer);
    auto dc = std::make_unique<DeviceContext>();
    bool built = false;
    if (status >= 0)
        status = DCReadImage(trailer.image.data(), kDeviceContextSize, dc.get());
    if (status >= 0) {
        // The image was written from another device context, so its render device and job state
        // are replaced before the rebuild.
        dc->hRenderDevice = nullptr;
        dc->pSpoolJobState = spoolerJob;
        status = DCCreate(kDCCreateRebuild, kDCFinishClearSpare, dc.get(), printer, nullptr, nullptr, nullptr);
        built = status >= 0;
        dc->wPageCount = trailer.pages;
    }
    Document* document = nullptr;
    if (status >= 0)
        status = PrintDocument(dc.get(), file, trailer, printer, document);
    if (status < 0 && document != nullptr)
        document->AbortDocument(dc.get(), 1, 1);
    // The pages were given ranges of this file, so the document that holds them goes before the
    // file object.
    delete document;
    const int32_t destroyed = SFDestroySpoolFileObject(file);
    delete dc->pJobData;
    dc->pJobData = nullptr;
    // DCDestroy is kept for a context that DCCreate completed; an earlier failure leaves just the
    // plain object to free.
    if (built)
        DCDestroy(dc.get(), 1);
    return status < 0 ? status : destroyed;
}

} // namespace ddi
