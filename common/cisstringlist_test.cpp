/*
 * Checks a bounded list of copied strings through its public calls: filling it, finding by
 * position, replacing the last entry and totalling lengths. Text turns each looked-up pointer into
 * a string so that a miss can be compared and printed like a hit. Every test builds its own list,
 * but within a test the order of calls matters, because a lookup can start from where the one
 * before it ended.
 */
#include "common/cisstringlist.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const char* s)
{
    return s == nullptr ? "<null>" : s;
}

TEST(CISStringListTest, HoldsAtMost255Strings)
{
    CISStringList list;
    for (int i = 1; i <= 255; ++i)
        ASSERT_EQ(list.Add(std::to_string(i).c_str()), CISStrOK) << i;
    EXPECT_EQ(list.Add("256"), CISStrFull);
    EXPECT_EQ(list.Count(), 255);
    EXPECT_EQ(Text(list.Find(255)), "255");
    EXPECT_EQ(Text(list.Find(0)), "255");
    EXPECT_TRUE(list.IsListInvariant());
    // Works on a full list because the last entry goes first: 255 drops to 254, then the new
    // string makes 255 again.
    EXPECT_EQ(list.Replace("last"), CISStrOK);
    EXPECT_EQ(Text(list.Find(255)), "last");
}

TEST(CISStringListTest, FindStepsFromTheCursorOrWalksFromTheFirst)
{
    CISStringList list;
    for (const char* s : {"one", "two", "three"})
        ASSERT_EQ(list.Add(s), CISStrOK);
    struct Case {
        BYTE n;
        const char* expected;
    };
    // In order: the cursor moves with each found entry and back to the first past the end.
    const Case sequence[] = {
        {1, "one"}, {2, "two"}, {3, "three"}, {4, nullptr}, {2, "two"}, {0, "three"},
        {3, "three"}, {1, "one"}, {200, nullptr}, {3, "three"},
    };
    // One list serves the whole sequence, so reordering the cases changes which path each lookup
    // takes.
    for (const Case& c : sequence) {
        EXPECT_EQ(Text(list.Find(c.n)), Text(c.expected)) << int(c.n);
        EXPECT_TRUE(list.IsListInvariant());
    }
    EXPECT_EQ(Text(list.Find(list.Count())), Text(list.Find(0)));
}

TEST(CISStringListTest, ReplaceRemovesTheLastEntryAndAddsTheNewOne)
{
    CISStringList list;
    list.Add("alpha");
    list.Add("beta");
    EXPECT_EQ(list.Replace(nullptr), CISStrOK);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(Text(list.Find(0)), "alpha");
    EXPECT_EQ(list.Replace("gamma"), CISStrOK);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(Text(list.Find(1)), "gamma");
    EXPECT_EQ(list.Replace(nullptr), CISStrOK);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Find(0), nullptr);
    // Nothing to remove and nothing to add still counts as success.
    EXPECT_EQ(list.Replace(nullptr), CISStrOK);
    EXPECT_TRUE(list.IsListInvariant());
}

TEST(CISStringListTest, KeepsCopiesAndCountsTheirLength)
{
    CISStringList list;
    char buffer[] = "changing";
    ASSERT_EQ(list.Add(buffer), CISStrOK);
    ASSERT_EQ(list.Add(""), CISStrOK);
    ASSERT_EQ(list.Add("xyz"), CISStrOK);
    buffer[0] = 'C';
    EXPECT_EQ(Text(list.Find(1)), "changing");
    EXPECT_EQ(Text(list.Find(2)), "");
    // 8 for "changing", 0 for the empty string and 3 for "xyz": terminators are not counted.
    EXPECT_EQ(list.Length(), 11u);
    EXPECT_EQ(list.Add(nullptr), CISStrNotReadable);
    EXPECT_EQ(list.Count(), 3);
}

TEST(CISStringListTest, EmptyListFindsNothing)
{
    CISStringList list;
    EXPECT_TRUE(list.IsListInvariant());
    EXPECT_EQ(list.Find(0), nullptr);
    EXPECT_EQ(list.Find(1), nullptr);
    EXPECT_EQ(list.Length(), 0u);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
