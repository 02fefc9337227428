/*
 * Turns typing, clicks and scrolling in the watermark dialog into changes of the watermark store
 * and redraws of the preview. Choosing a list entry has the store confirm its edits, shows the
 * entry's name in the text edit and selects the entry in the store. Typing goes the other way: a
 * change over a built-in entry first clicks New, which adds and selects a user entry, and the text
 * then becomes that entry's name. List, edit and buttons reach each other through plain pointers
 * handed over in Init, so the handlers test them before use.
 */
#include "ui/settings/watermark/watermark_controls.h"

#include <algorithm>
#include <string>

#include "ui/kit/control_links.h"
#include "ui/kit/dialog_base.h"
#include "ui/kit/monitor_client.h"
#include "ui/settings/packed_text.h"
#include "ui/settings/watermark/watermark_store.h"
#include "ui/sheet/lists/watermark_name_list.h"

using qx::settings::ReadText;

namespace {

// The dialog gives this key to its delete button, and CFeatureButton::Init compares against it to
// decide which button registers itself with the list.
constexpr short kDeleteKey = 9240;
constexpr short kCustomAngleItem = 3509;
constexpr short kHorizontalItem = 3508;
constexpr short kDiagonalItem = 3507;
constexpr short kAngleScrollItem = 3511;
constexpr int kBuiltIns = kBuiltInWatermarks;
// Longest text a watermark keeps.
constexpr int kTextLength = kWatermarkTextChars - 1;

// The owner passes the key on to the store, so the control must already hold its new value.
// Callers therefore do this as their last step.
void TellDialog(CControl& control)
{
    if (CDialogBase* owner = control.GetOwner())
        owner->OnListCommand(control.GetKeyId());
}

} // namespace

void RepaintPreview(CControl* preview)
{
    // The handle test matters: InvalidateRect with a null window invalidates all windows instead
    // of none.
    if (preview && preview->GetHwnd())
        InvalidateRect(preview->GetHwnd(), nullptr, TRUE);
}

void CTextEdit::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                     int visible, int enabled, int maxLength)
{
    CControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled);
    value_[0] = 0;
    default_[0] = 0;
    SetMaxLength(maxLength);
}

// The limit counts the terminator, so 45 leaves room for 44 characters. A limit of 30 is kept,
// while 46 or 200 becomes 45. WindowText raises a limit below 1 to 1.
void CTextEdit::SetMaxLength(int maxLength) { maxLength_ = maxLength < 46 ? maxLength : kWatermarkTextChars; }

// A second call returns at once. The text is shown after attaching because UpdateDisplay does
// nothing without a window, which lets a value be set beforehand.
void CTextEdit::Attach()
{
    if (Attached())
        return;
    CControl::Attach();
    UpdateDisplay();
}

void CTextEdit::UpdateDisplay()
{
    if (!Attached())
        return;
    CWndObject::UpdateDisplay();
    SetWindowTextW(window_, value_);
}

std::u16string CTextEdit::WindowText(int chars)
{
    WCHAR text[kWatermarkTextChars + 1] = {};
    // GetWindowTextW counts the terminator too, so the clamp yields at most 44 characters and
    // stays inside the buffer. An unattached control gives an empty string.
    if (Attached())
        GetWindowTextW(window_, text, std::clamp(chars, 1, kWatermarkTextChars));
    return text;
}

void CTextEdit::ReadWindowState()
{
    if (!Attached())
        return;
    // With "DRAFT" stored and "DRAFT 2" in the window, the window wins and the control is marked
    // modified; equal texts raise no notice. The final UpdateDisplay writes the stored text back,
    // so the window shows what was kept.
    const std::u16string text = WindowText(maxLength_);
    if (text != value_) {
        qx::settings::CopyText(value_, kWatermarkTextChars, text.c_str());
        SetModified(1);
        NotifyModified();
    }
    UpdateDisplay();
}

LRESULT CTextEdit::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Returning 0 keeps a refused character from the edit window. The check runs before the window
    // has the character, so InsertChar must work out the resulting line itself.
    if (message == WM_CHAR && !AcceptChar(static_cast<WCHAR>(wParam)))
        return 0;
    return CControl::SubclassProc(window, message, wParam, lParam);
}

