#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/encap/encap_test_fixture.h"
#include "inc/vp_registry.h"

namespace {

using namespace qx::encap::test;

class CancelledJob : public EncapsulatorJob {
protected:
    static constexpr int kPlanes = 4;

    void StartRasterPage()
    {
        ASSERT_EQ(encap_->StartJob(&dc_), 0);
        ASSERT_EQ(encap_->StartPageLog(&dc_, &page_), 0);
        ASSERT_EQ(encap_->StartPage(&dc_, &page_, 0, 0, 300), 0);
        RASTERMODE mode{kPlanes, {{300, 300, 1}, {300, 300, 1}, {300, 300, 1}, {300, 300, 1}}};
        ASSERT_EQ(encap_->BeginRaster(&dc_, &page_, &mode, 0), 0);
    }

    // Row r of the page: every plane row full of bytes that change from byte to byte, so each
    // row costs about its full width on the wire.
    LONG SendRow(int r)
    {
        SHORT last = kPlanes - 1;
        LONG status = encap_->StartRowBlock(&dc_, kPlanes, 1, &last, 0);
        std::vector<BYTE> row(kRowBytes300);
        for (WORD p = 0; p < kPlanes && status == 0; ++p) {
            for (size_t i = 0; i < row.size(); ++i) {
                row[i] = static_cast<BYTE>(i * 7 + static_cast<size_t>(r) * 13 + p * 29);
            }
            status = encap_->SendPlaneRow(&dc_, row.data(), static_cast<int>(row.size()), 1, p);
        }
        return status;
    }

    PUBLICPAGEDATA page_ = A4Page(1, kPlanes);
};

TEST_P(CancelledJob, ACancelFromAnotherThreadMidPageEndsTheStreamWithTheResetAlone)
{
    VirtualPrinter* vp = nullptr;
    ASSERT_EQ(VPGetPointer(printer_.get(), &vp), 0);
    StartRasterPage();
    std::atomic<int> rowsSent{0};
    std::thread canceller([&] {
        while (rowsSent < 50) {
            std::this_thread::yield();
        }
        JvxSetCancelState(printer_.get(), 0, 1);
    });
    LONG status = 0;
    int rows = 0;
    for (; rows < 1000000 && status == 0; ++rows) {
        status = SendRow(rows);
        rowsSent = rows + 1;
    }
    canceller.join();
    EXPECT_EQ(status, kJobCancelled);
    ASSERT_EQ(encap_->EndJob(&dc_, 1), 0);
    const std::string cancelled = FinishJob();
    ASSERT_EQ(JvxSetCancelState(printer_.get(), 0, 0), 0);

    // The same page, not cancelled, as far as the cancelled one got and beyond.
    NextJob();
    StartRasterPage();
    for (int r = 0; r < rows + 100; ++r) {
        ASSERT_EQ(SendRow(r), 0);
    }
    ASSERT_EQ(encap_->EndPage(&dc_), 0);
    ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
    const std::string whole = FinishJob();
    ASSERT_EQ(VPDestroy(vp), 0);

    const std::string reset = std::string(1200, '\0') + "\033E\033%-12345X";
    ASSERT_GT(cancelled.size(), reset.size());
    EXPECT_EQ(cancelled.substr(cancelled.size() - reset.size()), reset);
    // Before the reset: only bytes that left before the cancel, in the order of the whole job,
    // and some of the page's rows among them.
    const std::string sent = cancelled.substr(0, cancelled.size() - reset.size());
    EXPECT_EQ(whole.substr(0, sent.size()), sent);
    EXPECT_GT(sent.size(), whole.find("\033*b9M"));
    EXPECT_LT(sent.size(), whole.size() - JobTrailer().size());
}

INSTANTIATE_TEST_SUITE_P(Models, CancelledJob, ::testing::Values(kQx7Model, kQx5Model));

} // namespace
