// The drawing-call profiler's counters, switches and result strings.
#include <gtest/gtest.h>

#include <string>

#include "common/c32/percis.h"
#include "inc/ddi_profiler.h"

namespace {

TEST(DDIProfiler, CountsStopAtTheTopAndSwitchesComeFromTheStore)
{
    PerPrinterErr error = PerPrinterOK;
    PerDDIProfiler store(error);
    ASSERT_EQ(error, PerPrinterOK);
    // Must be stored before the first SCFunc call, because that call reads the switches for the
    // rest of the process.
    store.StoreWord(u"FillPath", 1);

    DWORD counters[kDDIProfilerFunctions];
    DDIProfiler::Init(counters);
    EXPECT_EQ(DDIProfiler::IncrementCount(0, counters), 1u);
    // Starts at the top value, so one more call shows that the count stays there.
    counters[3] = 0xFFFFFFFF;
    EXPECT_EQ(DDIProfiler::IncrementCount(3, counters), 0xFFFFFFFFu);
    // 16 is the first index past the sixteen names and must not touch the array.
    EXPECT_EQ(DDIProfiler::IncrementCount(16, counters), 0u);

    // FillPath stands at position 10 in the name table.
    EXPECT_TRUE(DDIProfiler::SCFunc(10));
    EXPECT_FALSE(DDIProfiler::SCFunc(0));
    // Read once per process: a later change is not seen.
    store.StoreWord(u"StretchDIB", 1);
    EXPECT_FALSE(DDIProfiler::SCFunc(0));

    WCHAR out[32];
    EXPECT_EQ(std::u16string(DDIProfiler::GetResultString(0, counters, out, 32)), u"StretchDIB=1");
    counters[10] = 42;
    EXPECT_EQ(std::u16string(DDIProfiler::GetResultString(10, counters, out, 32)), u"FillPath=42(SC)");
    // A size of 6 includes the terminator, which leaves five characters of the text.
    EXPECT_EQ(std::u16string(DDIProfiler::GetResultString(10, counters, out, 6)), u"FillP");
    // Counter 5 was cleared and never raised, so its result is empty.
    EXPECT_EQ(std::u16string(DDIProfiler::GetResultString(5, counters, out, 32)), u"");
}

} // namespace