void CTextEdit::SetValueText(const WCHAR* text)
{
    // A refused text leaves the old value in place, so a caller with a possibly longer name cuts
    // it to kTextLength first, as ShowInTextEdit does.
    if (text && std::char_traits<WCHAR>::length(text) < kWatermarkTextChars)
        qx::settings::CopyText(value_, kWatermarkTextChars, text);
}

void CTextEdit::SetDefaultText(const WCHAR* text)
{
    if (text && std::char_traits<WCHAR>::length(text) < kWatermarkTextChars)
        qx::settings::CopyText(default_, kWatermarkTextChars, text);
}

void CTextEdit::ResetToDefault()
{
    qx::settings::CopyText(value_, kWatermarkTextChars, default_);
    UpdateDisplay();
}

void CTextEdit::CopyValue(WCHAR* out, int chars) const
{
    // The sign test protects the cast: a negative count would become a huge size_t.
    if (out && chars > 0)
        qx::settings::CopyText(out, static_cast<size_t>(chars), value_);
}

// Character 8 is backspace. It passes without touching value_, which catches up at the next
// ReadWindowState.
int CTextEdit::AcceptChar(WCHAR character) { return character == 8 ? 1 : InsertChar(character); }

// Puts into value_ the line as it will be once the window takes the character. With "DRAFT" and
// the selection from 1 to 3, typing X gives "DXFT".
int CTextEdit::InsertChar(WCHAR character)
{
    std::u16string line = WindowText(kWatermarkTextChars + 1);
    DWORD from = 0, to = 0;
    if (Attached())
        SendMessageW(window_, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    // The selection is held within the line that was read, because replace throws when its start
    // lies past the end of the string.
    from = std::min<DWORD>(from, static_cast<DWORD>(line.size()));
    to = std::clamp<DWORD>(to, from, static_cast<DWORD>(line.size()));
    line.replace(from, to - from, 1, character);
    qx::settings::CopyText(value_, kWatermarkTextChars, line.substr(0, kTextLength).c_str());
    return 1;
}

void CWatermarkTextEdit::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                              int visible, int enabled, CWatermarkList* list, CWatermarkNameList* names,
                              CFeatureButton* deleteButton, CFeatureButton* newButton, CWatermarkPreview* preview)
{
    CTextEdit::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, kWatermarkTextChars);
    list_ = list;
    names_ = names;
    delete_ = deleteButton;
    new_ = newButton;
    preview_ = preview;
    typed_ = 1;
    // Registering here is what lets the list fill this edit when an entry is chosen.
    if (list_)
        list_->SetTextEdit(this);
}

void CWatermarkTextEdit::SetSelection(int count)
{
    // A count of -1 selects the whole text, the meaning EM_SETSEL gives to a range from 0 to -1.
    if (Attached())
        SendMessageW(window_, EM_SETSEL, 0, count);
}

void CWatermarkTextEdit::SetWindowText(const WCHAR* text)
{
    if (Attached())
        SetWindowTextW(window_, text ? text : u"");
}

// Typing sets the flag that lets a change of the text edit the watermarks; Enter applies the
// text at once.
LRESULT CWatermarkTextEdit::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Set before the message is passed on, because the edit reports its change while handling the
    // character, and OnTextChanged ignores changes while the flag is clear.
    if (message == WM_CHAR)
        typed_ = 1;
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && wParam == VK_RETURN && list_ && store_) {
        qx::settings::CopyText(value_, kWatermarkTextChars, WindowText(kWatermarkTextChars).c_str());
        short position = list_->GetValue();
        // New selects the entry it adds, so the position is read again. If nothing was added it
        // stays below the built-in count, and AfterEdit renames nothing.
        if (position < kBuiltIns && new_) {
            new_->OnClick(1);
            position = list_->GetValue();
        }
        AfterEdit(position);
    }
    // Calls CControl directly, so the per-character work of CTextEdit::SubclassProc does not run
    // here; value_ is filled from the window in OnTextChanged instead.
    return CControl::SubclassProc(window, message, wParam, lParam);
}

