/*
 * Carries a test's page from an installed printer to the bytes in the spooler's job file.
 * UsePrinter comes first, then OpenPageJob builds the device context, page data and virtual
 * printer and starts a raw spool document, whose handle and job id the context carries to the
 * engine. The caller creates and fills the bands, prints them, and gets the job back from
 * SpoolJob::Finish, ready for decoding. CloseJob undoes all but the installed printer and its
 * handle.
 */
#include "tests/e2e/e2e_job.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "inc/virtual_printer.h"
#include "platform/spool/spool_admin.h"
#include "platform/spool/winspool.h"

namespace qx::e2e {

qx::engine::test::JobRecord NeutralJob(WORD quality, WORD media)
{
    qx::engine::test::JobRecord job = qx::engine::test::PlainJob();
    job.Set<WORD>(225, quality).Set<WORD>(227, media).Set<WORD>(237, 2).Set<WORD>(240, 0x4442);
    return job;
}

SpoolJob::~SpoolJob()
{
    Close();
}

// Closes any earlier document first, so that its handle is not lost. The context keeps a pointer
// to state_, so this object must outlive the context's use of it. The names are copied because the
// spooler calls take writable, terminated strings, which a view does not promise.
void SpoolJob::Start(std::u16string_view printer, std::u16string_view document, DeviceContext& dc)
{
    Close();
    std::u16string name(printer);
    ASSERT_TRUE(OpenPrinterW(name.data(), &state_.hPrinter, nullptr));
    std::u16string doc(document);
    WCHAR type[] = u"RAW";
    DOC_INFO_1W info{doc.data(), nullptr, type};
    jobId_ = StartDocPrinterW(state_.hPrinter, 1, reinterpret_cast<LPBYTE>(&info));
    dc.dwJobId = jobId_;
    dc.pSpoolJobState = &state_;
    dc.dwSpoolerByName = 1;
}

// Ends the document before reading, so that the file is complete. Close clears the handle but not
// jobId_, which still finds the file; a second call returns nothing.
std::vector<uint8_t> SpoolJob::Finish()
{
    if (state_.hPrinter == nullptr)
        return {};
    EndDocPrinter(state_.hPrinter);
    Close();
    const auto path = qx::spool::JobFilePath(jobId_);
    return path ? FileBytes(*path) : std::vector<uint8_t>{};
}

void SpoolJob::Close()
{
    if (state_.hPrinter != nullptr)
        ClosePrinter(state_.hPrinter);
    state_.hPrinter = nullptr;
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& path)
{
    // Read a block at a time: a job of many sheets is megabytes, and test code is unoptimised.
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes;
    std::vector<char> block(size_t{1} << 20);
    // The last read comes up short and ends the loop, and gcount limits what is appended: a file
    // of 1.5 MiB gives one full block and one half. A file that does not open gives an empty
    // result.
    while (file) {
        file.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto* read = reinterpret_cast<const uint8_t*>(block.data());
        bytes.insert(bytes.end(), read, read + file.gcount());
    }
    return bytes;
}

std::set<std::string> FileNamesIn(const std::filesystem::path& directory)
{
    std::set<std::string> names;
    std::error_code error;
    // The error_code overloads make a missing directory an empty set instead of an exception.
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error))
        names.insert(it->path().filename().string());
    return names;
}

size_t BitsPerDot(WORD format)
{
    return format == 16 || format == 32 ? 2 : format == 128 ? 3 : 1;
}

void PageJob::UsePrinter(std::u16string_view name, std::u16string_view model)
{
    printerName_ = name;
    ASSERT_NO_FATAL_FAILURE(qx::engine::test::InstallPrinter(name, model));
    printer_ = qx::engine::test::OpenPrinter(name);
}

void PageJob::OpenPageJob(const qx::engine::test::JobRecord& job, std::u16string_view document)
{
    ASSERT_GE(DCCreate(kDCCreateNew, kDCFinishReturn, &dc_, printer_.get(), job.At239(), &job.fields, job.At224()),
              0);
    // Set as soon as the context exists, so that CloseJob destroys it even when a later step here
    // fails.
    deviceMade_ = true;
    ASSERT_GE(InitPageData(&dc_, job.At224(), &job.fields, &page_), 0);
    ASSERT_EQ(DCGetVP(&dc_), 0);
    ASSERT_NO_FATAL_FAILURE(spool_.Start(printerName_, document, dc_));
}

// Both bands cover the same area: 64 x 8 colour dots with factor 2 go with 128 x 16 black dots.
void PageJob::CreateBands(WORD colourWidth, WORD colourRows, size_t factor)
{
    int32_t status = 0;
    colour_.Create(&dc_, colourWidth, colourRows, 3, 8, 0, &status, 0xFF, 1);
    ASSERT_EQ(status, 0);
    black_.Create(&dc_, static_cast<WORD>(colourWidth * factor), static_cast<WORD>(colourRows * factor), 1, 1, 0,
                  &status, 0xFF, 1);
    ASSERT_EQ(status, 0);
}

// The checks are not fatal, so a failing step still lets the page and job end and the file be
// read. Finish closes the document, so each OpenPageJob serves one call.
std::vector<uint8_t> PageJob::PrintBandsAsPage(WORD colourRes, WORD blackRes)
{
    VirtualPrinter* vp = dc_.pVirtualPrinter;
    DWORD token = 0;
    EXPECT_EQ(vp->StartJob(&dc_, &token), 0);
    dc_.pColourBand = &colour_;
    dc_.pBlackBand = &black_;
    SHORT next = 0;
    SHORT next2 = 0;
    EXPECT_GE(vp->StartPage(&dc_, &page_, blackRes, blackRes, blackRes), 0);
    EXPECT_GE(vp->TopOfPage(&dc_, &page_), 0);
    EXPECT_GE(vp->SetGraphicsMode(&dc_, &page_, &colour_, colourRes, colourRes, &black_, blackRes, blackRes), 0);
    EXPECT_GE(vp->ReceiveBitmaps(&dc_, &page_, 0, 0, &colour_, colourRes, colourRes, nullptr, 0, 0, &black_, blackRes,
                                 blackRes, &next, &next2),
              0);
    EXPECT_GE(vp->EndPage(&dc_), 0);
    EXPECT_EQ(vp->EndJob(&dc_, token), 0);
    return spool_.Finish();
}

// The bands and the spool document go before the context they were made with or attached to. Safe
// to repeat, and after a set-up that stopped halfway, as deviceMade_ guards the destruction.
void PageJob::CloseJob()
{
    colour_.Free();
    black_.Free();
    spool_.Close();
    if (deviceMade_)
        DCDestroy(&dc_, 1);
    deviceMade_ = false;
    dc_ = DeviceContext{};
    page_ = PUBLICPAGEDATA{};
}

// A job without pages gives a page without planes, which a test's plane count then catches.
qx::test::DecodedPage FirstPage(std::span<const uint8_t> job, std::span<const size_t> planeRowBytes)
{
    qx::test::DecodedJob decoded = qx::test::DecodeJob(job, planeRowBytes);
    return decoded.pages.empty() ? qx::test::DecodedPage{} : decoded.pages.front();
}

} // namespace qx::e2e
