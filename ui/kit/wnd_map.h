#pragma once
// Small key-to-value maps: window handles to dialog objects, and sets of member controls.
// A singly linked list, newest first; keys are unique.
#include "platform/win/types.h"

#include <cstdint>

class CDialogBase;
class CControl;

struct CWndMapNode {
    const void* key;
    void* value;
    CWndMapNode* next;
};

class CWndMap {
public:
    CWndMap() = default;
    ~CWndMap();
    CWndMap(const CWndMap&) = delete;
    CWndMap& operator=(const CWndMap&) = delete;

    virtual void SetUserData(int data);
    virtual int GetUserData();
    virtual void Remove(const void* key);
    // 1, or 0 when no node can be allocated (the map is unchanged).
    virtual int Set(const void* key, void* value);
    virtual int Find(const void* key, void** value);
    virtual int First(const void** key, void** value);
    virtual int Next(const void* key, const void** nextKey, void** value);

    int AddKey(const void* key) { return Set(key, nullptr); }
    int Contains(const void* key)
    {
        void* value = nullptr;
        return Find(key, &value);
    }
    int FirstKey(const void** key)
    {
        void* value = nullptr;
        return First(key, &value);
    }
    int NextKey(const void* key, const void** nextKey)
    {
        void* value = nullptr;
        return Next(key, nextKey, &value);
    }
    void RemoveKey(const void* key) { Remove(key); }
    void Clear();

private:
    CWndMapNode* head_ = nullptr;
    int userData_ = 0;
};

class CControlMap : public CWndMap {
public:
    int AddMember(CControl* control) { return AddKey(control); }
    int HasMember(CControl* control) { return Contains(control); }
    CControl* FirstMember();
    CControl* NextMember(CControl* member);
};

class CRadioMemberMap : public CControlMap {};

class CDialogMap : public CWndMap {
public:
    int Register(HWND window, CDialogBase* dialog) { return Set(window, dialog); }
    int Lookup(HWND window, CDialogBase** dialog);
    void Unregister(HWND window) { RemoveKey(window); }
};

// The process-wide maps: one for the modal dialogs, one for the pages of the settings sheet.
CDialogMap& ModalDialogMap();
CDialogMap& SheetPageMap();
