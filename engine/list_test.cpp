// The exported list: insertion, removal and positional look-ups through its cursor.
#include <gtest/gtest.h>

#include <vector>

#include "inc/list.h"

namespace {

int a = 1, b = 2, c = 3, d = 4;

// Reads the list by ascending position up to Count, so comparing the result checks the length, the
// order and the cursor together.
std::vector<void*> Entries(List& list)
{
    std::vector<void*> out;
    for (WORD i = 0; i < list.Count(); ++i)
        out.push_back(list.Peek(i));
    return out;
}

TEST(List, InsertsAtBothEndsAndBesideEntries)
{
    List list;
    EXPECT_TRUE(list.Empty());
    ASSERT_EQ(list.AddTail(&b), 0);
    ASSERT_EQ(list.AddHead(&a), 0);
    // The reference entry comes first and the new one second: d goes in behind b, then c goes in
    // before d, which gives a, b, c, d.
    ASSERT_EQ(list.AddAfter(&b, &d), 0);
    ASSERT_EQ(list.AddBefore(&d, &c), 0);
    EXPECT_EQ(Entries(list), (std::vector<void*>{&a, &b, &c, &d}));
    EXPECT_TRUE(list.IsHead(&a));
    EXPECT_EQ(list.PeekTail(), &d);
    EXPECT_EQ(list.PeekNext(&b), &c);
    EXPECT_EQ(list.PeekNext(&d), nullptr);

    EXPECT_EQ(list.AddBefore(nullptr, &c), kListNullReference);
    // The address of this local was never added, so the look-up of the reference fails. Count
    // staying at 4 shows that neither refused call inserted c.
    int stranger = 9;
    EXPECT_EQ(list.AddAfter(&stranger, &c), kListReferenceAbsent);
    EXPECT_EQ(list.Count(), 4);
}

TEST(List, RemovesFromAnywhere)
{
    List list;
    for (int* p : {&a, &b, &c, &d})
        list.AddTail(p);
    EXPECT_EQ(list.GetHead(), &a);
    EXPECT_EQ(list.GetTail(), &d);
    EXPECT_EQ(list.GetEntry(&c), &c);
    EXPECT_EQ(list.GetEntry(&c), nullptr);
    // The head a, the tail d and then c are gone, so b has moved to position 0.
    EXPECT_EQ(list.Get(0), &b);
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST(List, PeekWalksFromTheCursorAndNeverPastTheEnd)
{
    List list;
    for (int* p : {&a, &b, &c})
        list.AddTail(p);
    EXPECT_EQ(list.Peek(0), &a);
    EXPECT_EQ(list.Peek(1), &b);
    EXPECT_EQ(list.Peek(1), &b);
    EXPECT_EQ(list.Peek(5), nullptr);
    // The cursor stands past the end with no node: the next position is not stepped to.
    EXPECT_EQ(list.Peek(6), nullptr);
    EXPECT_EQ(list.Peek(3), nullptr);
    EXPECT_EQ(list.Peek(2), &c);
    // Removing b moves c from position 2 to 1, so a cursor left on the old numbering would give a
    // wrong answer here.
    list.Get(1);
    EXPECT_EQ(list.Peek(1), &c);
}

TEST(List, CopiesAreDeep)
{
    List list;
    list.AddTail(&a);
    list.AddTail(&b);
    List copy(list);
    List assigned;
    // The target holds an entry beforehand, so the assignment must drop d and not append to it.
    assigned.AddTail(&d);
    assigned = list;
    // Shortening the source after both copies shows that they share no nodes with it. The entries
    // themselves are still the same addresses.
    list.GetHead();
    EXPECT_EQ(Entries(copy), (std::vector<void*>{&a, &b}));
    EXPECT_EQ(Entries(assigned), (std::vector<void*>{&a, &b}));
    EXPECT_EQ(list.Count(), 1);
}

} // namespace
