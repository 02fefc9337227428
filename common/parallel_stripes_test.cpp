// Stripes cover the range exactly once whatever the thread count, and a failing stripe is
// reported only after every stripe has ended.
#include "common/parallel_stripes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(RunInStripes, EveryItemIsVisitedOnceInContiguousStripes)
{
    struct Case {
        size_t count;
        unsigned workers;
        size_t minimum;
        size_t stripes;
    };
    // One worker, a range too short for two stripes and an empty range stay on the caller.
    const Case cases[] = {{1000, 4, 10, 4}, {1000, 1, 10, 1}, {15, 4, 10, 1},
                          {0, 4, 10, 1},    {7, 16, 1, 7},    {1001, 3, 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, " << c.workers << " workers");
        std::vector<std::atomic<int>> visits(c.count);
        std::atomic<size_t> stripes = 0;
        qx::RunInStripes(c.count, c.workers, c.minimum, [&](size_t begin, size_t end) {
            ASSERT_LT(begin, end);
            ++stripes;
            for (size_t i = begin; i < end; ++i)
                ++visits[i];
        });
        EXPECT_EQ(stripes, c.count == 0 ? 0 : c.stripes);
        for (size_t i = 0; i < c.count; ++i)
            ASSERT_EQ(visits[i], 1) << "item " << i;
    }
}

TEST(RunInStripes, AFailingStripeIsThrownAfterTheOthersHaveEnded)
{
    std::atomic<int> finished = 0;
    const auto work = [&](size_t begin, size_t) {
        if (begin == 0)
            throw std::runtime_error("stripe failed");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++finished;
    };
    EXPECT_THROW(qx::RunInStripes(400, 4, 100, work), std::runtime_error);
    EXPECT_EQ(finished, 3);
}

} // namespace
