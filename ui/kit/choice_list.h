/*
 * Separates the data of a choice from the window that shows it. The list owns the pairs along with
 * the current and default indexes, and knows how to write them to a combo or list box and read the
 * selection back. The control borrows a list, fills the box on attaching, and reads and empties it
 * on detaching. Pairs are allocated before they are set, and an attached control has to be
 * refilled to show later changes to them.
 */
#pragma once
// Choice lists: {string id, value} pairs shown as numbered texts in a combo or list box;
// the control's value is the selected index.
#include "ui/kit/static_controls.h"

class CMonitorClient;

struct ChoicePair {
    SHORT stringId;
    SHORT value;
};
static_assert(sizeof(ChoicePair) == 4);

class CChoiceList {
public:
    CChoiceList() = default;
    virtual ~CChoiceList();
    // The destructor frees a raw array, so a copy would free the same pairs twice.
    CChoiceList(const CChoiceList&) = delete;
    CChoiceList& operator=(const CChoiceList&) = delete;

    virtual int GetPair(short* stringId, short* value, short index);
    virtual int FindValue(short* stringIdOut, short value, short* indexOut);
    virtual int FindStringId(short stringId, short* valueOut, short* indexOut);
    virtual void Allocate(short count);
    virtual int IsAllocated();
    virtual void SetCurSel(short index);
    virtual void SetPair(short stringId, short value, short index);
    virtual short GetCount();
    virtual short GetCurSel();
    virtual void SetDefaultIndex(short index);
    virtual short GetDefaultIndex();
    virtual void ResetToDefault();
    virtual short GetCapacity();
    virtual void Fill(CMonitorClient* monitor, HWND box, short kind);
    virtual void Clear(HWND box, short kind);
    virtual void ShowSelection(HWND box, short kind);
    virtual int ReadSelection(HWND box, short kind);
    virtual void GetPairAt(short* stringId, short* value, short index);
    virtual void Reallocate(short count);

private:
    // Also false before the first allocation, when there are no pairs to index.
    bool InRange(short index) const { return pairs_ && index >= 0 && index < count_; }

    ChoicePair* pairs_ = nullptr;
    short count_ = 0;
    // Lives in the list and not in the control, so two controls given the same list share one
    // selection.
    short current_ = 0;
    short default_ = 0;
};

// Holds plain pointers to its list and label and deletes neither, so the list must outlive the
// control's use of it.
class CChoiceControl : public CControl, public CStaticUser {
public:
    void Attach() override;
    void Detach() override;
    void ReadWindowState() override;
    void SetValue(int index) override;
    int GetValue() override;
    void SetDefault(int index) override;
    int GetDefault() override;
    void ResetToDefault() override;
    void SetPartnerStatic(CStaticControl* label) override { label_ = label; }

    virtual int SetListObject(CChoiceList* list);
    virtual int SetList(CChoiceList* list);
    virtual CChoiceList* GetList();
    virtual void SetFilled(int filled);
    virtual void Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                      int visible, int enabled, short kind, CChoiceList* list);
    virtual void SetUserData(int data);
    virtual int GetUserData();
    virtual int GetPair(short* stringId, short* value, short index);
    virtual int FindValue(short* stringIdOut, short value, short* indexOut);
    virtual int FindStringId(short stringId, short* valueOut, short* indexOut);
    using CControl::Init;

    CStaticControl* GetPartnerStatic() const { return label_; }

private:
    int userData_ = 0;
    CChoiceList* list_ = nullptr;
    // 1 means a combo box, so that is the default until Init sets the kind.
    short kind_ = 1;
    // Set while the box holds the list's rows; it stops a second fill from adding them again.
    int filled_ = 0;
    CStaticControl* label_ = nullptr;
};
