/*
 * Checks the linked list and its iterator by giving each node a pointer to one letter, so that the
 * contents read back as a string. Fill builds a list, a test changes it through an iterator, and
 * ExpectContents compares the result in both directions along with the count. The table-driven
 * tests also check where the iterator ends up, since its node and position are part of what
 * Insert, Append and Delete promise.
 */
#include "common/cslist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each node's data points at one of these letters, so a list reads back as a string.
const char kLetters[] = "ABCDEFGHIJ";

// The list stores void*, so the const is cast away; the tests only read through these pointers.
void* Letter(int i)
{
    return const_cast<char*>(&kLetters[i]);
}

void Fill(CSList& list, int count)
{
    CSListIterator it(list);
    for (int i = 0; i < count; ++i) {
        // Needed in each round because Append leaves the iterator on its node: without it, three
        // letters would come out as ACB. On the still empty list Tail finds no node, which Append
        // accepts.
        it.Tail();
        ASSERT_EQ(list.Append(it, Letter(i)), 0);
    }
}

std::string Forward(CSList& list)
{
    std::string text;
    for (CSListIterator it(list); it.IsValid(); it.GetNext())
        text += *static_cast<const char*>(list.Peek(it));
    return text;
}

std::string Backward(CSList& list)
{
    std::string text;
    CSListIterator it(list);
    // Each letter goes in at the front, so the text reads head to tail and can be compared with
    // the same string as Forward.
    for (it.Tail(); it.IsValid(); it.GetPrev())
        text.insert(text.begin(), *static_cast<const char*>(list.Peek(it)));
    return text;
}

// Forward follows the pNext links and Backward the pPrev links, so a link mended on one side only
// shows up here.
void ExpectContents(CSList& list, const std::string& text)
{
    EXPECT_EQ(Forward(list), text);
    EXPECT_EQ(Backward(list), text);
    EXPECT_EQ(list.Count(), static_cast<int32_t>(text.size()));
    EXPECT_EQ(list.IsEmpty() != 0, text.empty());
}

// One change: the list's size, the iterator's position before it, then the expected contents,
// position and letter under the iterator.
struct ChangeCase {
    int nodes;
    int at;
    std::string after;
    int ord;
    char current;
};

TEST(CSListTest, InsertGoesBeforeTheIteratorWhichKeepsItsNode)
{
    const ChangeCase cases[] = {
        {0, 0, "X", 0, 'X'},     // empty list: the iterator lands on the new node
        {5, 0, "XABCDE", 1, 'A'}, // head
        {5, 2, "ABXCDE", 3, 'C'}, // middle
        {5, 4, "ABCDXE", 5, 'E'}, // tail
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.after);
        CSList list;
        Fill(list, c.nodes);
        CSListIterator it(list);
        // Called for its effect on the iterator. On the empty list it finds no node yet records
        // position 0.
        it[c.at];
        ASSERT_EQ(list.Insert(it, const_cast<char*>("X")), 0);
        ExpectContents(list, c.after);
        EXPECT_EQ(it.Ord(), c.ord);
        EXPECT_EQ(*static_cast<const char*>(list.Peek(it)), c.current);
    }
}

TEST(CSListTest, AppendGoesAfterTheIteratorWhichKeepsItsNodeAndPosition)
{
    const ChangeCase cases[] = {
        {0, 0, "X", 0, 'X'},
        {5, 0, "AXBCDE", 0, 'A'},
        {5, 2, "ABCXDE", 2, 'C'},
        {5, 4, "ABCDEX", 4, 'E'},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.after);
        CSList list;
        Fill(list, c.nodes);
        CSListIterator it(list);
        it[c.at];
        ASSERT_EQ(list.Append(it, const_cast<char*>("X")), 0);
        ExpectContents(list, c.after);
        EXPECT_EQ(it.Ord(), c.ord);
        EXPECT_EQ(*static_cast<const char*>(list.Peek(it)), c.current);
        // A fresh iterator shows that the list's own tail and count moved: appending X after E
        // puts the tail at position 5.
        CSListIterator tail(list);
        EXPECT_TRUE(tail.Tail().IsTail());
        EXPECT_EQ(tail.Ord(), static_cast<int32_t>(c.after.size()) - 1);
    }
}

