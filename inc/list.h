#pragma once
// A doubly linked list of untyped pointers (page lists, realized objects, font lists). The
// list owns its nodes, never the data. Positions are 0-based; a cursor remembers the last
// positional look-up so that walking forwards costs one step per call.
#include "platform/win/types.h"

inline constexpr int32_t kListNoMemory = -3;
inline constexpr int32_t kListNullReference = -2000;
inline constexpr int32_t kListReferenceAbsent = -2001;

class List {
public:
    List();
    List(const List& other);
    List& operator=(const List& other);
    ~List();

    int32_t AddHead(void* data);
    int32_t AddTail(void* data);
    // Next to the first node holding `existing`.
    int32_t AddBefore(void* existing, void* data);
    int32_t AddAfter(void* existing, void* data);

    BOOL Empty() const;
    BOOL IsHead(void* data) const;

    // These remove the node and return its data (null when there is none).
    void* GetHead();
    void* GetTail();
    void* GetEntry(void* data);
    void* Get(WORD position);

    void* PeekHead() const;
    void* PeekTail() const;
    // The data after the first node holding `data`, or null.
    void* PeekNext(void* data) const;
    void* Peek(WORD position);

    WORD Count() const;

private:
    struct Node {
        Node* pNext;
        Node* pPrev;
        void* pData;
    };

    Node* FindNode(void* data) const;
    Node* Locate(WORD position);
    int32_t Insert(Node* before, void* data);
    void* Remove(Node* node);
    void Clear();
    void ResetCursor();

    Node* pHead = nullptr;
    Node* pTail = nullptr;
    WORD wCount = 0;
    WORD wCursorIndex = 0;
    Node* pCursorNode = nullptr;
};
