#pragma once
// A doubly linked list of untyped pointers, walked and changed through an iterator that
// remembers a node and its 0-based position. Each node lives in a memory object of its own;
// the list never owns the data it points to.
#include "platform/win/types.h"

class CSListIterator;
class CSMemObject;

// No memory for a node.
inline constexpr int32_t CSLIST_NO_MEMORY = -3;
// The iterator belongs to another list, or stands on no node of a non-empty list.
inline constexpr int32_t CSLIST_BAD_ITERATOR = -4;

struct CSListNode {
    CSMemObject* pMemory;
    void* pData;
    CSListNode* pPrev;
    CSListNode* pNext;
};

class CSList {
public:
    CSList() = default;
    ~CSList();
    CSList(const CSList&) = delete;
    CSList& operator=(const CSList&) = delete;

    // Before the iterator's node; the iterator keeps its node, whose position grows by one.
    int32_t Insert(CSListIterator& it, void* data);
    // After the iterator's node; the iterator keeps its node and position.
    int32_t Append(CSListIterator& it, void* data);
    // Removes the iterator's node; the iterator moves to the next node, or to the previous
    // one at the tail.
    void Delete(CSListIterator& it);
    void* Get(CSListIterator& it);
    void* Peek(CSListIterator& it);
    BOOL IsEmpty();
    int32_t Count();

private:
    friend class CSListIterator;

    static CSListNode* NewNode(void* data);
    static void FreeNode(CSListNode* node);
    bool Owns(const CSListIterator& it) const;
    template <class Link>
    int32_t AddNode(CSListIterator& it, void* data, Link link);

    CSListNode* pHead = nullptr;
    CSListNode* pTail = nullptr;
    int32_t lCount = 0;
};

class CSListIterator {
public:
    CSListIterator() = default;
    explicit CSListIterator(CSList& list);
    CSListIterator(const CSListIterator&) = default;
    ~CSListIterator() = default;
    CSListIterator& operator=(const CSListIterator& other);

    void Initialize(CSList& list);
    CSListIterator& Head();
    CSListIterator& Tail();
    // Steps once when n is a neighbour of the current position, else walks from the head;
    // then reports position n even when no node is there.
    CSListIterator& operator[](int32_t n);
    void GetPrev();
    void GetNext();
    BOOL IsValid();
    BOOL IsHead();
    BOOL IsTail();
    int32_t Ord();

private:
    friend class CSList;

    void Set(CSListNode* node, int32_t index);
    void Invalidate();

    CSList* pList = nullptr;
    CSListNode* pNode = nullptr;
    int32_t lIndex = -1;
};
