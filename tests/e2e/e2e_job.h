#pragma once
// The job set-up the end-to-end tests share: a device context made from a job record, a
// spooled document bound to it as its spool job, the two bands of a page, and the job file
// read back.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_test_support.h"
#include "inc/cpp_bitmap.h"
#include "inc/device_context.h"
#include "inc/page_data.h"
#include "inc/spool_job_state.h"
#include "tests/support/pcl_job_decoder.h"

namespace qx::e2e {

// The plain job at the quality on the media, with the model's default tone and neutral
// colour adjustments.
qx::engine::test::JobRecord NeutralJob(WORD quality, WORD media);

// A RAW document on a printer in the spooler, bound to a device context as its spool job so
// the back end writes the job file through it. The spooler handle is closed when the
// document is finished, when another starts, or at the end.
class SpoolJob {
public:
    SpoolJob() = default;
    ~SpoolJob();
    SpoolJob(const SpoolJob&) = delete;
    SpoolJob& operator=(const SpoolJob&) = delete;

    void Start(std::u16string_view printer, std::u16string_view document, DeviceContext& dc);
    // Ends the document; the bytes of its job file.
    std::vector<uint8_t> Finish();
    void Close();

private:
    

    SpoolJobState state_{nullptr, 7, 0};
    DWORD jobId_ = 0;
};

std::vector<uint8_t> FileBytes(const std::filesystem::path& path);
// The names of the entries of a directory; none when it cannot be read.
std::set<std::string> FileNamesIn(const std::filesystem::path& directory);

using qx::test::WithoutClock;

// The bit rows each dot of a plane of this format takes in a row block of the job.
size_t BitsPerDot(WORD format);

// The state of a page job, for a fixture to inherit beside its test base: the printer, its
// device context and page data, the spooled document and the two bands. A set-up step that
// fails fails the test (wrap the calls in ASSERT_NO_FATAL_FAILURE).
class PageJob {
protected:
    // Installs the printer of the model (once) and opens it.
    void UsePrinter(std::u16string_view name, std::u16string_view model);
    // DCCreate from the job record, its page data and its virtual printer, and a document
    // started on the printer as the device context's spool job.
    void OpenPageJob(const qx::engine::test::JobRecord& job, std::u16string_view document);
    // The colour band (three 8-bit planes) and the black band (one 1-bit plane, `factor`
    // times the colour resolution both ways), white.
    void CreateBands(WORD colourWidth, WORD colourRows, size_t factor);
    // The job of one page holding the two bands, the colour band at `colourRes` and the black
    // band at `blackRes` both ways, ended; the bytes of its job file.
    std::vector<uint8_t> PrintBandsAsPage(WORD colourRes, WORD blackRes);
    // Frees the bands, closes the spooler handle and destroys the device context: a fresh
    // state for the next job.
    void CloseJob();

    std::u16string printerName_;
    std::unique_ptr<CSPerPrinter> printer_;
    DeviceContext dc_{};
    PUBLICPAGEDATA page_{};
    SpoolJob spool_;
    BITMAP_OBJ colour_;
    BITMAP_OBJ black_;

private:
    bool deviceMade_ = false;
};

// The job's first page decoded, empty when it has none.
qx::test::DecodedPage FirstPage(std::span<const uint8_t> job, std::span<const size_t> planeRowBytes);

} // namespace qx::e2e
