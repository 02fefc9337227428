/*
 * A doubly linked list of untyped pointers that never frees what they point to; copies share the
 * same pointers. Links and count change only in Insert and Remove, and the adding and taking
 * methods all end there. Both drop the cursor, a remembered position and node that lets Peek walk
 * forward without starting again at the head.
 */
#include "inc/list.h"

#include <new>

List::List() = default;

List::List(const List& other)
{
    for (Node* node = other.pHead; node != nullptr; node = node->pNext)
        AddTail(node->pData);
}

List& List::operator=(const List& other)
{
    // Without this test, assigning a list to itself would clear the source before it is copied.
    if (this != &other) {
        Clear();
        for (Node* node = other.pHead; node != nullptr; node = node->pNext)
            AddTail(node->pData);
    }
    return *this;
}

List::~List()
{
    Clear();
}

void List::Clear()
{
    // Remove moves pHead on each time, which ends the loop.
    while (pHead != nullptr)
        Remove(pHead);
}

void List::ResetCursor()
{
    wCursorIndex = 0;
    pCursorNode = nullptr;
}

// Links a new node before `before` (at the tail when it is null).
int32_t List::Insert(Node* before, void* data)
{
    // At the tail the previous node is pTail. In an empty list both neighbours are null, so the
    // two links below set pHead and pTail to the new node.
    Node* node = new (std::nothrow) Node{before, before != nullptr ? before->pPrev : pTail, data};
    if (node == nullptr)
        return kListNoMemory;
    (node->pPrev != nullptr ? node->pPrev->pNext : pHead) = node;
    (before != nullptr ? before->pPrev : pTail) = node;
    ++wCount;
    ResetCursor();
    return 0;
}

// Unlinks the node and gives its pointer back to the caller. Null is accepted, so taking from an
// empty list or asking for an absent entry simply returns null.
void* List::Remove(Node* node)
{
    if (node == nullptr)
        return nullptr;
    (node->pPrev != nullptr ? node->pPrev->pNext : pHead) = node->pNext;
    (node->pNext != nullptr ? node->pNext->pPrev : pTail) = node->pPrev;
    void* data = node->pData;
    delete node;
    --wCount;
    ResetCursor();
    return data;
}

// Compares pointers, not what they point to, and stops at the first match when the same pointer
// was added twice.
List::Node* List::FindNode(void* data) const
{
    Node* node = pHead;
    while (node != nullptr && node->pData != data)
        node = node->pNext;
    return node;
}

// Uses the cursor when it stands on the position or just before it; a cursor without a
// node (past the end) is never stepped from.
List::Node* List::Locate(WORD position)
{
    // Peeking at 0, 1, 2 in turn costs at most one step each. The sum below is an int, so a cursor
    // at 65535 does not wrap round to match position 0.
    Node* node = nullptr;
    if (pCursorNode != nullptr && position == wCursorIndex) {
        node = pCursorNode;
    } else if (pCursorNode != nullptr && position == wCursorIndex + 1) {
        node = pCursorNode->pNext;
    } else {
        node = pHead;
        for (WORD i = 0; i < position && node != nullptr; ++i)
            node = node->pNext;
    }
    wCursorIndex = position;
    pCursorNode = node;
    return node;
}

int32_t List::AddHead(void* data)
{
    return Insert(pHead, data);
}

int32_t List::AddTail(void* data)
{
    return Insert(nullptr, data);
}

int32_t List::AddBefore(void* existing, void* data)
{
    if (existing == nullptr)
        return kListNullReference;
    Node* node = FindNode(existing);
    return node != nullptr ? Insert(node, data) : kListReferenceAbsent;
}

int32_t List::AddAfter(void* existing, void* data)
{
    if (existing == nullptr)
        return kListNullReference;
    Node* node = FindNode(existing);
    // After the last node pNext is null, which Insert takes as the tail.
    return node != nullptr ? Insert(node->pNext, data) : kListReferenceAbsent;
}

BOOL List::Empty() const
{
    return wCount == 0 ? TRUE : FALSE;
}

BOOL List::IsHead(void* data) const
{
    // The pHead test keeps a null argument from matching an empty list.
    return pHead != nullptr && pHead->pData == data ? TRUE : FALSE;
}

void* List::GetHead()
{
    return Remove(pHead);
}

void* List::GetTail()
{
    return Remove(pTail);
}

void* List::GetEntry(void* data)
{
    return Remove(FindNode(data));
}

void* List::Get(WORD position)
{
    Node* node = Locate(position);
    // Remove returns early for a null node, so a position past the end needs the cursor dropped
    // here.
    ResetCursor();
    return Remove(node);
}

void* List::PeekHead() const
{
    return pHead != nullptr ? pHead->pData : nullptr;
}

void* List::PeekTail() const
{
    return pTail != nullptr ? pTail->pData : nullptr;
}

void* List::PeekNext(void* data) const
{
    Node* node = FindNode(data);
    // Null means either that the entry is absent or that it is the last one.
    return node != nullptr && node->pNext != nullptr ? node->pNext->pData : nullptr;
}

void* List::Peek(WORD position)
{
    // Moves the cursor, which is why this peek is not const.
    Node* node = Locate(position);
    return node != nullptr ? node->pData : nullptr;
}

WORD List::Count() const
{
    return wCount;
}
