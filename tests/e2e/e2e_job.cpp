#include "tests/e2e/e2e_job.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/spool/spool_admin.h"
#include "platform/spool/winspool.h"

namespace qx::e2e {

qx::engine::test::JobRecord NeutralJob(WORD quality, WORD media)
{
    qx::engine::test::JobRecord job = qx::engine::test::PlainJob();
    job.Set<WORD>(225, quality).Set<WORD>(227, media).Set<WORD>(237, 2).Set<WORD>(240, 0x4442);
    return job;
}

void OpenDevice(DeviceContext& dc, PUBLICPAGEDATA& page, CSPerPrinter& printer,
                const qx::engine::test::JobRecord& job)
{
    ASSERT_GE(DCCreate(kDCCreateNew, kDCFinishReturn, &dc, &printer, job.At239(), &job.fields, job.At224()), 0);
    ASSERT_GE(InitPageData(&dc, job.At224(), &job.fields, &page), 0);
    ASSERT_EQ(DCGetVP(&dc), 0);
}

void CreateBands(DeviceContext& dc, BITMAP_OBJ& colour, BITMAP_OBJ& black, WORD colourWidth, WORD colourRows,
                 size_t factor)
{
    int32_t status = 0;
    colour.Create(&dc, colourWidth, colourRows, 3, 8, 0, &status, 0xFF, 1);
    ASSERT_EQ(status, 0);
    black.Create(&dc, static_cast<WORD>(colourWidth * factor), static_cast<WORD>(colourRows * factor), 1, 1, 0,
                 &status, 0xFF, 1);
    ASSERT_EQ(status, 0);
}

SpoolJob::~SpoolJob()
{
    Close();
}

void SpoolJob::Start(std::u16string_view printer, std::u16string_view document, DeviceContext& dc)
{
    Close();
    std::u16string name(printer);
    ASSERT_TRUE(OpenPrinterW(name.data(), &state_.printer, nullptr));
    std::u16string doc(document);
    WCHAR type[] = u"RAW";
    DOC_INFO_1W info{doc.data(), nullptr, type};
    jobId_ = StartDocPrinterW(state_.printer, 1, reinterpret_cast<LPBYTE>(&info));
    dc.dwJobId = jobId_;
    dc.pSpoolJobState = reinterpret_cast<SpoolJobState*>(&state_);
    dc.dwSpoolerByName = 1;
}

std::vector<uint8_t> SpoolJob::Finish()
{
    if (state_.printer == nullptr)
        return {};
    EndDocPrinter(state_.printer);
    Close();
    const auto path = qx::spool::JobFilePath(jobId_);
    return path ? FileBytes(*path) : std::vector<uint8_t>{};
}

void SpoolJob::Close()
{
    if (state_.printer != nullptr)
        ClosePrinter(state_.printer);
    state_.printer = nullptr;
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

qx::test::DecodedPage FirstPage(std::span<const uint8_t> job, std::span<const size_t> planeRowBytes)
{
    qx::test::DecodedJob decoded = qx::test::DecodeJob(job, planeRowBytes);
    return decoded.pages.empty() ? qx::test::DecodedPage{} : decoded.pages.front();
}

} // namespace qx::e2e
