#pragma once
// Name lists: user-given names with 16-bit ids, shown in a combo box the user types into,
// with an action button that switches between Save, Delete and Rename.
#include "common/cslist.h"
#include "ui/kit/bitmap_controls.h"

inline constexpr int kNameLength = 255;

// The 512-byte entry: the name with its terminator, and the entry id in the last two bytes.
struct NameEntry {
    WCHAR name[kNameLength];
    SHORT id;
};
static_assert(sizeof(NameEntry) == 512);

class CNameList {
public:
    CNameList() = default;
    virtual ~CNameList();
    CNameList(const CNameList&) = delete;
    CNameList& operator=(const CNameList&) = delete;

    virtual void SetDefaultId(short id);
    virtual int GetNameAt(WCHAR* nameOut, short* idOut, short index);
    virtual int FindById(WCHAR* nameOut, short id, short* indexOut);
    virtual int FindByName(const WCHAR* name, short* idOut, short* indexOut);
    virtual void SetCurSel(short index);
    // Names longer than 254 characters are cut to fit the entry.
    virtual void Add(const WCHAR* name);
    virtual void AddUnique(HWND box, const WCHAR* name);
    virtual short GetCurSel();
    virtual short GetCount();
    virtual void DeleteCurrent(HWND box);
    virtual void Clear();
    virtual void Fill(HWND box);
    virtual void ClearBox(HWND box);
    virtual void ShowSelection(HWND box);
    virtual int ReadSelection(HWND box);

private:
    NameEntry* EntryAt(short index);

    CSList list_;
    short defaultId_ = 0;
    short current_ = 0;
};

class CActionButton;

class CListControl : public CControl {
public:
    void Attach() override;
    void Detach() override;
    void ReadWindowState() override;
    LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void Refresh() override;
    void SetValue(int index) override;
    int GetValue() override;

    virtual int SetListObject(CNameList* list);
    virtual int SetList(CNameList* list);
    virtual CNameList* GetList();
    virtual void SetFilled(int filled);
    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, CNameList* list);
    virtual void AddName(const WCHAR* name);
    virtual short GetCount();
    virtual void DeleteCurrent();
    virtual void SetCompanion(void* companion);
    virtual void SetActionButton(CActionButton* button);
    virtual int GetNameAt(WCHAR* nameOut, short* idOut, short index);
    virtual int FindById(WCHAR* nameOut, short id, short* indexOut);
    virtual int FindByName(const WCHAR* name, short* idOut, short* indexOut);
    virtual int IsReadOnlyEntry();
    using CControl::Init;

private:
    CActionButton* action_ = nullptr;
    void* companion_ = nullptr;
    CNameList* list_ = nullptr;
    int filled_ = 0;
};

class CActionButton : public CPushButton {
public:
    enum Mode : BYTE { kSave = 0, kDelete = 1, kRename = 2 };

    void OnClick(int activate) override;
    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, CListControl* list);
    virtual void SetMode(BYTE mode);
    virtual BYTE GetMode();
    using CPushButton::Init;

protected:
    // A press that turned the button under the focus into another (a save into Delete, a delete
    // into Save) would have the next Enter undo it, deleting what was just saved or kept, or
    // saving the placeholder name: the list's box takes the focus instead, where Enter presses
    // the default button.
    void MoveFocusToListIfTurned(BYTE modeBefore);

private:
    CListControl* list_ = nullptr;
    BYTE mode_ = kSave;
};
