// Name lists, the combo boxes that show them and the Save/Delete/Rename button.
#include "ui/kit/name_list.h"

#include "common/csstring.h"
#include "ui/kit/dialog_base.h"
#include "ui/kit/monitor_client.h"

#include <algorithm>
#include <new>

namespace {

// Keeps an ordered list of named entries with a current index, shows it in a combo box, and lets
// one button add or delete names. Box lines and list entries share their index, so the box is
// refilled after a change to the list. Typing in the box reaches the list control, which sets the
// button's mode; a click then calls back into the list control. The list owns its entries, while
// the controls just point to the list.
constexpr int kTypedNameLength = 31;

} // namespace

CNameList::~CNameList()
{
    Clear();
    current_ = 0;
}

// Gives null outside the list, so callers with an unchecked index must test the result.
NameEntry* CNameList::EntryAt(short index)
{
    if (index < 0 || index >= list_.Count())
        return nullptr;
    CSListIterator it(list_);
    // Called for its effect on the iterator, which Peek then reads.
    it[index];
    return static_cast<NameEntry*>(list_.Peek(it));
}

void CNameList::SetDefaultId(short id) { defaultId_ = id; }

int CNameList::GetNameAt(WCHAR* nameOut, short* idOut, short index)
{
    const NameEntry* entry = EntryAt(index);
    if (!entry) {
        if (idOut)
            *idOut = defaultId_;
        return 0;
    }
    if (nameOut)
        CSiStrcpy(nameOut, entry->name);
    if (idOut)
        *idOut = entry->id;
    return 1;
}

int CNameList::FindById(WCHAR* nameOut, short id, short* indexOut)
{
    if (!nameOut || !indexOut)
        return 0;
    int found = 0;
    *indexOut = 0;
    // The loop does not stop at a match, so the last one wins. Index 0 is also left when nothing
    // matches; the return value tells the two apart.
    for (short i = 0; i < list_.Count(); ++i) {
        const NameEntry* entry = EntryAt(i);
        if (entry->id == id) {
            CSiStrcpy(nameOut, entry->name);
            *indexOut = i;
            found = 1;
        }
    }
    return found;
}

int CNameList::FindByName(const WCHAR* name, short* idOut, short* indexOut)
{
    if (!name || !idOut || !indexOut)
        return 0;
    // As in FindById, the last match wins; without one the id is the default and the index 0.
    int found = 0;
    *idOut = defaultId_;
    *indexOut = 0;
    for (short i = 0; i < list_.Count(); ++i) {
        const NameEntry* entry = EntryAt(i);
        if (CSiStrcmp(entry->name, name) == 0) {
            *idOut = entry->id;
            *indexOut = i;
            found = 1;
        }
    }
    return found;
}

void CNameList::SetCurSel(short index) { current_ = index; }

void CNameList::Add(const WCHAR* name)
{
    if (!name)
        return;
    // Ends up as the id of the last entry, or the default for an empty list. With ids 8 and 10 the
    // new entry gets 11, even if an earlier 11 was deleted.
    short id = defaultId_;
    for (short i = 0; i < list_.Count(); ++i)
        id = EntryAt(i)->id;
    if (auto* entry = new (std::nothrow) NameEntry{}) {
        // The entry starts zeroed, so copying at most kNameLength - 1 characters leaves it
        // terminated.
        const size_t length = std::min<size_t>(std::char_traits<char16_t>::length(name), kNameLength - 1);
        std::copy_n(name, length, entry->name);
        entry->id = static_cast<short>(id + 1);
        CSListIterator it(list_);
        it.Tail();
        // A non-zero result means the list did not take the entry, which therefore still belongs
        // to this method.
        if (list_.Append(it, entry) != 0)
            delete entry;
    }
    current_ = static_cast<short>(list_.Count() - 1);
}

// Without a box nothing is added to the list either, so a list control must be attached before
// names are added through it. A name already present changes neither the list nor the selection.
void CNameList::AddUnique(HWND box, const WCHAR* name)
{
    if (!box || !name)
        return;
    for (short i = 0; i < list_.Count(); ++i)
        if (CSiStrcmp(EntryAt(i)->name, name) == 0)
            return;
    Add(name);
    ClearBox(box);
    Fill(box);
}

