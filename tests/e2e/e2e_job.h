#pragma once
// The job set-up the end-to-end tests share: a device context made from a job record, a
// spooled document bound to it as its spool job, the two bands of a page, and the job file
// read back.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "engine/engine_test_support.h"
#include "inc/cpp_bitmap.h"
#include "inc/device_context.h"
#include "inc/page_data.h"
#include "tests/support/pcl_job_decoder.h"

namespace qx::e2e {

// The plain job at the quality on the media, with the model's default tone and neutral
// colour adjustments.
qx::engine::test::JobRecord NeutralJob(WORD quality, WORD media);

// DCCreate from the job record, its page data and its virtual printer; a step that fails
// fails the test (wrap the call in ASSERT_NO_FATAL_FAILURE).
void OpenDevice(DeviceContext& dc, PUBLICPAGEDATA& page, CSPerPrinter& printer,
                const qx::engine::test::JobRecord& job);

// The colour band (three 8-bit planes) and the black band (one 1-bit plane, `factor` times
// the colour resolution both ways) of a page, white.
void CreateBands(DeviceContext& dc, BITMAP_OBJ& colour, BITMAP_OBJ& black, WORD colourWidth, WORD colourRows,
                 size_t factor);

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
    // What the back end keeps at the head of its spool job state.
    struct JobStateHead {
        HANDLE printer;
        DWORD jobNumber;
    };

    JobStateHead state_{nullptr, 7};
    DWORD jobId_ = 0;
};

std::vector<uint8_t> FileBytes(const std::filesystem::path& path);

// The job's first page decoded, empty when it has none.
qx::test::DecodedPage FirstPage(std::span<const uint8_t> job, std::span<const size_t> planeRowBytes);

} // namespace qx::e2e
