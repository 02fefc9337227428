/*
 * Checks blocks and collections against each other: what a request returns, what the collection's
 * byte count is afterwards, and how many locks remain. The collection tests come first and cover
 * the limit, deletion by block and by address, and destruction with locks open. The block tests
 * then cover misuse, resizing, alignment and chunked locking. Collections are declared before the
 * blocks they hand out and release what a test leaves in them.
 */
#include "common/csmemblock.h"
#include "common/csmemcollection.h"
#include "common/csmemapi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// The cases below depend on this value: 600000 held plus 400000 requested reaches it exactly.
constexpr DWORD kEngineLimit = 1000000;

TEST(CSMemCollectionTest, LimitAcceptsExactlyTheCeilingAndRefusesOneByteMore)
{
    struct Case {
        DWORD held;
        DWORD request;
        int32_t expected;
    };
    const Case cases[] = {
        {0, kEngineLimit, 0},
        {0, kEngineLimit + 1, CSMEMBLOCK_OVER_LIMIT},
        {600000, 400000, 0},
        {600000, 400001, CSMEMBLOCK_OVER_LIMIT},
        {999999, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        CSMemCollection collection(kEngineLimit);
        CSMemBlock* first = nullptr;
        if (c.held != 0) {
            ASSERT_EQ(collection.NewBlockA(c.held, 0, &first, "test", 1), 0);
        }
        // Starts non-null so that the check after a refusal shows that NewBlockA cleared it.
        CSMemBlock* block = reinterpret_cast<CSMemBlock*>(1);
        EXPECT_EQ(collection.NewBlockA(c.request, 0, &block, "test", 2), c.expected);
        EXPECT_EQ(block == nullptr, c.expected != 0);
        EXPECT_EQ(collection.GetAmountAllocated(), c.held + (c.expected == 0 ? c.request : 0));
        EXPECT_EQ(collection.GetAmountFree(), kEngineLimit - collection.GetAmountAllocated());
        EXPECT_EQ(collection.GetTotalAmount(), kEngineLimit);
    }
}

TEST(CSMemCollectionTest, NewBlockPtrThenDeleteBlockPtrRestoresTheAmount)
{
    CSMemCollection collection(kEngineLimit);
    CSMemBlock* kept = nullptr;
    ASSERT_EQ(collection.NewBlockA(1000, 0, &kept, "test", 1), 0);
    BYTE* address = nullptr;
    ASSERT_EQ(collection.NewBlockPtrA(5000, CSMEMBLOCK_ZERO_FILL, &address, "test", 2), 0);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address[0], 0);
    EXPECT_EQ(address[4999], 0);
    EXPECT_EQ(collection.GetAmountAllocated(), 6000u);
    // Gives back only this block's 5000 bytes; the 1000 of the kept block stay charged.
    EXPECT_EQ(collection.DeleteBlockPtr(address), 0);
    EXPECT_EQ(collection.GetAmountAllocated(), 1000u);
}

TEST(CSMemCollectionTest, DeleteBlockPtrOfABlockLockedTwiceFailsAndKeepsBothLocks)
{
    CSMemCollection collection;
    BYTE* address = nullptr;
    ASSERT_EQ(collection.NewBlockPtrA(64, 0, &address, "test", 1), 0);
    CSMemBlock* block = CSMemBlock::GetMemBlockObjPtr(address);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Lock(), address);

    EXPECT_EQ(collection.DeleteBlockPtr(address), CSMEMBLOCK_LOCKED);
    // FALSE and then TRUE shows that exactly two locks were left, so the failed deletion restored
    // the one it took.
    EXPECT_FALSE(block->Unlock());
    EXPECT_TRUE(block->Unlock());
    // DeleteBlockPtr takes off one lock, so the block is locked again to supply it.
    block->Lock();
    EXPECT_EQ(collection.DeleteBlockPtr(address), 0);
    EXPECT_EQ(collection.GetAmountAllocated(), 0u);
}

TEST(CSMemCollectionTest, BlocksOfAnotherCollectionOrNoBlockAreNotDeleted)
{
    CSMemCollection mine;
    CSMemCollection other;
    CSMemBlock* theirs = nullptr;
    ASSERT_EQ(other.NewBlockA(16, 0, &theirs, "test", 1), 0);
    BYTE* theirAddress = nullptr;
    ASSERT_EQ(other.NewBlockPtrA(16, 0, &theirAddress, "test", 2), 0);
    // A block without a collection, and below it an array whose address belongs to no memory
    // object.
    CSMemBlock loose(16, 0);
    BYTE notABlock[32] = {};

    EXPECT_EQ(mine.DeleteBlock(theirs), CSMEMBLOCK_NOT_IN_COLLECTION);
    EXPECT_EQ(mine.DeleteBlock(&loose), CSMEMBLOCK_NOT_IN_COLLECTION);
    EXPECT_EQ(mine.DeleteBlock(nullptr), CSMEMBLOCK_NOT_IN_COLLECTION);
    EXPECT_EQ(mine.DeleteBlockPtr(theirAddress), CSMEMBLOCK_NOT_IN_COLLECTION);
    EXPECT_EQ(mine.DeleteBlockPtr(notABlock + 16), CSMEMBLOCK_NOT_IN_COLLECTION);
    // The refused deletions must not have altered the other collection: its two blocks of 16 bytes
    // are still charged.
    EXPECT_EQ(other.GetAmountAllocated(), 32u);
    EXPECT_EQ(other.DeleteBlock(theirs), 0);
    EXPECT_EQ(other.DeleteBlockPtr(theirAddress), 0);
}

