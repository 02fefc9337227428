// Memory, swap file and record output of the render buffer.
#include <gtest/gtest.h>

#include "common/c32/csfile.h"
#include "common/csmemblock.h"
#include "render/memory/rb_services.h"
#include "render/rb_status.h"
#include "render/test/rb_test_support.h"

namespace qx::render::test {
namespace {

// RBAllocate clears both outputs before it looks at the size, so a zero request returns 0 with
// nulls for each kind. The test starts from non-null pointers to show that they are really
// overwritten.
TEST(RBMemory, ZeroBytesGiveNothingForEveryKind)
{
    RenderJob job;
    for (WORD kind : {kMemGeneral, kMemTables, kMemRecords}) {
        CSMemBlock* block = reinterpret_cast<CSMemBlock*>(1);
        void* address = &job;
        EXPECT_EQ(RBAllocate(&job.dc, &block, &address, kind, 0), 0);
        EXPECT_EQ(block, nullptr);
        EXPECT_EQ(address, nullptr);
    }
}

// The two records take 80000 of the 100000 bytes, so at most 20000 stay free and the request for
// 50000 is refused at first. MakeRoom then asks the first list for the missing 30000 or more, and
// the second attempt succeeds.
TEST(RBMemory, RecordMemoryIsMadeByTheFirstListBeforeTheSecondIsAsked)
{
    RenderJob job(100000);
    PAGESTUFFtag first = Page(2, 100, 100), second = Page(2, 100, 100);
    second.bList = 2;
    RecordedPage a(job, first), b(job, second);
    // Two band records of 40000 bytes fill most of the ceiling in the first list.
    for (WORD band = 0; band < 2; ++band) {
        // Record lengths travel as WORD, so a single record cannot exceed 65535 bytes; filling
        // 80000 takes two bands.
        Bytes record(40000);
        RPLBandHeader header{};
        header.hdr = {static_cast<DWORD>(band + 1), kRPLBand, band, 40000};
        std::memcpy(record.data(), &header, sizeof header);
        ASSERT_EQ(RLWriteBlock(&a.list, record.data(), 40000, 0x30000), 0);
    }
    CSMemBlock* block = nullptr;
    void* address = nullptr;
    ASSERT_GE(RBAllocate(&job.dc, &block, &address, kMemRecords, 50000), 0);
    EXPECT_NE(address, nullptr);
    EXPECT_NE(a.list.bands[0].swapPosition | a.list.bands[1].swapPosition, 0u) << "swapped out to make room";
    RBFree(&job.dc, &block, kMemRecords);
    // The refused first attempt leaves no error behind, because RBAllocate reports one only after
    // the retry has failed too.
    EXPECT_EQ(job.dc.lLastError, 0);
}

// The request is larger than the whole ceiling, so no swapping could satisfy it. Both attempts
// fail, and the error is set after the second.
TEST(RBMemory, RecordMemoryBeyondWhatCanBeFreedFails)
{
    RenderJob job(1000);
    CSMemBlock* block = nullptr;
    void* address = nullptr;
    EXPECT_LT(RBAllocate(&job.dc, &block, &address, kMemRecords, 5000), 0);
    EXPECT_EQ(job.dc.lLastError, kRBNoMemory);
}

TEST(RBSwap, AppendsAndReadsBack)
{
    RenderJob job;
    const Bytes ten(10, 1), twenty(20, 2);
    EXPECT_EQ(RBSwapOut(&job.dc, ten.data(), 10), 0);
    EXPECT_EQ(RBSwapOut(&job.dc, twenty.data(), 20), 10);
    EXPECT_EQ(job.dc.dwSwapSize, 30u);
    Bytes back(20);
    EXPECT_EQ(RBSwapIn(&job.dc, back.data(), 10, 20), 1);
    EXPECT_EQ(back, twenty);
    // Bytes 25 to 44 are asked for, but the file ends at 30. RBSwapIn reports the failure without
    // deleting the file, unlike a failed write.
    EXPECT_EQ(RBSwapIn(&job.dc, back.data(), 25, 20), 0) << "a short read";
    EXPECT_EQ(job.dc.lLastError, kRLFailed);
    EXPECT_NE(job.dc.pSwapFile, nullptr) << "the file's owner deletes it";
}

TEST(RBSwap, AFileThatDoesNotMatchItsSizeFailsAndGoes)
{
    RenderJob job;
    const Bytes ten(10, 1);
    ASSERT_EQ(RBSwapOut(&job.dc, ten.data(), 10), 0);
    // The file holds 10 bytes while the recorded size says 4. A mismatch with a non-zero size
    // fails at once; only a recorded size of 0 would lead to a reopen and a second look at the
    // end.
    job.dc.dwSwapSize = 4;
    EXPECT_EQ(RBSwapOut(&job.dc, ten.data(), 10), -1);
    EXPECT_EQ(job.dc.lLastError, kRBWriteFailed);
    EXPECT_EQ(job.dc.pSwapFile, nullptr);
    // RBSwapOut does not create a file, so after the deletion each further call fails on the null
    // pointer.
    EXPECT_EQ(RBSwapOut(&job.dc, ten.data(), 10), -1) << "the swap file stays gone";
}

TEST(RBWrite, ListModeNeedsAListOfThePage)
{
    RenderJob job;
    DWORD position = 0;
    const Bytes bytes(12);
    // Outside spool mode only selectors 1 and 2 can name a list; 3 is refused before any list is
    // touched.
    EXPECT_EQ(RBWriteData(3, &job.dc, bytes.data(), 12, &position), kRBBadSelector);
    EXPECT_EQ(job.dc.lLastError, kRBBadSelector);
}

} // namespace
} // namespace qx::render::test
