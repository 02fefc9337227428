/*
 * Checks the raw memory routines against small tables, hand-worked rows and a plain byte loop,
 * then the reported OS version. The tests share no state, since each builds its own buffers. When
 * adding cases, mind the argument order: copy and move take the source first, flip and OR the
 * destination.
 */
#include "common/csmemfunc.h"
#include "common/csversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(CSMemFuncTest, AllZerosAndAllFFsGiveTheLengthUpToTheLastOtherByte)
{
    struct Case {
        std::vector<BYTE> bytes;
        DWORD zeros;
        DWORD ffs;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{0x00, 0x05, 0x00, 0x00}, 2, 4},
        {{0x00, 0x00, 0x00, 0x00}, 0, 4},
        {{0xFF, 0xFF, 0xFF}, 3, 0},
        {{0xFF, 0x00, 0xFF}, 3, 2},
        {{0x01}, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSIsAllZeros(c.bytes.data(), DWORD(c.bytes.size())), c.zeros);
        EXPECT_EQ(CSIsAllFFs(c.bytes.data(), DWORD(c.bytes.size())), c.ffs);
    }
}

TEST(CSMemFuncTest, AllZerosFindsTheLastInkedByteAtEveryPositionOfLongRows)
{
    for (DWORD length : {1u, 7u, 8u, 9u, 31u, 64u, 67u}) {
        for (DWORD inked = 0; inked < length; ++inked) {
            std::vector<BYTE> zeros(length, 0x00);
            std::vector<BYTE> ffs(length, 0xFF);
            // 0x80 and 0x7F differ from their fill in the top bit alone, so a scan that ignores
            // that bit would miss them.
            zeros[inked] = 0x80;
            ffs[inked] = 0x7F;
            ASSERT_EQ(CSIsAllZeros(zeros.data(), length), inked + 1) << length;
            ASSERT_EQ(CSIsAllFFs(ffs.data(), length), inked + 1) << length;
        }
    }
}

TEST(CSMemFuncTest, CopyTakesTheSourceFirstAndAllowsOverlap)
{
    char text[] = "abcdef";
    char target[7] = {};
    CSCopyMemory(text, target, 7);
    EXPECT_STREQ(target, "abcdef");
    // Moving abcd up two places within one buffer must give ababcd; an ascending byte loop would
    // reread its own output and give ababab. The move below goes downwards, where a descending
    // loop would fail instead.
    CSCopyMemory(text, text + 2, 4);
    EXPECT_STREQ(text, "ababcd");
    EXPECT_EQ(CSMoveMemory(text + 2, text, 4), text);
    EXPECT_STREQ(text, "abcdcd");
}

TEST(CSMemFuncTest, CompareFillAndBitwiseRoutines)
{
    // As signed bytes 0x80 would be -128 and sort below 0x7F, so this pair proves the unsigned
    // order.
    const BYTE low[] = {0x10, 0x7F};
    const BYTE high[] = {0x10, 0x80};
    EXPECT_EQ(CSCompareMemory(low, high, 2), -1);
    EXPECT_EQ(CSCompareMemory(high, low, 2), 1);
    EXPECT_EQ(CSCompareMemory(low, high, 1), 0);

    BYTE row[4];
    CSSetMemory(row, 4, 0x3C);
    EXPECT_EQ(CSIsAllZeros(row, 4), 4u);
    CSFlipMemory(row, row, 4);
    EXPECT_EQ(row[3], 0xC3);
    CSZeroMemory(row, 4);
    EXPECT_EQ(CSIsAllZeros(row, 4), 0u);

    const BYTE a[] = {0x01, 0x10, 0x00};
    const BYTE b[] = {0x02, 0x20, 0x00};
    BYTE merged[] = {0x80, 0x00, 0x00};
    CSMergeOrMemory(merged, a, b, 3);
    EXPECT_EQ(std::vector<BYTE>(merged, merged + 3), (std::vector<BYTE>{0x83, 0x30, 0x00}));
    // Only two bytes take part: 0x83 | 0x10 = 0x93 and 0x30 | 0x7F = 0x7F, while the third stays
    // 0x00.
    CSOrMemory(merged, low, 2);
    EXPECT_EQ(std::vector<BYTE>(merged, merged + 3), (std::vector<BYTE>{0x93, 0x7F, 0x00}));
}

