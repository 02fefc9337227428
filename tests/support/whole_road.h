#pragma once
// Whole jobs through the installed driver set, as an application prints them: the engine host
// drives the driver entry, which hands its packets to the back end, the render buffer, the
// print job engine and halftoning; the spooler writes the job file. Shared by the end-to-end
// tests and the benchmarks, so both measure and pin the same pages.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inc/privdevmode.h"
#include "platform/host/drawing.h"
#include "platform/host/job.h"
#include "tests/support/pcl_job_decoder.h"

namespace qx::road {

// Installs the model's printer from the driver directory (once per machine root).
bool InstallPrinter(std::u16string_view name, std::u16string_view model, const std::filesystem::path& driverDirectory);

// A photograph-like RGB picture: smooth gradients of every hue with fine texture; the same
// pixels on every run.
std::shared_ptr<const qx::host::Image> SyntheticPhoto(LONG width, LONG height);

// The pages an application prints, drawn on the open page of the job. The photograph is
// fitted to the printable area and shared with the page, not copied.
void DrawPhotoPage(qx::host::Job& job, const std::shared_ptr<const qx::host::Image>& photo);
void DrawTextPage(qx::host::Job& job);
void DrawVectorPage(qx::host::Job& job);
void DrawBlankPage(qx::host::Job& job);

using PageDrawer = std::function<void(qx::host::Job&, int page)>;
using BeforeEnd = std::function<void(HANDLE printer, DWORD jobId)>;

// A document run on a spooler job of its own, page by page as far as its pages start.
struct SpooledRun {
    DWORD jobId = 0;
    bool started = false;
    std::vector<bool> pagesCompleted;
    DWORD lastError = 0; // the thread's last error after the last page that failed
    bool ended = false;
};

// Prints `pages` pages with the job record (null: the printer's default); a page that fails
// is recorded and the document goes on, as an application that ignores the failure would.
// `beforeEnd` runs with the pages done and the document still open.
SpooledRun RunSpooledJob(const qx::host::Driver& driver, std::u16string_view printer, const PRIVDEVMODE* record,
                         int pages, const PageDrawer& draw, const BeforeEnd& beforeEnd = {});

struct RoadOutcome {
    bool completed = false;
    std::optional<std::filesystem::path> jobFile;
};

// Prints `pages` pages on the installed printer with the job record (null: the driver's
// default for the printer); the job file is left in the spooler for the caller to read or
// remove.
RoadOutcome PrintJob(const qx::host::Driver& driver, std::u16string_view printer, const PRIVDEVMODE* record, int pages,
                     const PageDrawer& draw);

using qx::test::WithoutClock;

// FNV-1a over the bytes.
uint64_t Fnv1a(const std::vector<uint8_t>& bytes);

} // namespace qx::road
