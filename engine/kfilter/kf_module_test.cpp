// The filter's holder: configuration kept or replaced, failures, pending and flushed rows.
#include "engine/kfilter/kf_module.h"

#include <gtest/gtest.h>

#include "engine/kfilter/kf_test_raster.h"

namespace qx::kfilter::test {
namespace {

// The fixture's planes vector feeds each configuration, so a test that edits it changes what the
// next Configure sees. Two levels at one resolution give one black and three colour rows, the
// shape Black builds, with 8 bytes or 64 dots per row.
class KFModuleTest : public ::testing::Test {
protected:
    KFConfiguration Configuration(uint32_t printMode = 21) const
    {
        return {planes.data(), 4, printMode, 0, 8, 8};
    }
    Raster Black() { return std::move(Raster(1, 8, 3, 8).Dots(0, 0, 64)); }
    int32_t Process(Raster row)
    {
        // Starts at -1 so that a call which failed to write the count would show up.
        int32_t produced = -1;
        EXPECT_EQ(module.Process(row.get(), &produced), 0);
        return produced;
    }

    std::vector<ILPlaneDesc> planes = Planes(2, 600, 2, 600);
    KFModule module;
};

TEST_F(KFModuleTest, AnUnchangedConfigurationKeepsTheHeldRow)
{
    ASSERT_EQ(module.Configure(Configuration()), 0);
    EXPECT_EQ(Process(Black()), 0);
    EXPECT_TRUE(module.Pending());
    // Equal planes at another address: the comparison has to go by value to keep the context.
    std::vector<ILPlaneDesc> copy = planes;
    KFConfiguration same = Configuration();
    same.planes = copy.data();
    ASSERT_EQ(module.Configure(same), 0);
    // A count of 1 is possible only if the first row survived the second Configure.
    EXPECT_EQ(Process(Black()), 1);
    ASSERT_EQ(module.Configure(Configuration(20)), 0);
    EXPECT_EQ(Process(Black()), 0) << "a new configuration starts without a held row";
}

TEST_F(KFModuleTest, FlushGivesTheHeldRowAndClearsPending)
{
    ASSERT_EQ(module.Configure(Configuration()), 0);
    EXPECT_EQ(Process(Black()), 0);
    Raster out(1, 8, 3, 8);
    int32_t produced = -1;
    ASSERT_EQ(module.Flush(out.get(), &produced), 0);
    EXPECT_EQ(produced, 1);
    // All 64 black dots come back as they went in.
    EXPECT_EQ(out.DotsOf(0).size(), 64u);
    EXPECT_FALSE(module.Pending());
    // A second flush succeeds but has nothing left to give.
    ASSERT_EQ(module.Flush(out.get(), &produced), 0);
    EXPECT_EQ(produced, 0);
}

TEST_F(KFModuleTest, AFailedConfigurationLeavesNoContext)
{
    ASSERT_EQ(module.Configure(Configuration()), 0);
    // KFGetBuffSize still returns a size for five levels, so the refusal comes from KFInit after
    // the block exists, and the module has to release it again.
    planes[1].levels = 5;
    EXPECT_EQ(module.Configure(Configuration()), kKFRefused);
    Raster row = Black();
    int32_t produced = -1;
    EXPECT_EQ(module.Process(row.get(), &produced), kKFRefused);
    // The count is reset even when the call is refused.
    EXPECT_EQ(produced, 0);
    EXPECT_EQ(module.Flush(row.get(), &produced), kKFRefused);
    KFConfiguration threePlanes = Configuration();
    threePlanes.planeCount = 3;
    EXPECT_EQ(module.Configure(threePlanes), kKFRefused);
}

} // namespace
} // namespace qx::kfilter::test
