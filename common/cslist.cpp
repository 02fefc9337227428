/*
 * Keeps a doubly linked list whose nodes are each built inside a locked memory object, and the
 * iterators that walk and change it. Insert and Append share AddNode, which checks the iterator,
 * makes the node and handles the empty list, leaving only the linking to a lambda. A change
 * updates only the iterator passed in; others on the same list keep their old node and position
 * and must be set again with Head or Tail, above all when their node was deleted. A null node, not
 * the index, marks an iterator as invalid.
 */
#include "common/cslist.h"

#include <new>

#include "common/csmemapi.h"

CSList::~CSList()
{
    // The head moves on before its node is freed, since the link is stored in that node.
    while (pHead != nullptr) {
        CSListNode* node = pHead;
        pHead = node->pNext;
        FreeNode(node);
    }
    pTail = nullptr;
    lCount = 0;
}

CSListNode* CSList::NewNode(void* data)
{
    CSMemObject* memory = nullptr;
    BYTE* address = nullptr;
    if (CSAllocMemory(sizeof(CSListNode), CSMemAlignNone, &memory, nullptr) != 0 ||
        CSLockMemory(memory, &address) != 0) {
        if (memory != nullptr)
            CSDisposeMemory(memory);
        return nullptr;
    }
    return new (address) CSListNode{memory, data, nullptr, nullptr};
}

void CSList::FreeNode(CSListNode* node)
{
    // Copied out first, because the node lies inside the memory being released.
    CSMemObject* memory = node->pMemory;
    CSUnlockMemory(memory);
    CSDisposeMemory(memory);
}

bool CSList::Owns(const CSListIterator& it) const
{
    return it.pList == this;
}

// The steps Insert and Append share: the node is made, and into an empty list it goes as
// the only node; otherwise `link` puts it beside the iterator's node.
template <class Link>
int32_t CSList::AddNode(CSListIterator& it, void* data, Link link)
{
    // A null node is accepted only for an empty list; otherwise the link step would have no
    // neighbour to work from.
    if (!Owns(it) || (pHead != nullptr && it.pNode == nullptr))
        return CSLIST_BAD_ITERATOR;
    CSListNode* node = NewNode(data);
    if (node == nullptr)
        return CSLIST_NO_MEMORY;
    if (pHead == nullptr) {
        pHead = node;
        pTail = node;
        it.Set(node, 0);
    } else {
        link(node);
    }
    ++lCount;
    return 0;
}

int32_t CSList::Insert(CSListIterator& it, void* data)
{
    return AddNode(it, data, [&](CSListNode* node) {
        CSListNode* next = it.pNode;
        node->pNext = next;
        // Must be read before next->pPrev is overwritten below, or the node before would be lost.
        node->pPrev = next->pPrev;
        if (node->pPrev != nullptr)
            node->pPrev->pNext = node;
        else
            pHead = node;
        next->pPrev = node;
        // The same node now stands one further on: C at 2 in ABCDE is at 3 after an insert before
        // it.
        ++it.lIndex;
    });
}

int32_t CSList::Append(CSListIterator& it, void* data)
{
    return AddNode(it, data, [&](CSListNode* node) {
        CSListNode* previous = it.pNode;
        node->pPrev = previous;
        node->pNext = previous->pNext;
        if (node->pNext != nullptr)
            node->pNext->pPrev = node;
        else
            pTail = node;
        previous->pNext = node;
    });
}

void CSList::Delete(CSListIterator& it)
{
    CSListNode* node = it.pNode;
    if (!Owns(it) || node == nullptr)
        return;
    // Tested first, because a sole node is both head and tail and the branches below expect a
    // neighbour.
    if (node == pHead && node == pTail) {
        pHead = nullptr;
        pTail = nullptr;
        it.Invalidate();
    } else if (node == pHead) {
        pHead = node->pNext;
        pHead->pPrev = nullptr;
        // The index stays as it is here and in the middle case, since the next node slides into
        // the freed position.
        it.pNode = pHead;
    } else if (node == pTail) {
        pTail = node->pPrev;
        pTail->pNext = nullptr;
        it.Set(pTail, it.lIndex - 1);
    } else {
        node->pPrev->pNext = node->pNext;
        node->pNext->pPrev = node->pPrev;
        it.pNode = node->pNext;
    }
    // Freed last, once neither the list nor the iterator refers to it.
    FreeNode(node);
    --lCount;
}

void* CSList::Get(CSListIterator& it)
{
    // Read before Delete, which moves the iterator and frees the node. A null result can mean
    // either no node or stored null data.
    void* data = Peek(it);
    Delete(it);
    return data;
}

void* CSList::Peek(CSListIterator& it)
{
    return Owns(it) && it.pNode != nullptr ? it.pNode->pData : nullptr;
}

BOOL CSList::IsEmpty()
{
    return lCount == 0 ? TRUE : FALSE;
}

int32_t CSList::Count()
{
    return lCount;
}

CSListIterator::CSListIterator(CSList& list)
{
    Initialize(list);
}

CSListIterator& CSListIterator::operator=(const CSListIterator& other)
{
    if (this != &other) {
        pList = other.pList;
        pNode = other.pNode;
        lIndex = other.lIndex;
    }
    return *this;
}

void CSListIterator::Initialize(CSList& list)
{
    pList = &list;
    Head();
}

CSListIterator& CSListIterator::Head()
{
    if (pList != nullptr && pList->pHead != nullptr)
        Set(pList->pHead, 0);
    else
        Invalidate();
    return *this;
}

CSListIterator& CSListIterator::Tail()
{
    // The last position comes from the count, so no walk is needed.
    if (pList != nullptr && pList->pTail != nullptr)
        Set(pList->pTail, pList->lCount - 1);
    else
        Invalidate();
    return *this;
}

CSListIterator& CSListIterator::operator[](int32_t n)
{
    // Stepping needs a real node. In a list of three, [3] leaves no node but index 3, so a
    // following [2] walks from the head although 2 is next to 3.
    if (pNode != nullptr && n == lIndex + 1) {
        pNode = pNode->pNext;
    } else if (pNode != nullptr && n == lIndex - 1) {
        pNode = pNode->pPrev;
    } else {
        // A negative n or a missing list gives no node, and the walk stops early when n lies
        // beyond the tail.
        CSListNode* node = n >= 0 && pList != nullptr ? pList->pHead : nullptr;
        for (int32_t i = 0; i < n && node != nullptr; ++i)
            node = node->pNext;
        pNode = node;
    }
    lIndex = n;
    return *this;
}

void CSListIterator::GetPrev()
{
    if (pNode != nullptr && pNode->pPrev != nullptr)
        Set(pNode->pPrev, lIndex - 1);
    else
        Invalidate();
}

void CSListIterator::GetNext()
{
    if (pNode != nullptr && pNode->pNext != nullptr)
        Set(pNode->pNext, lIndex + 1);
    else
        Invalidate();
}

BOOL CSListIterator::IsValid()
{
    return pNode != nullptr ? TRUE : FALSE;
}

BOOL CSListIterator::IsHead()
{
    // pList needs no check of its own: an iterator gets a node only from the list it belongs to.
    return pNode != nullptr && pNode == pList->pHead ? TRUE : FALSE;
}

BOOL CSListIterator::IsTail()
{
    return pNode != nullptr && pNode == pList->pTail ? TRUE : FALSE;
}

int32_t CSListIterator::Ord()
{
    return lIndex;
}

void CSListIterator::Set(CSListNode* node, int32_t index)
{
    pNode = node;
    lIndex = index;
}

void CSListIterator::Invalidate()
{
    Set(nullptr, -1);
}
