// Choice lists and the controls that show them.
#include "ui/kit/choice_list.h"

#include "ui/kit/dialog_base.h"
#include "ui/kit/monitor_client.h"

#include <new>

namespace {

// Any other kind is treated as a list box.
constexpr short kComboKind = 1;

UINT Message(short kind, UINT comboMessage, UINT listMessage) { return kind == kComboKind ? comboMessage : listMessage; }

} // namespace

CChoiceList::~CChoiceList() { delete[] pairs_; }

// Returns 1 whatever the index is. An index out of range leaves both outputs untouched, so a
// caller that needs to notice this must preset them.
int CChoiceList::GetPair(short* stringId, short* value, short index)
{
    GetPairAt(stringId, value, index);
    return 1;
}

void CChoiceList::GetPairAt(short* stringId, short* value, short index)
{
    if (!InRange(index))
        return;
    if (stringId)
        *stringId = pairs_[index].stringId;
    if (value)
        *value = pairs_[index].value;
}

// The first match wins: with pairs {10, 5} and {11, 5}, looking up value 5 gives string id 10 and
// index 0. Either output may be null, and neither is written when nothing matches.
int CChoiceList::FindValue(short* stringIdOut, short value, short* indexOut)
{
    for (short i = 0; pairs_ && i < count_; ++i) {
        if (pairs_[i].value == value) {
            if (stringIdOut)
                *stringIdOut = pairs_[i].stringId;
            if (indexOut)
                *indexOut = i;
            return 1;
        }
    }
    return 0;
}

int CChoiceList::FindStringId(short stringId, short* valueOut, short* indexOut)
{
    for (short i = 0; pairs_ && i < count_; ++i) {
        if (pairs_[i].stringId == stringId) {
            if (valueOut)
                *valueOut = pairs_[i].value;
            if (indexOut)
                *indexOut = i;
            return 1;
        }
    }
    return 0;
}

// Entries start zeroed and old ones are not carried over. The old array is freed only once the new
// one exists, so a count of zero or less, or a failed allocation, leaves the list as it was.
void CChoiceList::Allocate(short count)
{
    if (count <= 0)
        return;
    auto* pairs = new (std::nothrow) ChoicePair[static_cast<size_t>(count)]{};
    if (!pairs)
        return;
    delete[] pairs_;
    pairs_ = pairs;
    count_ = count;
}

int CChoiceList::IsAllocated() { return pairs_ ? 1 : 0; }
// The index is not checked against the count, so a selection can be set before the pairs are
// allocated.
void CChoiceList::SetCurSel(short index) { current_ = index; }

void CChoiceList::SetPair(short stringId, short value, short index)
{
    if (InRange(index))
        pairs_[index] = {stringId, value};
}

short CChoiceList::GetCount() { return count_; }
short CChoiceList::GetCurSel() { return current_; }
void CChoiceList::SetDefaultIndex(short index) { default_ = index; }
short CChoiceList::GetDefaultIndex() { return default_; }
void CChoiceList::ResetToDefault() { SetCurSel(default_); }
short CChoiceList::GetCapacity() { return GetCount(); }

// Appends to whatever the box already holds, so a refill needs Clear first. An entry with string
// id 0 adds no row, so unused entries belong at the end: with ids 10, 12, 0, box rows 0 and 1
// match pairs 0 and 1.
void CChoiceList::Fill(CMonitorClient* monitor, HWND box, short kind)
{
    if (!box)
        return;
    for (short i = 0; pairs_ && i < count_; ++i) {
        if (pairs_[i].stringId == 0)
            continue;
        const WCHAR* text = monitor ? monitor->LoadString(static_cast<WORD>(pairs_[i].stringId), nullptr, 512) : u"";
        SendMessageW(box, Message(kind, CB_ADDSTRING, LB_ADDSTRING), 0, reinterpret_cast<LPARAM>(text));
    }
    // Comes after the rows, since a box cannot select a row it does not have yet.
    ShowSelection(box, kind);
}

// Empties only the box; the pairs and the current index stay, so a later Fill restores the same
// selection.
void CChoiceList::Clear(HWND box, short kind)
{
    if (box)
        SendMessageW(box, Message(kind, CB_RESETCONTENT, LB_RESETCONTENT), 0, 0);
}

void CChoiceList::ShowSelection(HWND box, short kind)
{
    // An index of -1 widens to all ones, which both kinds of box take as "select nothing".
    if (box)
        SendMessageW(box, Message(kind, CB_SETCURSEL, LB_SETCURSEL), static_cast<WPARAM>(current_), 0);
}

