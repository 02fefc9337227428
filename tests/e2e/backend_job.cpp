#include "tests/e2e/backend_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/spool/driver_ui.h"
#include "platform/spool/spool_admin.h"
#include "platform/spool/winspool.h"
#include "platform/win/last_error.h"
#include "tests/e2e/e2e_job.h"

namespace qx::e2e {

BackEndPrinter::BackEndPrinter(std::u16string_view printer, const std::filesystem::path& driverDirectory)
    : printer_(printer), driver_(driverDirectory / "libqeltakmd.so")
{
}

JobOutcome BackEndPrinter::Print(const PRIVDEVMODE& record, int pages, const Draw& draw,
                                 const BeforeEnd& beforeEnd) const
{
    JobOutcome outcome;
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(printer_.c_str(), &printer, nullptr));
    std::u16string document = u"Back end";
    WCHAR type[] = u"RAW";
    DOC_INFO_1W info{document.data(), nullptr, type};
    const DWORD jobId = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    {
        qx::host::JobSettings settings;
        const auto* bytes = reinterpret_cast<const BYTE*>(&record);
        settings.devmode.assign(bytes, bytes + sizeof record);
        settings.deviceName = printer_;
        settings.printer = printer;
        settings.jobId = jobId;
        qx::host::Job job(driver_, settings);
        outcome.started = job.StartDoc();
        for (int page = 1; page <= pages && outcome.started; ++page) {
            if (!job.StartPage()) {
                outcome.pagesCompleted.push_back(false);
                outcome.lastError = GetLastError();
                break;
            }
            if (draw)
                draw(job, page);
            outcome.pagesCompleted.push_back(job.EndPage().completed);
            if (!outcome.pagesCompleted.back())
                outcome.lastError = GetLastError();
        }
        if (beforeEnd)
            beforeEnd(printer, jobId);
        outcome.ended = job.EndDoc();
    }
    EndDocPrinter(printer);
    ClosePrinter(printer);
    if (const auto path = qx::spool::JobFilePath(jobId))
        outcome.bytes = FileBytes(*path);
    return outcome;
}

std::optional<PRIVDEVMODE> BackEndPrinter::Prepared(const PRIVDEVMODE& application) const
{
    HANDLE printer = nullptr;
    if (!OpenPrinterW(printer_.c_str(), &printer, nullptr))
        return std::nullopt;
    PRIVDEVMODE input = application;
    std::u16string name = printer_;
    DOCEVENT_CREATEDCPRE event{nullptr, name.data(), &input.dm, FALSE};
    DEVMODEW* prepared = nullptr;
    std::optional<PRIVDEVMODE> record;
    if (DocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof event, &event, sizeof prepared,
                      &prepared) == DOCUMENTEVENT_SUCCESS &&
        prepared != nullptr) {
        record.emplace();
        std::memcpy(&*record, prepared, sizeof *record);
        DocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPOST, sizeof prepared, &prepared, 0, nullptr);
    }
    ClosePrinter(printer);
    return record;
}

qx::test::DecodedJob Decoded(const std::vector<uint8_t>& job, std::vector<size_t> rowBytes)
{
    return qx::test::DecodeJob(job, rowBytes);
}

std::vector<size_t> InkPerPage(const qx::test::DecodedJob& job)
{
    std::vector<size_t> ink;
    for (const qx::test::DecodedPage& page : job.pages) {
        size_t inked = 0;
        for (const qx::test::PlaneImage& plane : page.planes)
            for (const auto& row : plane.rows)
                inked += static_cast<size_t>(std::count_if(row.begin(), row.end(), [](uint8_t b) { return b != 0; }));
        ink.push_back(inked);
    }
    return ink;
}

std::vector<size_t> InkPerPage(const std::vector<uint8_t>& job)
{
    return InkPerPage(Decoded(job));
}

} // namespace qx::e2e
