// Helpers make a block present ahead of its filler, never further ahead than the lead.
#include "common/page_populator.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

constexpr size_t kMiB = size_t{1} << 20;

// Gives each test a fresh private mapping, whose pages are not resident until something touches
// them.
class PagePopulatorTest : public testing::Test {
protected:
    void SetUp() override
    {
        void* block = mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(block, MAP_FAILED);
        block_ = static_cast<unsigned char*>(block);
    }
    void TearDown() override { munmap(block_, kBlock); }

    // The first byte past the last resident page, 0 when none is.
    size_t ResidentEnd() const
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> resident(kBlock / page);
        if (mincore(block_, kBlock, resident.data()) != 0)
            return 0;
        // Scanning from the end finds how far populating went; gaps below that page go unnoticed.
        // Only bit 0 of each entry tells residency.
        for (size_t i = resident.size(); i > 0; --i)
            if (resident[i - 1] & 1)
                return i * page;
        return 0;
    }

    static constexpr size_t kBlock = 24 * kMiB;
    unsigned char* block_ = nullptr;
};

TEST_F(PagePopulatorTest, PagesArePresentOnlyUpToTheLeadPastWhatWasFilled)
{
    constexpr size_t kLead = 4 * kMiB;
    // A slice has only to start within the lead, so its end may lie up to one slice beyond.
    constexpr size_t kSlack = qx::PagePopulator::kSliceBytes;
    qx::PagePopulator populator(block_, kBlock, 3, kLead);
    populator.AwaitSettledForTests();
    EXPECT_LE(ResidentEnd(), kLead + kSlack) << "a size announced but never filled costs more than the lead";
    if (ResidentEnd() < kLead)
        GTEST_SKIP() << "the kernel does not populate on advice";

    constexpr size_t kFilled = 8 * kMiB;
    // The bytes are written before they are reported, as Reached expects; the helpers may then go
    // on to 8 + 4 = 12 MiB.
    std::fill(block_, block_ + kFilled, 0xA5);
    populator.Reached(kFilled);
    populator.AwaitSettledForTests();
    EXPECT_GE(ResidentEnd(), kFilled + kLead);
    EXPECT_LE(ResidentEnd(), kFilled + kLead + kSlack);
    populator.Stop();
    // Counting reads the whole block and so touches its pages, which is why residency is measured
    // first.
    EXPECT_EQ(std::count(block_, block_ + kFilled, 0xA5), static_cast<std::ptrdiff_t>(kFilled));
    EXPECT_EQ(std::count(block_ + kFilled, block_ + kBlock, 0), static_cast<std::ptrdiff_t>(kBlock - kFilled));
}

TEST_F(PagePopulatorTest, WithoutHelpersNothingIsTouched)
{
    // The lead spans the whole block, so only the lack of helpers keeps the pages untouched;
    // Reached and the wait both return at once.
    qx::PagePopulator populator(block_, kBlock, 0, kBlock);
    populator.Reached(kMiB);
    populator.AwaitSettledForTests();
    EXPECT_EQ(ResidentEnd(), 0u);
}

} // namespace
