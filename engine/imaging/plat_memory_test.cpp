/*
 * Checks zero filling, resizing, overlapping copies and the guard words of memory blocks. The
 * guard tests reach the words through the locked address: the leading one 4 bytes before it, the
 * trailing one straight after the caller's bytes.
 */
#include "engine/imaging/plat_memory.h"

#include "engine/imaging/plat_status.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(PlatMemory, AllocatesZeroedAndGrowsWithZeros)
{
    auto* bytes = static_cast<unsigned char*>(PlatMemAlloc(16));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i], 0);
    // A nonzero fill lets the checks below tell kept bytes (up to 15) from newly zeroed ones (from
    // 16).
    std::memset(bytes, 0x5A, 16);
    bytes = static_cast<unsigned char*>(PlatMemRealloc(bytes, 4096));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[15], 0x5A);
    EXPECT_EQ(bytes[16], 0);
    EXPECT_EQ(bytes[4095], 0);
    PlatMemFree(bytes);
}

TEST(PlatMemory, CopiesOverlappingAreas)
{
    char text[] = "abcdefgh";
    // Moves "abcde" two places to the right over itself. A plain forward byte copy would reread
    // bytes already overwritten and give "abababah".
    EXPECT_EQ(PlatCopyMemory(text, text + 2, 5), 5u);
    EXPECT_STREQ(text, "ababcdeh");
    EXPECT_EQ(PlatZeroMemory(text, 3), 0);
    EXPECT_EQ(text[2], 0);
}

TEST(PlatMemory, GuardedBlockLocksBehindItsGuard)
{
    HGLOBAL handle = nullptr;
    ASSERT_EQ(PlatAllocGuarded(10, &handle), kPlatOk);
    void* pointer = nullptr;
    ASSERT_EQ(PlatLockGuarded(handle, &pointer), kPlatOk);
    uint32_t leading = 0;
    uint32_t trailing = 0;
    std::memcpy(&leading, static_cast<unsigned char*>(pointer) - 4, 4);
    // The trailing guard starts at offset 10, which is not a multiple of 4, hence memcpy.
    std::memcpy(&trailing, static_cast<unsigned char*>(pointer) + 10, 4);
    EXPECT_EQ(leading, kPlatGuardWord);
    EXPECT_EQ(trailing, kPlatGuardWord);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer) % alignof(std::max_align_t), 0u);
    EXPECT_EQ(PlatUnlock(handle), 0);
    EXPECT_EQ(PlatQueryHandle(handle), 0);
    EXPECT_EQ(PlatFree(handle), 0);
}

TEST(PlatMemory, ADamagedLeadingGuardIsReported)
{
    HGLOBAL handle = nullptr;
    ASSERT_EQ(PlatAllocGuarded(8, &handle), kPlatOk);
    void* pointer = nullptr;
    ASSERT_EQ(PlatLockGuarded(handle, &pointer), kPlatOk);
    std::memset(static_cast<unsigned char*>(pointer) - 4, 0, 4);
    EXPECT_EQ(PlatLockGuarded(handle, &pointer), kPlatDamagedGuard);
    // The pointer still held the address from the first lock, so this shows that a failed lock
    // clears it.
    EXPECT_EQ(pointer, nullptr);
    PlatFree(handle);
}

TEST(PlatMemory, ANullHandleCannotBeLocked)
{
    void* pointer = nullptr;
    EXPECT_EQ(PlatLockGuarded(nullptr, &pointer), kPlatNoMemory);
    EXPECT_EQ(PlatFailed(kPlatNoMemory), 1);
    EXPECT_EQ(PlatFailed(0), 0);
    EXPECT_EQ(PlatIsTrue(7), 1);
}

} // namespace