TEST(CSMemCollectionTest, DeleteAllBlocksKeepsLockedBlocksAndReportsThem)
{
    CSMemCollection collection;
    CSMemBlock* first = nullptr;
    CSMemBlock* last = nullptr;
    BYTE* locked = nullptr;
    ASSERT_EQ(collection.NewBlockA(10, 0, &first, "test", 1), 0);
    // Blocks are inserted at the head, so the list runs 30, 20, 10 and the locked block sits
    // between two that can go. The walk has to pass it and still free the one behind it.
    ASSERT_EQ(collection.NewBlockPtrA(20, 0, &locked, "test", 2), 0);
    ASSERT_EQ(collection.NewBlockA(30, 0, &last, "test", 3), 0);

    EXPECT_EQ(collection.DeleteAllBlocks(), CSMEMBLOCK_LOCKED);
    EXPECT_EQ(collection.GetAmountAllocated(), 20u);
    EXPECT_EQ(collection.DeleteBlockPtr(locked), 0);
    EXPECT_EQ(collection.DeleteAllBlocks(), 0);
}

TEST(CSMemCollectionTest, DestroyingACollectionReleasesBlocksStillLocked)
{
    // The sanitizer build's leak check fails this test if anything is left behind.
    auto* collection = new CSMemCollection(kEngineLimit);
    ASSERT_NE(collection, nullptr);
    BYTE* address = nullptr;
    CSMemBlock* block = nullptr;
    ASSERT_EQ(collection->NewBlockPtrA(100, 0, &address, "test", 1), 0);
    ASSERT_EQ(collection->NewBlockA(200, 0, &block, "test", 2), 0);
    // Three locks in all are open when the collection is deleted: one from NewBlockPtrA and two
    // from here.
    ASSERT_NE(block->Lock(), nullptr);
    ASSERT_NE(block->Lock(), nullptr);
    delete collection;
    EXPECT_EQ(CSValidHeap(), 0);
}

TEST(CSMemCollectionTest, UnlimitedCountCannotWrapAround)
{
    CSMemCollection collection;
    // Charges the count directly, without any storage. Adding 0x20 would make 0x100000010, which a
    // 32-bit sum would hold as 0x10.
    EXPECT_EQ(collection.IncAllocation(0xFFFFFFF0u), 0);
    EXPECT_EQ(collection.IncAllocation(0x20), CSMEMBLOCK_OVER_LIMIT);
    EXPECT_EQ(collection.GetAmountAllocated(), 0xFFFFFFF0u);
    EXPECT_GE(collection.GetTotalAmount(), collection.GetAmountAllocated());
    // No block stands behind this charge, so it is taken back by hand.
    collection.DecAllocation(0xFFFFFFF0u);
    EXPECT_EQ(collection.GetAmountAllocated(), 0u);
}

TEST(CSMemBlockTest, EachMisuseGivesItsStatus)
{
    // Without storage, Lock gives null and Unlock reports TRUE, because no lock remains.
    CSMemBlock empty;
    EXPECT_EQ(empty.Allocate(0, 0, nullptr, 0), CSMEMBLOCK_REFUSED);
    EXPECT_EQ(empty.Free(), CSMEMBLOCK_NO_STORAGE);
    EXPECT_EQ(empty.ReAllocate(0, 0), CSMEMBLOCK_REFUSED);
    EXPECT_EQ(empty.Lock(), nullptr);
    EXPECT_TRUE(empty.Unlock());
    EXPECT_FALSE(empty.Valid());

    CSMemBlock block(32, 0);
    EXPECT_TRUE(block.Valid());
    EXPECT_EQ(block.Allocate(16, 0, nullptr, 0), CSMEMBLOCK_REFUSED);
    ASSERT_NE(block.Lock(), nullptr);
    EXPECT_EQ(block.Free(), CSMEMBLOCK_LOCKED);
    EXPECT_EQ(block.ReAllocate(64, 0), CSMEMBLOCK_LOCKED);
    EXPECT_TRUE(block.Unlock());
    EXPECT_EQ(block.Free(), 0);
    EXPECT_EQ(block.GetSize(), 0u);
}

