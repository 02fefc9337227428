#include "engine/encap/pcldencp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/engine_test_support.h"
#include "inc/device_context.h"
#include "inc/page_data.h"
#include "inc/vp_cap.h"
#include "platform/spool/spool_admin.h"
#include "platform/spool/winspool.h"

namespace {

using namespace qx::engine::test;
using namespace std::string_literals;

// The back end's job state: its first field is the spooler handle of the job.
struct JobStateHead {
    HANDLE printer;
};

class EncapsulatorJob : public ::testing::TestWithParam<const char16_t*> {
protected:
    void SetUp() override
    {
        const std::u16string name = std::u16string(u"Encap ") + GetParam();
        InstallPrinter(name, GetParam());
        printer_ = OpenPrinter(name);
        ASSERT_EQ(VPCapabilities::VPCapGetPointer(caps_, *printer_), 0);
        ASSERT_TRUE(OpenPrinterW(name.c_str(), &state_.printer, nullptr));
        WCHAR doc[] = u"job";
        WCHAR type[] = u"RAW";
        DOC_INFO_1W info{doc, nullptr, type};
        jobId_ = StartDocPrinterW(state_.printer, 1, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(jobId_, 0u);
        dc_.pPrinter = printer_.get();
        dc_.pCapabilities = caps_;
        dc_.pSpoolJobState = reinterpret_cast<SpoolJobState*>(&state_);
        dc_.dwSpoolerByName = 1;
        dc_.dwJobId = jobId_;
        dc_.wCopies = 1;
        std::strcpy(dc_.szJobId, "Report \"Q3\"\r\n@PJL SET X=1]");
        Encapsulator* made = nullptr;
        ASSERT_EQ(CreateEncapsulator(&made, caps_, *printer_), 0);
        encap_.reset(made);
    }

    void TearDown() override { ClosePrinter(state_.printer); }

    std::string FinishJob()
    {
        EndDocPrinter(state_.printer);
        const auto path = qx::spool::JobFilePath(jobId_);
        if (!path) {
            return {};
        }
        std::ifstream file(*path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    static std::string JobHeader()
    {
        return std::string(1200, '\0') + "\033%-12345X" + "@PJL JOB NAME=\"Report Q3@PJL SET X1\"\n" +
               "@PJL ENTER LANGUAGE=PCL3GUI\n" + "\033*o5W\x04\x09\x00\x00\x00"s + "\033*o5W\x0A\x05\x00\x00\x00"s;
    }

    static std::string JobTrailer() { return "\033E\033%-12345X@PJL EOJ\n"; }

    std::unique_ptr<CSPerPrinter> printer_;
    VPCapabilities* caps_ = nullptr;
    JobStateHead state_{};
    DWORD jobId_ = 0;
    DeviceContext dc_{};
    std::unique_ptr<Encapsulator> encap_;
};

TEST_P(EncapsulatorJob, AnEmptyJobIsTheHeaderAndTheTrailerWithASafeJobName)
{
    ASSERT_EQ(encap_->StartJob(&dc_), 0);
    ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
    EXPECT_EQ(FinishJob(), JobHeader() + JobTrailer());
}

TEST_P(EncapsulatorJob, BlankRowsUnderMethod9BecomeOneEmptyRowAndAMove)
{
    PUBLICPAGEDATA page{};
    page.abPrivate.wQuality = 1;
    page.abPrivate.wMediaId = 0x0C00;
    page.wPaperSize = 9;
    page.wSource = 7;
    page.printMode.wPlaneCount = 1;
    page.printMode.planes[0] = {2, 300, 300, 1};
    ASSERT_EQ(encap_->StartJob(&dc_), 0);
    ASSERT_EQ(encap_->StartPageLog(&dc_, &page), 0);
    ASSERT_EQ(encap_->StartPage(&dc_, &page, 0, 0, 300), 0);
    RASTERMODE mode{1, {{300, 300, 1}}};
    ASSERT_EQ(encap_->BeginRaster(&dc_, &page, &mode, 0), 0);

    BYTE row[488]{};
    const auto sendRow = [&](bool blank) {
        SHORT last = blank ? -1 : 0;
        ASSERT_EQ(encap_->StartRowBlock(&dc_, 1, 1, &last, 0), 0);
        for (SHORT p = 0; p <= last; ++p) {
            std::memset(row, 0, sizeof row);
            if (!blank) {
                row[0] = 0xAA;
            }
            ASSERT_EQ(encap_->SendPlaneRow(&dc_, row, sizeof row, blank ? 0 : 1, static_cast<WORD>(p)), 0);
        }
    };
    sendRow(false);
    for (int i = 0; i < 5; ++i) {
        sendRow(true);
    }
    sendRow(false);
    ASSERT_EQ(encap_->EndPage(&dc_), 0);
    ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);

    const std::string job = FinishJob();
    // Data row: a literal of one byte at offset 0. First blank row, against the data row as
    // seed: a repeat of 488 zero bytes at offset 0 (count 31 plus the extension 455 = 255 + 200).
    // The four other blank rows are one move, after which the seeds are zero again.
    const std::string blankRow = "4w\x9F\xFF\xC8\x00"s;
    const std::string rows = "\033*b9M\033*b"s + "2w\x00\xAA"s + blankRow + "4y" + "2w\x00\xAA"s + "0Y\033*rC\x0C";
    EXPECT_NE(job.find(rows), std::string::npos) << ::testing::PrintToString(job.substr(1200));
    EXPECT_EQ(job.substr(job.size() - JobTrailer().size()), JobTrailer());
}

TEST_P(EncapsulatorJob, AnAbortedJobEndsWithZerosResetAndUniversalExit)
{
    ASSERT_EQ(encap_->StartJob(&dc_), 0);
    ASSERT_EQ(encap_->EndJob(&dc_, 1), 0);
    EXPECT_EQ(FinishJob(), JobHeader() + std::string(1200, '\0') + "\033E\033%-12345X");
}

INSTANTIATE_TEST_SUITE_P(Models, EncapsulatorJob, ::testing::Values(kQx7Model, kQx5Model));

} // namespace
