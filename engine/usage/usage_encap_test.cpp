// The usage log as the encapsulator writes it at the end of each page.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/c32/percis.h"
#include "engine/encap/pcldencp.h"
#include "engine/engine_test_support.h"
#include "inc/page_data.h"
#include "inc/spool_job_state.h"
#include "inc/vp_cap.h"
#include "platform/spool/winspool.h"
#include "platform/win/machine_root.h"

namespace {

using namespace qx::engine::test;

// Prints through a real encapsulator into an open spool job. dc_ holds plain pointers to other
// members, so they must stay alive while pages are printed; encap_ is declared last and is
// therefore destroyed first.
class UsageEncapsulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallPrinter(u"Usage encap QX7", kQx7Model);
        printer_ = OpenPrinter(u"Usage encap QX7");
        ASSERT_EQ(VPCapabilities::VPCapGetPointer(caps_, *printer_), 0);
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The directory carries the test's name, so the tests do not see each other's logs.
        directory_ = qx::MachineDirectory(("usage-encap-" + test).c_str());
        PerPrinterErr error = PerPrinterOK;
        PerPUMP store(error);
        ASSERT_EQ(store.StoreStr(u"LogFileDir", Wide(directory_.string()).c_str()), PerPrinterOK);
        // An earlier test may have left the switch behind; deleting it lets each test start with
        // it unset.
        store.Delete(u"Log");
        ASSERT_TRUE(OpenPrinterW(u"Usage encap QX7", &state_.hPrinter, nullptr));
        WCHAR doc[] = u"job";
        WCHAR type[] = u"RAW";
        DOC_INFO_1W info{doc, nullptr, type};
        dc_.dwJobId = StartDocPrinterW(state_.hPrinter, 1, reinterpret_cast<LPBYTE>(&info));
        dc_.pPrinter = printer_.get();
        dc_.pCapabilities = caps_;
        dc_.pSpoolJobState = &state_;
        dc_.dwSpoolerByName = 1;
        dc_.wCopies = 1;
        dc_.pPageData = &page_;
        page_.abPrivate.wQuality = 1;
        page_.abPrivate.wMediaId = 0x0C00;
        page_.wPaperSize = 9;
        page_.wSource = 7;
        page_.printMode.wPlaneCount = 1;
        page_.printMode.planes[0] = {2, 300, 300, 1};
        Encapsulator* made = nullptr;
        ASSERT_EQ(CreateEncapsulator(&made, caps_, *printer_), 0);
        encap_.reset(made);
    }

    void TearDown() override
    {
        EndDocPrinter(state_.hPrinter);
        ClosePrinter(state_.hPrinter);
    }

    static void SetLog(WORD on)
    {
        PerPrinterErr error = PerPrinterOK;
        PerPUMP store(error);
        ASSERT_EQ(store.StoreWord(u"Log", on), PerPrinterOK);
    }

    // Two pages, each of two rows with 12 dots before the last byte.
    void PrintTwoPages()
    {
        // The calls nest: StartPageLog and EndPageLog enclose StartPage and EndPage, and the rows
        // go between BeginRaster and EndPage.
        ASSERT_EQ(encap_->StartJob(&dc_), 0);
        for (int page = 0; page < 2; ++page) {
            ASSERT_EQ(encap_->StartPageLog(&dc_, &page_), 0);
            ASSERT_EQ(encap_->StartPage(&dc_, &page_, 0, 0, 300), 0);
            RASTERMODE mode{1, {{300, 300, 1}}};
            ASSERT_EQ(encap_->BeginRaster(&dc_, &page_, &mode, 0), 0);
            for (int row = 0; row < 2; ++row) {
                // Only the first two bytes count, 8 + 4 dots, so two rows make 24 a page.
                BYTE bytes[] = {0xFF, 0x0F, 0xFF};
                // The block has a single row, so its last index is 0; the first colour row, 1,
                // lies beyond it, which makes the row black.
                SHORT last = 0;
                ASSERT_EQ(encap_->StartRowBlock(&dc_, 1, 1, &last, 0), 0);
                ASSERT_EQ(encap_->SendPlaneRow(&dc_, bytes, sizeof bytes, 1, 0), 0);
            }
            ASSERT_EQ(encap_->EndPage(&dc_), 0);
            ASSERT_EQ(encap_->EndPageLog(&dc_), 0);
        }
        ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
    }

    std::vector<BYTE> LogBytes() const
    {
        // A missing file leaves the stream unopened and gives an empty vector.
        std::ifstream file(directory_ / "QELTAFRC.log", std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    std::unique_ptr<CSPerPrinter> printer_;
    VPCapabilities* caps_ = nullptr;
    std::filesystem::path directory_;
    SpoolJobState state_{};
    PUBLICPAGEDATA page_{};
    DeviceContext dc_{};
    std::unique_ptr<Encapsulator> encap_;
};

TEST_F(UsageEncapsulatorTest, SwitchedOffWritesNoFile)
{
    // The first run has no Log value at all and the second an explicit 0; both must leave the
    // directory empty.
    PrintTwoPages();
    EXPECT_TRUE(std::filesystem::is_empty(directory_));
    SetLog(0);
    PrintTwoPages();
    EXPECT_TRUE(std::filesystem::is_empty(directory_));
}

TEST_F(UsageEncapsulatorTest, EachPageEndsWithItsDotCount)
{
    SetLog(1);
    PrintTwoPages();
    const std::vector<BYTE> log = LogBytes();
    // Adds up to 278 bytes, which are skipped to reach the first record.
    constexpr size_t kHeader = 2 + 22 + 82 + 42 + 130;
    ASSERT_GT(log.size(), kHeader);
    const std::vector<BYTE> records(log.begin() + kHeader, log.end());
    ASSERT_EQ(records.size() % 2, 1u); // the first record carries the extra 0xFF
    // With the first record one byte longer, a total of 101 would split into 51 and 50, so the
    // second would start at (101 + 1) / 2 = 51.
    const size_t second = (records.size() + 1) / 2;
    EXPECT_EQ((std::vector<BYTE>(records.begin(), records.begin() + 2)), (std::vector<BYTE>{0x00, 0xFF}));
    EXPECT_EQ(records[second], 0x00);
    EXPECT_NE(records[second + 1], 0xFF);
    // The last four bytes are 24 in little-endian order, two rows of 12 dots. Both pages must end
    // in 24; 48 on the second would mean that the totals ran on from the first.
    const std::vector<BYTE> dotField{'/', 4, 24, 0, 0, 0};
    for (const size_t end : {second, records.size()}) {
        EXPECT_EQ((std::vector<BYTE>(records.begin() + static_cast<long>(end - 6), records.begin() + static_cast<long>(end))),
                  dotField);
    }
}

} // namespace