short CWatermarkTextEdit::EnsureUserEntry()
{
    // Read before New is clicked, since New overwrites the window with the added entry's name.
    std::u16string text = WindowText(kWatermarkTextChars);
    short position = list_->GetValue();
    if (position >= kBuiltIns)
        return position;
    if (new_)
        new_->OnClick(1);
    position = list_->GetValue();
    // When New could add nothing it has put the selected entry's name back into the edit, so that
    // name replaces the typed text.
    if (position < kBuiltIns)
        text = WindowText(kWatermarkTextChars);
    qx::settings::CopyText(value_, kWatermarkTextChars, text.c_str());
    SetWindowText(value_);
    // New leaves the whole name selected. Moving the caret to the end keeps the next character
    // from replacing what was just typed.
    if (Attached())
        SendMessageW(window_, EM_SETSEL, text.size(), static_cast<LPARAM>(text.size()));
    return position;
}

void CWatermarkTextEdit::OnTextChanged()
{
    if (!typed_ || !list_ || !store_)
        return;
    const short position = EnsureUserEntry();
    if (position >= kBuiltIns)
        qx::settings::CopyText(value_, kWatermarkTextChars, WindowText(kWatermarkTextChars).c_str());
    AfterEdit(position);
}

// Callers must fill value_ first, because it becomes the user entry's name. The names are refilled
// after the rename and the list is handed its own list again, so that it shows the new name.
void CWatermarkTextEdit::AfterEdit(short position)
{
    if (position < kBuiltIns) {
        if (delete_)
            delete_->SetEnabled(0);
    } else {
        store_->Rename(value_, position);
        if (delete_)
            delete_->SetEnabled(1);
    }
    store_->FillNames();
    list_->SetList(list_->GetList());
    RepaintPreview(preview_);
}

void CWatermarkListBase::Refresh()
{
    ReadWindowState();
    RepaintPreview(preview_);
    TellDialog(*this);
}

void CWatermarkList::Refresh()
{
    // Comes before the window's choice is read, while GetValue still gives the entry being left.
    if (store_)
        store_->ConfirmAll();
    ReadWindowState();
    RepaintPreview(preview_);
    ShowInTextEdit();
    const auto value = static_cast<short>(GetValue());
    if (!store_)
        return;
    store_->Select(value, 1);
    if (delete_)
        delete_->SetEnabled(store_->CanEdit(value));
}

CWatermarkNameList* CWatermarkList::GetNames() { return dynamic_cast<CWatermarkNameList*>(GetList()); }

short CWatermarkList::GetCount()
{
    CWatermarkNameList* names = GetNames();
    return names ? names->GetCount() : 0;
}

void CWatermarkList::GetItem(WCHAR* name, short* value, short* secondValue, short index)
{
    if (CWatermarkNameList* names = GetNames())
        names->GetItem(name, value, secondValue, index);
    else if (name)
        name[0] = 0;
}

std::u16string CWatermarkList::NameAt(short index)
{
    CWatermarkNameList* names = GetNames();
    if (!names || index < 0)
        return {};
    // Entries from the built-in count onwards carry their own text; those before it carry a string
    // number that the monitor client loads.
    if (index >= names->GetBuiltInCount()) {
        WCHAR name[kWatermarkNameChars] = {};
        names->GetItem(name, nullptr, nullptr, index);
        return name;
    }
    short stringId = 0, value = 0;
    names->GetPair(&stringId, &value, index);
    WCHAR text[256] = {};
    CMonitorClient* monitor = owner_ ? owner_->GetMonitorClient() : nullptr;
    if (monitor && stringId != 0)
        monitor->LoadString(static_cast<WORD>(stringId), text, 256);
    return text;
}

void CWatermarkList::ShowInTextEdit()
{
    if (!edit_)
        return;
    const std::u16string name = NameAt(static_cast<short>(GetValue())).substr(0, kTextLength);
    edit_->SetValueText(name.c_str());
    edit_->SetWindowText(name.c_str());
    edit_->SetSelection(-1);
    edit_->SetFocus();
}

void CWatermarkListBox::Refresh()
{
    CListControl::Refresh();
    RepaintPreview(preview_);
    TellDialog(*this);
}