TEST(CSMemFuncTest, RowRoutinesMatchAByteLoopAtEveryLength)
{
    for (DWORD length = 0; length <= 40; ++length) {
        std::vector<BYTE> a(length), b(length), dest(length);
        for (DWORD i = 0; i < length; ++i) {
            a[i] = static_cast<BYTE>(i * 37 + 1);
            b[i] = static_cast<BYTE>(i * 91 + 5);
            dest[i] = static_cast<BYTE>(i * 13);
        }
        // ored and merged start as copies so that dest keeps the original bytes for the comparison
        // below.
        std::vector<BYTE> flipped(length), ored = dest, merged = dest;
        CSFlipMemory(flipped.data(), a.data(), length);
        CSOrMemory(ored.data(), a.data(), length);
        CSMergeOrMemory(merged.data(), a.data(), b.data(), length);
        for (DWORD i = 0; i < length; ++i) {
            ASSERT_EQ(flipped[i], BYTE(~a[i])) << length;
            ASSERT_EQ(ored[i], BYTE(dest[i] | a[i])) << length;
            ASSERT_EQ(merged[i], BYTE(dest[i] | a[i] | b[i])) << length;
        }
    }
}

TEST(CSMemFuncTest, PointerChecksRefuseNullAndRangesThatWrap)
{
    BYTE buffer[16] = {};
    // Ten bytes remain from here, counting the last address. Length 9 ends at UINTPTR_MAX, but
    // with 10 the start plus the length wraps to 0, so the range is refused although
    // CSBytesLeftInSeg reports 10.
    const auto* nearTop = reinterpret_cast<const void*>(UINTPTR_MAX - 9);
    EXPECT_TRUE(CSIsValidReadPtr(buffer, sizeof(buffer)));
    EXPECT_TRUE(CSIsValidWritePtr(buffer, sizeof(buffer)));
    EXPECT_TRUE(CSIsValidReadPtr(buffer, 0));
    EXPECT_FALSE(CSIsValidReadPtr(nullptr, 1));
    EXPECT_FALSE(CSIsValidWritePtr(nullptr, 0));
    EXPECT_TRUE(CSIsValidReadPtr(nearTop, 9));
    EXPECT_FALSE(CSIsValidReadPtr(nearTop, 10));

    EXPECT_EQ(CSBytesLeftInSeg(nearTop), 10u);
    EXPECT_EQ(CSBytesLeftInSeg(buffer), 0xFFFFFFFFu);
    EXPECT_EQ(CSMakeNormalPointer(buffer, 5, 0), buffer + 5);
}

TEST(CSMemFuncTest, NullPointersAreLeftAlone)
{
    BYTE row[2] = {1, 2};
    CSZeroMemory(nullptr, 8);
    // A null source leaves the destination as it was, so row[1] is still 2 after both calls.
    CSCopyMemory(nullptr, row, 2);
    CSOrMemory(row, nullptr, 2);
    EXPECT_EQ(row[1], 2);
    EXPECT_EQ(CSIsAllZeros(nullptr, 8), 0u);
    EXPECT_EQ(CSCompareMemory(nullptr, row, 2), -1);
}

TEST(CSVersionTest, ReportsTheNTFamily)
{
    EXPECT_EQ(CSGetOSVersion(), CSOSWinNT);
    // The literal pins the enumerator's numeric value, which the comparison by name cannot do.
    EXPECT_EQ(CSGetOSVersion(), 3);
}

} // namespace
