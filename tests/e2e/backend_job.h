#pragma once
// Whole jobs through the graphics back end, as the end-to-end tests run them: the engine host
// drives the real driver entry, which hands its packet stream to QELTADDI; the spooler
// captures the printer's bytes.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "inc/privdevmode.h"
#include "platform/host/driver.h"
#include "platform/host/job.h"
#include "tests/e2e/e2e_job.h"
#include "tests/support/pcl_job_decoder.h"
#include "tests/support/whole_road.h"

namespace qx::e2e {

struct JobOutcome {
    bool started = false;
    bool ended = false;
    std::vector<bool> pagesCompleted;
    DWORD lastError = 0;
    std::vector<uint8_t> bytes;
};

// A driver loaded from one directory, printing on one installed printer.
class BackEndPrinter {
public:
    BackEndPrinter(std::u16string_view printer, const std::filesystem::path& driverDirectory);

    // Draws page k (1-based) of the document while the page is open.
    using Draw = qx::road::PageDrawer;
    using BeforeEnd = qx::road::BeforeEnd;

    // A document of `pages` pages on a spooler job of its own: the job's bytes as committed.
    JobOutcome Print(const PRIVDEVMODE& record, int pages, const Draw& draw = {},
                     const BeforeEnd& beforeEnd = {}) const;
    // The record as the spooler's document event at CreateDC hands it to the driver: merged
    // into the printer's settings and laid out by job preparation. Empty when the event fails.
    std::optional<PRIVDEVMODE> Prepared(const PRIVDEVMODE& application) const;

private:
    std::u16string printer_;
    qx::host::Driver driver_;
};

// The watermark's font and text written over their fields of the packed record, zero-filled
// and cut to fit.
void SetWatermarkWords(PRIVDEVMODE& record, std::u16string_view font, std::u16string_view text);

// The job's pages, each plane row index `rowBytes` wide (the last entry for the rest).
qx::test::DecodedJob Decoded(const std::vector<uint8_t>& job, std::vector<size_t> rowBytes = {1024});
// Per page, the count of bytes with ink in them.
std::vector<size_t> InkPerPage(const qx::test::DecodedJob& job);
std::vector<size_t> InkPerPage(const std::vector<uint8_t>& job);

} // namespace qx::e2e