void CFeatureButton::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                          int visible, int enabled, CWatermarkList* list, CWatermarkNameList* names,
                          CWatermarkTextEdit* edit, CFeatureButton* other, CControl* preview)
{
    CPushButton::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled);
    list_ = list;
    names_ = names;
    edit_ = edit;
    other_ = other;
    preview_ = preview;
    initialSelection_ = list_ ? list_->GetValue() : 0;
    if (list_ && keyId == kDeleteKey)
        list_->SetDeleteButton(this);
}

void CMarkNewButton::OnClick(int activate)
{
    if (activate != 1 || !HasPartners() || !store_)
        return;
    const short index = store_->AddUntitled();
    // A negative index means no entry was added, so the edit returns to the name of the entry
    // still selected.
    if (index < 0) {
        const std::u16string name = list_->NameAt(static_cast<short>(list_->GetValue()));
        edit_->SetValueText(name.substr(0, kTextLength).c_str());
        edit_->SetWindowText(name.c_str());
        return;
    }
    list_->SetList(names_);
    list_->SetValue(index);
    const std::u16string name = list_->NameAt(index);
    edit_->SetValueText(name.c_str());
    edit_->SetWindowText(name.c_str());
    // With the whole name selected, the first key typed replaces it.
    edit_->SetSelection(static_cast<int>(name.size()));
    edit_->SetFocus();
    RepaintPreview(preview_);
    other_->SetEnabled(1);
}

void CFeatureDeleteButton::OnClick(int activate)
{
    if (activate != 1 || !HasPartners() || !store_)
        return;
    const short index = names_->GetCurSel();
    if (!store_->CanEdit(index))
        return;
    store_->Remove(index);
    store_->FillNames();
    list_->SetValue(0);
    list_->SetList(names_);
    edit_->SetValueText(u"");
    edit_->SetWindowText(u"");
    // With the flag clear, a change report for the emptied edit renames nothing. The next typed
    // character sets the flag again.
    edit_->SetTypedFlag(0);
    RepaintPreview(preview_);
    SetEnabled(0);
}

void CWatermarkCheck::OnClick(int activate)
{
    CCheckButton::OnClick(activate);
    TellDialog(*this);
}

void CWatermarkRadioGroup::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId,
                                short helpId, int visible, int enabled, CControl* target, CControlLink* angleLink,
                                CWatermarkPreview* preview)
{
    CRadioGroup::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, target);
    angleLink_ = angleLink;
    preview_ = preview;
}

void CWatermarkRadioGroup::OnMemberClicked(CControl* member)
{
    CRadioGroup::OnMemberClicked(member);
    const short item = member ? member->GetItemId() : 0;
    if (angleLink_)
        angleLink_->SetEnabled(item == kCustomAngleItem ? 1 : 0);
    if (preview_) {
        if (item == kHorizontalItem)
            preview_->SetDirectionMode(0);
        else if (item == kDiagonalItem)
            preview_->SetDirectionMode(1);
        else if (item == kCustomAngleItem) {
            preview_->SetDirectionMode(2);
            // Taken over at once, so the preview shows the custom angle without waiting for a
            // scroll.
            preview_->SetAngle(angleLink_ ? angleLink_->GetFirstValue() : 0);
        }
    }
    RepaintPreview(preview_);
    TellDialog(*this);
}

void CWatermarkScroll::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                            int visible, int enabled, short minimum, short maximum, short lineStep, short stepped,
                            CControlLink* link, CWatermarkPreview* preview)
{
    CRangeScroll::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, minimum, maximum, lineStep,
                       stepped, link);
    link_ = link;
    preview_ = preview;
}

void CWatermarkScroll::OnScroll(WPARAM wParam, LPARAM lParam, int vertical)
{
    CRangeScroll::OnScroll(wParam, lParam, vertical);
    // The size bar uses this class too; the item test keeps a size such as 48 from being set as an
    // angle.
    if (preview_ && GetItemId() == kAngleScrollItem)
        preview_->SetAngle(link_ ? link_->GetFirstValue() : GetValue());
    RepaintPreview(preview_);
    TellDialog(*this);
}

void CWatermarkPreview::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                             int visible, int enabled, int orientation)
{
    CBitmapControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, 0);
    // Values other than 1 and 2 fall back to 1, so 0 and 3 both give 1.
    orientation_ = orientation == 1 || orientation == 2 ? orientation : 1;
}