TEST(CSMemBlockTest, ReAllocateWithoutStorageAllocates)
{
    CSMemBlock block;
    // With no storage present, ReAllocate passes its options on to Allocate, so the zero fill
    // covers all 24 bytes.
    EXPECT_EQ(block.ReAllocate(24, CSMEMBLOCK_ZERO_FILL), 0);
    EXPECT_EQ(block.GetSize(), 24u);
    BYTE* bytes = block.Lock();
    EXPECT_EQ(std::memcmp(bytes, std::string(24, '\0').data(), 24), 0);
    block.Unlock();
}

TEST(CSMemBlockTest, GrowingAZeroFillBlockZeroesOnlyTheAddedBytes)
{
    CSMemCollection collection;
    CSMemBlock* block = nullptr;
    ASSERT_EQ(collection.NewBlockA(16, CSMEMBLOCK_ZERO_FILL, &block, "test", 1), 0);
    // Marks the old bytes, so that the loop can tell the kept bytes 0 to 15 from the added, zeroed
    // bytes 16 to 4095.
    block->Set(0xAB);
    ASSERT_EQ(block->ReAllocate(4096, CSMEMBLOCK_ZERO_FILL), 0);
    EXPECT_EQ(collection.GetAmountAllocated(), 4096u);
    const BYTE* bytes = block->Lock();
    for (DWORD i = 0; i < 4096; ++i)
        ASSERT_EQ(bytes[i], i < 16 ? 0xAB : 0x00) << i;
    block->Unlock();

    // Shrinking credits 4096 - 8 = 4088 bytes back.
    ASSERT_EQ(block->ReAllocate(8, 0), 0);
    EXPECT_EQ(collection.GetAmountAllocated(), 8u);
}

TEST(CSMemBlockTest, ReAllocateBeyondTheLimitIsRefusedAndChangesNothing)
{
    CSMemCollection collection(100);
    CSMemBlock* block = nullptr;
    ASSERT_EQ(collection.NewBlockA(60, 0, &block, "test", 1), 0);
    // Needs 41 more bytes where 40 are free; the accepted call below asks for exactly those 40.
    EXPECT_EQ(block->ReAllocate(101, 0), CSMEMBLOCK_OVER_LIMIT);
    EXPECT_EQ(block->GetSize(), 60u);
    EXPECT_EQ(collection.GetAmountAllocated(), 60u);
    EXPECT_EQ(block->ReAllocate(100, 0), 0);
    EXPECT_EQ(collection.GetAmountFree(), 0u);
}

TEST(CSMemBlockTest, AlignmentOptionsAlignTheAddress)
{
    struct Case {
        DWORD options;
        uintptr_t alignment;
    };
    const Case cases[] = {{CSMEMBLOCK_ALIGN_2, 2}, {CSMEMBLOCK_ALIGN_4, 4}, {CSMEMBLOCK_ALIGN_8 | CSMEMBLOCK_ZERO_FILL, 8},
                          {CSMEMBLOCK_ALIGN_64, 64}};
    for (const Case& c : cases) {
        // Sizes 40 to 47 are tried for each option, so that one address aligned by chance does not
        // settle the result.
        for (int attempt = 0; attempt < 8; ++attempt) {
            CSMemBlock block(40 + attempt, c.options);
            const BYTE* bytes = block.Lock();
            ASSERT_NE(bytes, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % c.alignment, 0u) << c.options;
            block.Unlock();
        }
    }
}

TEST(CSMemBlockTest, LockInChunksHandsOutConsecutiveAreasUnderOneLock)
{
    CSMemBlock block(100, 0);
    BYTE* base = nullptr;
    BYTE* first = nullptr;
    BYTE* second = nullptr;
    BYTE* third = nullptr;
    // The lengths carry the u suffix because they are read back as DWORD, and the final 0u ends
    // the list.
    block.LockInChunks(&base, 10, &first, 20u, &second, 30u, &third, 0u);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(first, base);
    EXPECT_EQ(second, base + 10);
    EXPECT_EQ(third, base + 30);
    // TRUE after a single Unlock shows that all the areas shared one lock.
    EXPECT_TRUE(block.Unlock());

    CSMemBlock empty;
    // Preset to non-null so that a null afterwards must have been written by the call. Without
    // storage the chunk list is not read, so second is not checked.
    base = first = second = reinterpret_cast<BYTE*>(1);
    empty.LockInChunks(&base, 0, &first, 8u, &second, 0u);
    EXPECT_EQ(base, nullptr);
    EXPECT_EQ(first, nullptr);
}

TEST(CSMemBlockTest, BlocksMadeWithNewLeadBackFromTheirAddress)
{
    std::unique_ptr<CSMemBlock> block(new CSMemBlock(48, CSMEMBLOCK_ALIGN_64));
    ASSERT_NE(block, nullptr);
    BYTE* bytes = block->Lock();
    EXPECT_EQ(CSMemBlock::GetMemBlockObjPtr(bytes), block.get());
    block->Set(0x11);
    EXPECT_EQ(bytes[47], 0x11);
    block->Unlock();
    EXPECT_EQ(CSMemBlock::GetMemBlockObjPtr(nullptr), nullptr);
}

} // namespace