int CChoiceList::ReadSelection(HWND box, short kind)
{
    if (!box)
        return 0;
    const auto index = static_cast<short>(SendMessageW(box, Message(kind, CB_GETCURSEL, LB_GETCURSEL), 0, 0));
    // Both boxes answer -1 when no row is selected, and the stored index is then kept. Returning 1
    // only for a real change matters to the caller: with 2 stored, reading 2 gives 0, while
    // reading 3 stores it and gives 1.
    if (index == -1 || index == current_)
        return 0;
    SetCurSel(index);
    return 1;
}

// Unlike Allocate, this frees the old pairs first, so a count of 0 or a failed allocation ends
// with an empty list. The current and default indexes are kept.
void CChoiceList::Reallocate(short count)
{
    delete[] pairs_;
    pairs_ = nullptr;
    count_ = 0;
    Allocate(count);
}

void CChoiceControl::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                          int visible, int enabled, short kind, CChoiceList* list)
{
    CControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled);
    list_ = list;
    kind_ = kind;
    userData_ = 0;
    filled_ = 0;
}

void CChoiceControl::Attach()
{
    if (Attached())
        return;
    // The base class attaches first because SetFilled does nothing without a window; the guard
    // above keeps a second call from repeating the work.
    CControl::Attach();
    SetFilled(1);
}

void CChoiceControl::Detach()
{
    if (!Attached())
        return;
    // The order matters: the selection is read while the rows still exist, the box is emptied
    // while the control still counts as attached, and only then is the handle dropped.
    ReadWindowState();
    SetFilled(0);
    window_ = nullptr;
}

void CChoiceControl::ReadWindowState()
{
    if (list_ && list_->ReadSelection(window_, kind_)) {
        // The flag is set before the owner is told, so the owner already sees the control as
        // modified.
        SetModified(1);
        NotifyModified();
    }
}

// Works before the window exists too: the index waits in the list and is shown when Attach fills
// the box. A value set this way does not mark the control as modified.
void CChoiceControl::SetValue(int index)
{
    if (!list_)
        return;
    list_->SetCurSel(static_cast<short>(index));
    if (Attached())
        list_->ShowSelection(window_, kind_);
}

int CChoiceControl::GetValue() { return list_ ? list_->GetCurSel() : 0; }

void CChoiceControl::SetDefault(int index)
{
    if (list_)
        list_->SetDefaultIndex(static_cast<short>(index));
}

int CChoiceControl::GetDefault() { return list_ ? list_->GetDefaultIndex() : 0; }

void CChoiceControl::ResetToDefault()
{
    if (!list_)
        return;
    list_->ResetToDefault();
    // Needs no attached check, because ShowSelection ignores a null window.
    list_->ShowSelection(window_, kind_);
}

// Swaps the pointer only; an attached box keeps showing the old rows until it is refilled, as
// SetList does.
int CChoiceControl::SetListObject(CChoiceList* list)
{
    list_ = list;
    return 1;
}

int CChoiceControl::SetList(CChoiceList* list)
{
    SetListObject(list);
    // Clearing resets the filled mark, without which the next call would be ignored. On a detached
    // control neither call has an effect, and Attach shows the new list later.
    SetFilled(0);
    SetFilled(1);
    return 1;
}

CChoiceList* CChoiceControl::GetList() { return list_; }

// Filling is skipped when already done, which prevents doubled rows, whereas clearing runs
// regardless of the mark. Both need an attached window, and values other than 0 and 1 are ignored.
void CChoiceControl::SetFilled(int filled)
{
    if (filled == 1 && !filled_ && Attached()) {
        if (list_)
            list_->Fill(owner_ ? owner_->GetMonitorClient() : nullptr, window_, kind_);
        filled_ = 1;
    } else if (filled == 0 && Attached()) {
        if (list_)
            list_->Clear(window_, kind_);
        filled_ = 0;
    }
}

void CChoiceControl::SetUserData(int data) { userData_ = data; }
int CChoiceControl::GetUserData() { return userData_; }

int CChoiceControl::GetPair(short* stringId, short* value, short index)
{
    // A result of 0 means that there is no list; with one, the answer is 1 even for an index out
    // of range.
    return list_ ? list_->GetPair(stringId, value, index) : 0;
}

int CChoiceControl::FindValue(short* stringIdOut, short value, short* indexOut)
{
    return list_ ? list_->FindValue(stringIdOut, value, indexOut) : 0;
}

int CChoiceControl::FindStringId(short stringId, short* valueOut, short* indexOut)
{
    return list_ ? list_->FindStringId(stringId, valueOut, indexOut) : 0;
}