short CNameList::GetCurSel() { return current_; }
short CNameList::GetCount() { return static_cast<short>(list_.Count()); }

void CNameList::DeleteCurrent(HWND box)
{
    if (current_ >= 0 && current_ < list_.Count()) {
        CSListIterator it(list_);
        it[current_];
        // The entry is freed before its node is removed, as the iterator is needed to reach it.
        delete static_cast<NameEntry*>(list_.Peek(it));
        list_.Delete(it);
    }
    // The selection moves to the entry before: 3 becomes 2, 1 becomes 0, and 0 stays 0.
    current_ = current_ >= 2 ? static_cast<short>(current_ - 1) : 0;
    ClearBox(box);
    Fill(box);
}

void CNameList::Clear()
{
    CSListIterator it(list_);
    while (!list_.IsEmpty()) {
        it.Head();
        delete static_cast<NameEntry*>(list_.Peek(it));
        list_.Delete(it);
    }
}

void CNameList::Fill(HWND box)
{
    if (!box)
        return;
    // Lines are appended in list order, so they match the indexes as long as the box starts empty
    // and does not sort.
    for (short i = 0; i < list_.Count(); ++i)
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(EntryAt(i)->name));
    ShowSelection(box);
}

void CNameList::ClearBox(HWND box)
{
    if (box)
        SendMessageW(box, CB_RESETCONTENT, 0, 0);
}

void CNameList::ShowSelection(HWND box)
{
    if (box)
        SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(current_), 0);
}

int CNameList::ReadSelection(HWND box)
{
    if (!box)
        return 0;
    const auto index = static_cast<short>(SendMessageW(box, CB_GETCURSEL, 0, 0));
    // -1 means no line is selected, for example after typing; the old selection is then kept. The
    // result is 1 just for a real change.
    if (index == -1 || index == current_)
        return 0;
    current_ = index;
    return 1;
}

void CListControl::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                        int visible, int enabled, CNameList* list)
{
    CControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled);
    // Clears the link to the button, so this must run before CActionButton::Init, which sets it.
    action_ = nullptr;
    companion_ = nullptr;
    list_ = list;
    filled_ = 0;
}

void CListControl::Attach()
{
    if (Attached())
        return;
    CControl::Attach();
    // Filling needs the window, so it follows the base call.
    SetFilled(1);
}

void CListControl::Detach()
{
    if (!Attached())
        return;
    // The selection is read before the box is emptied, and the window handle is dropped last
    // because both steps use it.
    ReadWindowState();
    SetFilled(0);
    window_ = nullptr;
}

void CListControl::ReadWindowState()
{
    if (list_ && list_->ReadSelection(window_)) {
        SetModified(1);
        NotifyModified();
    }
}

LRESULT CListControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
        if (action_) {
            action_->SetEnabled(1);
            // Index 0 offers saving, a later index renaming. Returning 0 below keeps the notice
            // from the base class.
            action_->SetMode(list_ && list_->GetCurSel() != 0 ? CActionButton::kRename : CActionButton::kSave);
        }
        return 0;
    }
    return CControl::SubclassProc(window, message, wParam, lParam);
}

void CListControl::Refresh()
{
    ReadWindowState();
    if (action_)
        action_->SetMode(CActionButton::kDelete);
}

void CListControl::SetValue(int index)
{
    if (!list_)
        return;
    // The index is stored unchecked. Before the control is attached nothing is shown; Fill selects
    // the line later.
    list_->SetCurSel(static_cast<short>(index));
    if (Attached())
        list_->ShowSelection(window_);
}

int CListControl::GetValue() { return list_ ? list_->GetCurSel() : 0; }

int CListControl::SetListObject(CNameList* list)
{
    list_ = list;
    return 1;
}

