// The key-to-value maps and the process-wide dialog maps.
#include "ui/kit/wnd_map.h"

#include <new>

CWndMap::~CWndMap() { Clear(); }

void CWndMap::SetUserData(int data) { userData_ = data; }

int CWndMap::GetUserData() { return userData_; }

// Walks the links instead of the nodes, so unhooking the head is the same step as unhooking a
// later node. An unknown key changes nothing.
void CWndMap::Remove(const void* key)
{
    for (CWndMapNode** link = &head_; *link; link = &(*link)->next) {
        if ((*link)->key == key) {
            CWndMapNode* node = *link;
            *link = node->next;
            delete node;
            return;
        }
    }
}

// A known key has its value replaced in place and keeps its position in the walk; a new key goes
// in front of the head.
int CWndMap::Set(const void* key, void* value)
{
    for (CWndMapNode* node = head_; node; node = node->next) {
        if (node->key == key) {
            node->value = value;
            return 1;
        }
    }
    auto* node = new (std::nothrow) CWndMapNode{key, value, head_};
    if (!node)
        return 0;
    head_ = node;
    return 1;
}

int CWndMap::Find(const void* key, void** value)
{
    for (CWndMapNode* node = head_; node; node = node->next) {
        if (node->key == key) {
            if (value)
                *value = node->value;
            return 1;
        }
    }
    if (value)
        *value = nullptr;
    return 0;
}

int CWndMap::First(const void** key, void** value)
{
    if (key)
        *key = head_ ? head_->key : nullptr;
    if (value)
        *value = head_ ? head_->value : nullptr;
    return head_ ? 1 : 0;
}

// Searches for the key again from the head, so a walk must ask for the successor before it removes
// the current key. The last key and an unknown key both give 0 and null outputs.
int CWndMap::Next(const void* key, const void** nextKey, void** value)
{
    for (CWndMapNode* node = head_; node; node = node->next) {
        if (node->key == key && node->next) {
            if (nextKey)
                *nextKey = node->next->key;
            if (value)
                *value = node->next->value;
            return 1;
        }
    }
    if (nextKey)
        *nextKey = nullptr;
    if (value)
        *value = nullptr;
    return 0;
}

void CWndMap::Clear()
{
    while (head_) {
        // The link must be read before the node that holds it is deleted.
        CWndMapNode* next = head_->next;
        delete head_;
        head_ = next;
    }
}

// Members are stored as the keys, with null values, so the key itself is cast back to the control.
// An empty map gives null.
CControl* CControlMap::FirstMember()
{
    const void* key = nullptr;
    FirstKey(&key);
    return static_cast<CControl*>(const_cast<void*>(key));
}

CControl* CControlMap::NextMember(CControl* member)
{
    const void* key = nullptr;
    NextKey(member, &key);
    return static_cast<CControl*>(const_cast<void*>(key));
}

int CDialogMap::Lookup(HWND__* window, CDialogBase** dialog)
{
    // Find leaves null here on a miss, so the caller's dialog pointer is cleared too.
    void* value = nullptr;
    const int found = Find(window, &value);
    if (dialog)
        *dialog = static_cast<CDialogBase*>(value);
    return found;
}

CDialogMap& ModalDialogMap()
{
    // Built on the first call and shared by all later callers, because the reference is to one
    // static object.
    static CDialogMap map;
    return map;
}

CDialogMap& SheetPageMap()
{
    static CDialogMap map;
    return map;
}
