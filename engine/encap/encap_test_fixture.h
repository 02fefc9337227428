#pragma once
// The encapsulator tests' fixture: a printer of either model with a spool job open, the job's
// bytes read back from the spool file, and builders of pages and rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/encap/pcldencp.h"
#include "engine/engine_test_support.h"
#include "inc/device_context.h"
#include "inc/page_data.h"
#include "inc/spool_job_state.h"
#include "inc/vp_cap.h"
#include "platform/spool/spool_admin.h"
#include "platform/spool/winspool.h"
#include "tests/support/pcl_job_decoder.h"

namespace qx::encap::test {

using namespace qx::engine::test;
using namespace std::string_literals;

// The PCL3GUI encapsulator with capability data changed for a test: device flags that
// neither shipped model sets, escape rows it leaves empty, and markers in the stream.
class FlaggedEncapsulator : public PCLEncapsulator {
public:
    using PCLEncapsulator::PCLEncapsulator;
    void AddDeviceFlags(DWORD flags) { encap.dwDeviceFlags |= flags; }
    void SetCompressionCaps(DWORD caps) { encap.dwCompressionCaps = caps; }
    void AddCommandCaps(DWORD caps) { encap.dwCommandCaps |= caps; }
    void SetEscapeRow(WORD row, const std::string& bytes)
    {
        escapes[row] = {static_cast<WORD>(pEscapeBlob.size()), static_cast<WORD>(bytes.size())};
        pEscapeBlob.insert(pEscapeBlob.end(), bytes.begin(), bytes.end());
    }
    void Mark(DeviceContext* dc, const std::string& marker) { ASSERT_EQ(Write(dc, marker), 0); }
    // The black-only area the page-scan map would report, in rows.
    void SetKArea(WORD start, WORD end)
    {
        wKAreaStart = start;
        wKAreaEnd = end;
    }
};

class EncapsulatorJob : public ::testing::TestWithParam<const char16_t*> {
protected:
    void SetUp() override
    {
        const std::u16string name = std::u16string(u"Encap ") + GetParam();
        InstallPrinter(name, GetParam());
        printer_ = OpenPrinter(name);
        ASSERT_EQ(VPCapabilities::VPCapGetPointer(caps_, *printer_), 0);
        ASSERT_TRUE(OpenPrinterW(name.c_str(), &state_.hPrinter, nullptr));
        WCHAR doc[] = u"job";
        WCHAR type[] = u"RAW";
        DOC_INFO_1W info{doc, nullptr, type};
        jobId_ = StartDocPrinterW(state_.hPrinter, 1, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(jobId_, 0u);
        dc_.pPrinter = printer_.get();
        dc_.pCapabilities = caps_;
        dc_.pSpoolJobState = &state_;
        dc_.dwSpoolerByName = 1;
        dc_.dwJobId = jobId_;
        dc_.wCopies = 1;
        std::strcpy(dc_.szJobId, "Report \"Q3\"\r\n@PJL SET X=1]");
        Encapsulator* made = nullptr;
        ASSERT_EQ(CreateEncapsulator(&made, caps_, *printer_), 0);
        encap_.reset(made);
    }

    // Replaces the encapsulator by one whose device flags have these bits as well, for
    // behaviour that neither shipped model switches on.
    void AddDeviceFlags(DWORD flags)
    {
        LONG status = 0;
        auto flagged = std::make_unique<FlaggedEncapsulator>(caps_, *printer_, &status);
        ASSERT_EQ(status, 0);
        flagged->AddDeviceFlags(flags);
        flagged_ = flagged.get();
        encap_ = std::move(flagged);
    }

    // The bytes between two markers written through the encapsulator.
    static std::string Between(const std::string& job, const std::string& open, const std::string& close)
    {
        const size_t start = job.find(open);
        const size_t end = start == std::string::npos ? start : job.find(close, start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "markers " << open << " " << close << " missing";
            return {};
        }
        return job.substr(start + open.size(), end - start - open.size());
    }

    void TearDown() override { ClosePrinter(state_.hPrinter); }

    // A fresh spool job and encapsulator, for tests that run a table of jobs.
    void NextJob()
    {
        TearDown();
        SetUp();
    }

    std::string FinishJob()
    {
        EndDocPrinter(state_.hPrinter);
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

    // The bytes of escape row n of the printer's capability data.
    std::string EscapeRow(WORD row) const
    {
        WORD size = 0;
        EXPECT_EQ(caps_->GetEscapeSize(&size), 0);
        std::vector<EscapeEntry> table(112);
        std::string blob(size, '\0');
        EXPECT_EQ(caps_->FillEscapeInfo(table.data(), reinterpret_cast<BYTE*>(blob.data())), 0);
        return blob.substr(table[row].wOffset, table[row].wLength);
    }

    static PUBLICPAGEDATA A4Page(WORD quality, WORD planes)
    {
        PUBLICPAGEDATA page{};
        page.abPrivate.wQuality = quality;
        page.abPrivate.wMediaId = 0x0C00;
        page.wPaperSize = 9;
        page.wSource = 7;
        page.printMode.wPlaneCount = planes;
        for (WORD p = 0; p < planes; ++p) {
            page.printMode.planes[p] = {2, 300, 300, 1};
        }
        return page;
    }

    // Sends one raster row: planeInk[p] is the first byte of plane row p (0: a blank plane
    // row); a row without ink is sent as a blank row.
    void SendRasterRow(const std::vector<BYTE>& planeInk, size_t rowBytes)
    {
        const bool blank = std::all_of(planeInk.begin(), planeInk.end(), [](BYTE b) { return b == 0; });
        const int count = static_cast<int>(planeInk.size());
        SHORT last = blank ? -1 : static_cast<SHORT>(count - 1);
        ASSERT_EQ(encap_->StartRowBlock(&dc_, count, 1, &last, 0), 0);
        std::vector<BYTE> row(rowBytes);
        for (SHORT p = 0; p <= last; ++p) {
            std::fill(row.begin(), row.end(), 0);
            row[0] = planeInk[static_cast<size_t>(p)];
            ASSERT_EQ(encap_->SendPlaneRow(&dc_, row.data(), static_cast<int>(row.size()), row[0] != 0 ? 1 : 0,
                                           static_cast<WORD>(p)),
                      0);
        }
    }

    void PrintPage(PUBLICPAGEDATA& page, const std::vector<std::vector<BYTE>>& rows, size_t rowBytes)
    {
        ASSERT_EQ(encap_->StartPageLog(&dc_, &page), 0);
        ASSERT_EQ(encap_->StartPage(&dc_, &page, 0, 0, 300), 0);
        RASTERMODE mode{page.printMode.wPlaneCount, {{300, 300, 1}, {300, 300, 1}}};
        ASSERT_EQ(encap_->BeginRaster(&dc_, &page, &mode, 0), 0);
        for (const auto& row : rows) {
            SendRasterRow(row, rowBytes);
        }
        ASSERT_EQ(encap_->EndPage(&dc_), 0);
        ASSERT_EQ(encap_->EndPageLog(&dc_), 0);
    }

    static qx::test::DecodedJob Decode(const std::string& job, size_t rowBytes)
    {
        const size_t widths[] = {rowBytes};
        return qx::test::DecodeJob({reinterpret_cast<const uint8_t*>(job.data()), job.size()}, widths);
    }

    std::unique_ptr<CSPerPrinter> printer_;
    VPCapabilities* caps_ = nullptr;
    SpoolJobState state_{};
    DWORD jobId_ = 0;
    DeviceContext dc_{};
    std::unique_ptr<Encapsulator> encap_;
    FlaggedEncapsulator* flagged_ = nullptr;
};

// A 13-inch row at 300 dots per inch, rounded up to whole dwords.
inline constexpr size_t kRowBytes300 = 488;

} // namespace qx::encap::test
