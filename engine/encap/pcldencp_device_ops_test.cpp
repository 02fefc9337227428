// Operations for devices other than the two printers here: whole bands, device text, the
// spare row slot, and the date numbers.
#include <chrono>

#include "engine/encap/encap_test_fixture.h"
#include "engine/encap/pcldencp_ostrel.h"
#include "inc/cpp_bitmap.h"

namespace {

using namespace qx::encap::test;
using namespace std::chrono;

// Pins the system clock so that date results can be checked against fixed numbers.
class DeviceOperations : public EncapsulatorJob {
protected:
    void TearDown() override
    {
        // The pinned clock is shared by the whole process, so it is released here, or a later test
        // would still see this one's date.
        qx::SetClockForTests(std::nullopt);
        EncapsulatorJob::TearDown();
    }

    // The time is one minute before midnight UTC, so a date taken in a zone ahead of UTC would
    // fall on the next day.
    static void PinClock(int year, unsigned month, unsigned day)
    {
        qx::SetClockForTests(sys_days(std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day)) +
                             hours(23) + minutes(59));
    }
};

TEST_P(DeviceOperations, BandsTextAndTheSpareRowSendNothingInEitherEncapsulator)
{
    LONG status = 0;
    // Built over the same capabilities and printer, but no job is started on it; the output
    // checked below belongs to encap_ alone.
    OstrelEncapsulator ostrel(caps_, *printer_, &status);
    ASSERT_EQ(status, 0);
    BITMAP_OBJ band;
    ASSERT_EQ(encap_->StartJob(&dc_), 0);
    const WCHAR text[] = u"Total";
    for (Encapsulator* encap : {encap_.get(), static_cast<Encapsulator*>(&ostrel)}) {
        EXPECT_EQ(encap->SendRowSpare(1, 2, 3, 4, 5, 6, 7), 0);
        EXPECT_EQ(encap->SendBlackBand(&dc_, &band), 0);
        EXPECT_EQ(encap->SendColourBand(&dc_, &band), 0);
        EXPECT_EQ(encap->SendText(&dc_, 10, 20, 48, text, 5), 0);
    }
    ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
    EXPECT_EQ(FinishJob(), JobHeader() + JobTrailer());
}

TEST_P(DeviceOperations, DateNumbersFollowTheClock)
{
    auto& pcl = static_cast<PCLEncapsulator&>(*encap_);
    PinClock(1993, 12, 31);
    EXPECT_EQ(pcl.GetDayNumber(), 0);
    PinClock(2024, 3, 1);
    // 30 years of 365 days make 10950, and 31 + 28 + 1 make 60: the expected number leaves leap
    // days out, even that of 2024.
    EXPECT_EQ(pcl.GetDayNumber(), 10950 + 60);
    // A date past the library's build: today's date, leap day counted.
    PinClock(2096, 3, 1);
    // Two year digits, then the day of the year in three: 31 + 29 + 1 = 61.
    EXPECT_EQ(pcl.GetDateCode(), 96061u);
}

TEST_P(DeviceOperations, ADateCodeBeforeTheLibraryWasMadeIsTheLibrarysDate)
{
    // From the clock alone the code would be 1001, so a value of 26001 or more has to come from
    // the library's file.
    PinClock(2001, 1, 1);
    const DWORD code = static_cast<PCLEncapsulator&>(*encap_).GetDateCode();
    EXPECT_GE(code, 26001u); // the library was built in 2026 or later
    EXPECT_LT(code, 100000u);
}

INSTANTIATE_TEST_SUITE_P(Models, DeviceOperations, ::testing::Values(kQx7Model, kQx5Model));

} // namespace