TEST(CSListTest, DeleteMovesTheIteratorToTheNextNodeOrBackFromTheTail)
{
    struct DeleteCase {
        int nodes;
        int at;
        std::string after;
        int ord;
        char current; // 0: the iterator is invalid
    };
    // Deleting C at 2 leaves D at 2, while deleting the tail E at 4 falls back to D at 3. Removing
    // the only node leaves no node and position -1.
    const DeleteCase cases[] = {
        {1, 0, "", -1, 0},
        {5, 0, "BCDE", 0, 'B'},
        {5, 2, "ABDE", 2, 'D'},
        {5, 4, "ABCD", 3, 'D'},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.after);
        CSList list;
        Fill(list, c.nodes);
        CSListIterator it(list);
        it[c.at];
        list.Delete(it);
        ExpectContents(list, c.after);
        EXPECT_EQ(it.Ord(), c.ord);
        EXPECT_EQ(it.IsValid() != 0, c.current != 0);
        if (c.current != 0) {
            EXPECT_EQ(*static_cast<const char*>(list.Peek(it)), c.current);
        }
    }
}

TEST(CSListTest, GetReturnsTheDataAndRemovesTheNode)
{
    CSList list;
    Fill(list, 3);
    CSListIterator it(list);
    it[1];
    // Compares the pointer itself, not the letter: the list hands back exactly what was stored.
    EXPECT_EQ(list.Get(it), Letter(1));
    ExpectContents(list, "AC");
    EXPECT_EQ(list.Peek(it), Letter(2));
}

TEST(CSListTest, WalkingPastEitherEndInvalidatesTheIteratorAndPeekGivesNothing)
{
    CSList list;
    Fill(list, 3);
    CSListIterator it(list);
    EXPECT_TRUE(it.IsHead());
    it.GetPrev();
    EXPECT_FALSE(it.IsValid());
    EXPECT_EQ(it.Ord(), -1);
    EXPECT_EQ(list.Peek(it), nullptr);
    // Get on an iterator without a node removes nothing either; the contents check at the end of
    // the test confirms it.
    EXPECT_EQ(list.Get(it), nullptr);

    it.Tail();
    EXPECT_TRUE(it.IsTail());
    EXPECT_EQ(it.Ord(), 2);
    it.GetNext();
    EXPECT_FALSE(it.IsValid());
    EXPECT_EQ(it.Ord(), -1);
    EXPECT_EQ(list.Peek(it), nullptr);
    list.Delete(it);
    ExpectContents(list, "ABC");
}

TEST(CSListTest, IndexStepsOrWalksAndRecordsThePosition)
{
    CSList list;
    Fill(list, 3);
    struct IndexCase {
        int from;
        int to;
        const void* data;
    };
    const IndexCase cases[] = {
        {0, 1, Letter(1)}, {0, 2, Letter(2)}, {2, 1, Letter(1)}, {2, 0, Letter(0)},
        {1, 3, nullptr},   {0, 3, nullptr},   {2, 3, nullptr},   {0, -1, nullptr},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        CSListIterator it(list);
        // The first index sets the starting position and the second is the move under test. 0 to 1
        // and 2 to 1 are single steps, 0 to 2 is a walk, and 2 to 3 or 0 to -1 steps off an end.
        it[c.from][c.to];
        EXPECT_EQ(it.Ord(), c.to);
        EXPECT_EQ(it.IsValid() != 0, c.data != nullptr);
        EXPECT_EQ(list.Peek(it), c.data);
    }
    CSListIterator past(list);
    // Position 3 has no node to step back from, so reaching C at 2 takes a walk from the head.
    past[3][2];
    EXPECT_EQ(list.Peek(past), Letter(2));
}

TEST(CSListTest, IteratorsCopyAndAnIteratorOfAnotherListChangesNothing)
{
    CSList list;
    Fill(list, 2);
    CSListIterator it(list);
    it.GetNext();
    CSListIterator copy(it);
    CSListIterator assigned;
    EXPECT_FALSE(assigned.IsValid());
    // A default iterator belongs to no list, so Head has nothing to move to.
    EXPECT_FALSE(assigned.Head().IsValid());
    assigned = copy;
    const CSListIterator& same = assigned;
    // Self-assignment must leave node and position as they were.
    assigned = same;
    EXPECT_EQ(list.Peek(assigned), Letter(1));
    EXPECT_EQ(assigned.Ord(), 1);

    CSList other;
    CSListIterator foreign(other);
    EXPECT_EQ(list.Insert(foreign, Letter(5)), CSLIST_BAD_ITERATOR);
    EXPECT_EQ(list.Append(foreign, Letter(5)), CSLIST_BAD_ITERATOR);
    list.Delete(foreign);
    ExpectContents(list, "AB");
    EXPECT_TRUE(other.IsEmpty());

    // Steps off the second and last node, so the iterator still belongs to the list but stands
    // nowhere, and Insert refuses it.
    it.GetNext();
    EXPECT_EQ(list.Insert(it, Letter(5)), CSLIST_BAD_ITERATOR);
    ExpectContents(list, "AB");
}

} // namespace