int CListControl::SetList(CNameList* list)
{
    SetListObject(list);
    // Emptying resets filled_, without which the next call would not fill the box. While detached
    // neither call acts, and Attach fills from the new list.
    SetFilled(0);
    SetFilled(1);
    return 1;
}

CNameList* CListControl::GetList() { return list_; }

void CListControl::SetFilled(int filled)
{
    if (!list_)
        return;
    // Fill appends lines, so filled_ guards against showing the names twice.
    if (filled == 1 && !filled_ && Attached()) {
        list_->Fill(window_);
        filled_ = 1;
    } else if (filled == 0 && Attached()) {
        list_->ClearBox(window_);
        filled_ = 0;
    }
}

void CListControl::AddName(const WCHAR* name)
{
    if (!list_)
        return;
    list_->AddUnique(window_, name);
    if (Attached())
        list_->ShowSelection(window_);
}

short CListControl::GetCount() { return list_ ? list_->GetCount() : 0; }

void CListControl::DeleteCurrent()
{
    if (Attached() && list_)
        list_->DeleteCurrent(window_);
}

void CListControl::SetCompanion(void* companion) { companion_ = companion; }
void CListControl::SetActionButton(CActionButton* button) { action_ = button; }

int CListControl::GetNameAt(WCHAR* nameOut, short* idOut, short index)
{
    return list_ ? list_->GetNameAt(nameOut, idOut, index) : 0;
}

int CListControl::FindById(WCHAR* nameOut, short id, short* indexOut)
{
    return list_ ? list_->FindById(nameOut, id, indexOut) : 0;
}

int CListControl::FindByName(const WCHAR* name, short* idOut, short* indexOut)
{
    return list_ ? list_->FindByName(name, idOut, indexOut) : 0;
}

int CListControl::IsReadOnlyEntry() { return 0; }

void CActionButton::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                         int visible, int enabled, CListControl* list)
{
    CPushButton::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled);
    list_ = list;
    if (list_)
        list_->SetActionButton(this);
    // Sets the mode alone; the caption from the template stays until SetMode is called.
    mode_ = kSave;
}

void CActionButton::SetMode(BYTE mode)
{
    mode_ = mode;
    // The mode is the index into both tables below, so a larger one is stored but gets no caption.
    // Mode 1 reads text 1397, or "Delete" when there is no monitor client.
    if (mode > kRename)
        return;
    static constexpr WORD kCaptionIds[] = {1396, 1397, 1398};
    static constexpr const WCHAR* kLiterals[] = {u"Save", u"Delete", u"Rename"};
    CMonitorClient* monitor = owner_ ? owner_->GetMonitorClient() : nullptr;
    WCHAR caption[128] = {};
    if (monitor)
        monitor->LoadString(kCaptionIds[mode], caption, 128);
    else
        CSiStrcpy(caption, kLiterals[mode]);
    SetText(caption);
}

BYTE CActionButton::GetMode() { return mode_; }

// The caller passes the mode it saw before the click. Focus moves to the box if the mode has
// changed and the button still has the focus.
void CActionButton::MoveFocusToListIfTurned(BYTE modeBefore)
{
    const HWND box = list_ ? list_->GetHwnd() : nullptr;
    if (GetMode() != modeBefore && box && Attached() && GetFocus() == window_ && GetParentHwnd())
        SendMessageW(GetParentHwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(box), TRUE);
}

void CActionButton::OnClick(int activate)
{
    if (activate != 1 || !Attached() || !GetParentHwnd() || !list_)
        return;
    if (mode_ == kSave) {
        // Holds 31 characters and the terminator; GetWindowTextW cuts a longer text.
        WCHAR name[kTypedNameLength + 1] = {};
        if (HWND box = list_->GetHwnd())
            GetWindowTextW(box, name, kTypedNameLength + 1);
        list_->AddName(name);
        // Set after the name is added, so it outlasts any change notice that refilling the box
        // sends through SubclassProc.
        SetMode(kDelete);
    } else {
        // Delete and rename mode share this branch: the current entry goes and the button offers
        // saving again.
        list_->DeleteCurrent();
        SetMode(kSave);
    }
}
