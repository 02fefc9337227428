/*
 * Runs a document through the driver and hands back what the spooler captured, with helpers to
 * prepare the input record and measure the output. A test may pass its record through Prepared
 * first, then give it to Print, whose bytes Decoded splits into pages and planes and InkPerPage
 * reduces to one number per page. Print and Prepared share the printer name and keep no state
 * between calls.
 */
#include "tests/e2e/backend_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spool/driver_ui.h"
#include "platform/spool/spool_admin.h"
#include "platform/spool/winspool.h"
#include "tests/e2e/e2e_job.h"
#include "tests/support/ink_levels.h"

namespace qx::e2e {
namespace {

// A zero-filled UTF-16 name written over a field of the packed record.
void SetName(PRIVDEVMODE& record, size_t offset, size_t bytes, std::u16string_view name)
{
    // A field of 64 bytes holds 32 units, of which at most 31 are copied, so the name always ends
    // in a zero. The byte count must be even and at least 2.
    std::vector<char16_t> field(bytes / sizeof(char16_t), u'\0');
    std::ranges::copy(name.substr(0, field.size() - 1), field.begin());
    std::memcpy(reinterpret_cast<char*>(&record) + offset, field.data(), bytes);
}

} // namespace

BackEndPrinter::BackEndPrinter(std::u16string_view printer, const std::filesystem::path& driverDirectory)
    : printer_(printer), driver_(driverDirectory / "libqeltakmd.so")
{
}

JobOutcome BackEndPrinter::Print(const PRIVDEVMODE& record, int pages, const Draw& draw,
                                 const BeforeEnd& beforeEnd) const
{
    const qx::road::SpooledRun run = qx::road::RunSpooledJob(driver_, printer_, &record, pages, draw, beforeEnd);
    EXPECT_NE(run.jobId, 0u) << "no spooler job on the printer";
    JobOutcome outcome{run.started, run.ended, run.pagesCompleted, run.lastError, {}};
    // The check above doesn't stop the function; with no job file the outcome's bytes stay empty.
    if (const auto path = qx::spool::JobFilePath(run.jobId))
        outcome.bytes = FileBytes(*path);
    return outcome;
}

std::optional<PRIVDEVMODE> BackEndPrinter::Prepared(const PRIVDEVMODE& application) const
{
    HANDLE printer = nullptr;
    if (!OpenPrinterW(printer_.c_str(), &printer, nullptr))
        return std::nullopt;
    // The event takes writable pointers, so it gets copies and the caller's record stays as it
    // was.
    PRIVDEVMODE input = application;
    std::u16string name = printer_;
    DOCEVENT_CREATEDCPRE event{nullptr, name.data(), &input.dm, FALSE};
    DEVMODEW* prepared = nullptr;
    std::optional<PRIVDEVMODE> record;
    if (DocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof event, &event, sizeof prepared,
                      &prepared) == DOCUMENTEVENT_SUCCESS &&
        prepared != nullptr) {
        record.emplace();
        // Copied before the CREATEDCPOST event, in which the driver may free the record it
        // returned from CREATEDCPRE.
        std::memcpy(&*record, prepared, sizeof *record);
        DocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPOST, sizeof prepared, &prepared, 0, nullptr);
    }
    ClosePrinter(printer);
    return record;
}

void SetWatermarkWords(PRIVDEVMODE& record, std::u16string_view font, std::u16string_view text)
{
    // The names lie at odd offsets of the packed record: copied in bytes, never bound.
    SetName(record, offsetof(PRIVDEVMODE, pdmWatermarkFont), sizeof(PRIVDEVMODE::pdmWatermarkFont), font);
    SetName(record, offsetof(PRIVDEVMODE, pdmWatermarkText), sizeof(PRIVDEVMODE::pdmWatermarkText), text);
}

qx::test::DecodedJob Decoded(const std::vector<uint8_t>& job, std::vector<size_t> rowBytes)
{
    return qx::test::DecodeJob(job, rowBytes);
}

// Counts bytes that are not zero, not dots, over all planes: a row 00 FF 01 adds 2. A blank page
// still gets an entry, 0, so indexes match the pages.
std::vector<size_t> InkPerPage(const qx::test::DecodedJob& job)
{
    std::vector<size_t> ink;
    for (const qx::test::DecodedPage& page : job.pages) {
        // Rows are walked through pointers, and a row of paper passed over at once: the
        // sanitizers' build keeps every step of an iterator a call.
        size_t inked = 0;
        for (const qx::test::PlaneImage& plane : page.planes)
            for (const std::vector<uint8_t>& row : plane.rows) {
                const uint8_t* bytes = row.data();
                const size_t size = row.size();
                if (!qx::test::AnyInked(bytes, size))
                    continue;
                for (size_t i = 0; i < size; ++i)
                    inked += bytes[i] != 0 ? 1 : 0;
            }
        ink.push_back(inked);
    }
    return ink;
}

std::vector<size_t> InkPerPage(const std::vector<uint8_t>& job)
{
    return InkPerPage(Decoded(job));
}

} // namespace qx::e2e
