/*
 * Lets the user save, rename and delete named paper sizes, and keeps each size's edit field,
 * scroll bar and unit in step. The button's mode carries the state: choosing a stored paper sets
 * Delete, typing over its name sets Rename, and changing a size by key or scroll bar goes back to
 * Save through StartNewCustomPaper. A click then acts on the shared store according to that mode.
 * Each size is a number in range_ with its measurement text beside it, and the text has to be
 * parsed and formatted in the same unit. Edit and scroll bar pass values through their common
 * link, so a change of unit must reach both.
 */
#include "ui/settings/custpaper/custom_paper_controls.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/win/message_box.h"
#include "ui/driverui/util/ui_util.h"
#include "ui/kit/dialog_base.h"
#include "ui/kit/monitor_client.h"
#include "ui/settings/custpaper/custom_paper_store.h"
#include "ui/settings/library_message.h"

namespace {

constexpr WORD kUntitledText = 1389;
constexpr WORD kProblemCaption = 1387;
constexpr WORD kReplaceQuestion = 1388;
constexpr WORD kPrinterWideFullText = 4031;
constexpr WORD kUserFullText = 4032;
constexpr WORD kNameMissingText = 4036;
constexpr WORD kInchesButtonText = 1273;
constexpr WORD kMillimetresButtonText = 1272;
constexpr WORD kInchesLabel = 1224;
constexpr WORD kMillimetresLabel = 1225;
// The limit holds for printer-wide papers and for the user's own separately.
constexpr WORD kMostOfAKind = 32;
constexpr int kMessageChars = 256;
constexpr int kTypedNameChars = 127;
constexpr size_t kPointLineChars = 30;
constexpr size_t kInsertLineChars = 20;
constexpr size_t kMostSizeChars = 8;
// One less than the 121 characters of text_, which leaves the last one for the terminator; change
// both together.
constexpr int kTextChars = 120;
constexpr WCHAR kBackspace = 8;

CMonitorClient* MonitorOf(CDialogBase* owner) { return owner ? owner->GetMonitorClient() : nullptr; }

// The edit's line, when it fits in `chars` characters.
bool ReadLine(HWND edit, size_t chars, std::u16string* line)
{
    const auto length = static_cast<size_t>(std::max(GetWindowTextLengthW(edit), 0));
    if (length > chars)
        return false;
    // The extra character holds the terminator GetWindowTextW writes; the resize below drops it
    // again.
    line->assign(length + 1, u'\0');
    GetWindowTextW(edit, line->data(), static_cast<int>(line->size()));
    line->resize(length);
    return true;
}

// Both positions are held within the line that was read, with start no greater than end, so the
// callers' substr, replace and erase stay in bounds. A selection from 3 to 9 on a line of 5
// characters becomes 3 to 5.
void Selection(HWND edit, size_t length, DWORD* start, DWORD* end)
{
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(start), reinterpret_cast<LPARAM>(end));
    *start = std::min<DWORD>(*start, static_cast<DWORD>(length));
    *end = std::clamp<DWORD>(*end, *start, static_cast<DWORD>(length));
}

} // namespace

void ShowCustomPaperError(CDialogBase* owner, WORD textId)
{
    qx::settings::ShowLibraryMessage(MonitorOf(owner), nullptr, textId, kProblemCaption, MB_ICONERROR);
}

void StartNewCustomPaper(CCustomPaperStore* store, CDialogBase* owner)
{
    if (!store)
        return;
    // The mode is set before the name is written: if writing it raises EN_CHANGE, the list box no
    // longer finds Delete and does not turn the button to Rename.
    if (CCustomPaperSaveButton* button = store->GetActionButton())
        button->SetMode(CActionButton::kSave);
    CCustomPaperListBox* names = store->GetListControl();
    CMonitorClient* monitor = MonitorOf(owner);
    if (!names || !names->GetHwnd() || !monitor)
        return;
    WCHAR text[kMessageChars] = {};
    monitor->LoadString(kUntitledText, text, kMessageChars);
    SetWindowTextW(names->GetHwnd(), text);
}

void CCustomPaperListBox::Refresh()
{
    CListControl::Refresh();
    if (!store_ || !Attached())
        return;
    CUSTPAPERENTRY entry{};
    store_->Read(GetValue(), &entry);
    // The name is written before the button is set to Delete below. In the other order an
    // EN_CHANGE raised by this text could leave the button at Rename although the user typed
    // nothing.
    SetWindowTextW(window_, entry.name);
    if (owner_)
        owner_->SetCustomSize(static_cast<short>(entry.width), static_cast<short>(entry.height),
                              static_cast<short>(entry.unit));
    if (CCustomPaperSaveButton* button = store_->GetActionButton()) {
        button->SetMode(CActionButton::kDelete);
        // Only an administrator may delete a printer-wide paper; a user's own paper can be deleted
        // by its user. A locked button ignores the request either way.
        button->SetEnabled(!entry.printerWide || IsUserAdministrator() ? 1 : 0);
    }
}

LRESULT CCustomPaperListBox::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the change notice of the box's edit part is handled here, and it is not passed on to
    // the base class.
    if (message != WM_COMMAND || HIWORD(wParam) != EN_CHANGE)
        return CControl::SubclassProc(window, message, wParam, lParam);
    CCustomPaperSaveButton* button = store_ ? store_->GetActionButton() : nullptr;
    if (button) {
        const bool chosen = button->GetMode() == CActionButton::kDelete;
        // A printer-wide paper stays locked for a user who may not change it.
        if (!(chosen && store_->IsPrinterWideIndex(GetValue()) && !IsUserAdministrator()))
            button->SetEnabled(1);
        if (chosen)
            button->SetMode(CActionButton::kRename);
    }
    return 0;
}

void CCustomPaperSaveButton::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId,
                                  short helpId, int visible, int enabled, CListControl* list,
                                  CControl* printerWideCheck)
{
    CActionButton::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, list);
    names_ = list;
    check_ = printerWideCheck;
}

// Unlocking does not enable the button by itself; that takes a later SetEnabled(1).
void CCustomPaperSaveButton::SetLocked(bool locked)
{
    locked_ = locked;
    if (locked_)
        CActionButton::SetEnabled(0);
}

// Requests to enable the button from the list box come through here, so the lock needs no check at
// those places.
void CCustomPaperSaveButton::SetEnabled(int flag) { CActionButton::SetEnabled(locked_ ? 0 : flag); }

void CCustomPaperSaveButton::OnClick(int activate)
{
    auto* names = dynamic_cast<CCustomPaperListBox*>(names_);
    if (activate != 1 || !Attached() || !GetParentHwnd() || !names || !store_)
        return;
    // The mode is kept from before the action, because a save can turn it to Delete and a deletion
    // turns it back to Save, while the focus step needs to know where it began.
    const BYTE before = GetMode();
    if (before == kDelete)
        DeleteChosen(*names);
    else
        SaveTyped(*names);
    MoveFocusToListIfTurned(before);
}

// The size fields are left alone, so the deleted paper's measurements stay on show and can be
// saved again under another name.
void CCustomPaperSaveButton::DeleteChosen(CCustomPaperListBox& names)
{
    store_->Delete(names.GetValue());
    StartNewCustomPaper(store_, owner_);
}

// The check box counts only for an administrator. Its value can be 1 while it is hidden, so for
// anyone else it must not decide the kind.
bool CCustomPaperSaveButton::IsPrinterWideWanted()
{
    return check_ && IsUserAdministrator() && check_->GetValue() != 0;
}

bool CCustomPaperSaveButton::HasRoom(bool printerWide)
{
    const WORD count = printerWide ? store_->GetPrinterWideCount() : store_->GetUserCount();
    // With 31 papers of the kind there is room for one more; with 32 the message for that kind is
    // shown.
    if (count < kMostOfAKind)
        return true;
    ShowCustomPaperError(owner_, printerWide ? kPrinterWideFullText : kUserFullText);
    return false;
}

// The caller goes on only with IDYES; any other answer leaves the stored paper as it is. Without a
// monitor client there is no text library to load from, so a fixed text is shown.
int CCustomPaperSaveButton::AskToReplace()
{
    if (CMonitorClient* monitor = MonitorOf(owner_))
        return qx::settings::ShowLibraryMessage(monitor, GetParentHwnd(), kReplaceQuestion, kProblemCaption,
                                                MB_ICONQUESTION | MB_YESNO);
    return MessageBoxW(GetParentHwnd(),
                       u"A custom paper already exists with that name. Do you want to replace the existing item?",
                       u"Custom Paper Problem", MB_TASKMODAL | MB_ICONQUESTION | MB_YESNO);
}

// Afterwards the saved paper is the chosen one, so that Delete removes that paper.
void CCustomPaperSaveButton::SaveTyped(CCustomPaperListBox& names)
{
    // A name longer than 127 characters is cut here. The copy into entry->name further down has no
    // bound of its own and relies on this limit.
    WCHAR typed[kTypedNameChars + 1] = {};
    GetWindowTextW(names.GetHwnd(), typed, kTypedNameChars + 1);
    const bool printerWide = IsPrinterWideWanted();
    if (!HasRoom(printerWide))
        return;
    std::u16string name(typed);
    // Leading spaces go and trailing ones stay. For a name of spaces only, the search returns
    // npos, which min turns into the length, so the whole name is erased and counts as missing.
    name.erase(0, std::min(name.find_first_not_of(u' '), name.size()));
    if (!owner_)
        return;
    if (name.empty()) {
        qx::settings::ShowLibraryMessage(MonitorOf(owner_), nullptr, kNameMissingText, kProblemCaption,
                                         MB_ICONINFORMATION);
        return;
    }
    short width = 0, height = 0, unit = 0;
    owner_->GetCustomSize(&width, &height, &unit);
    // Setting the size writes it as text and parses it again, so the second read gives the value
    // that the shown measurement stands for, within the range. That value is what gets stored.
    owner_->SetCustomSize(width, height, unit);
    owner_->GetCustomSize(&width, &height, &unit);
    // make_unique zeroes the entry, so the name copied without its terminator is still followed by
    // a zero.
    auto entry = std::make_unique<CUSTPAPERENTRY>();
    std::copy(name.begin(), name.end(), entry->name);
    entry->printerWide = printerWide ? 1 : 0;
    entry->width = static_cast<WORD>(width);
    entry->height = static_cast<WORD>(height);
    entry->unit = static_cast<WORD>(unit);
    // A copy is needed because Add takes the entry over, while the lookup afterwards still has to
    // search for it.
    const CUSTPAPERENTRY saved = *entry;
    int index = -1;
    bool stored = false;
    // Without a match, Rename mode writes over the chosen paper and Save mode adds a new one. With
    // a match, in either mode, the matching paper is replaced after the user agrees.
    if (!store_->Find(saved, &index))
        stored = GetMode() == kRename ? store_->Rename(saved, names.GetValue()) : store_->Add(std::move(entry));
    else if (AskToReplace() == IDYES)
        stored = store_->Rename(saved, index);
    // The index is looked up again, since Add gives none back and the earlier one may no longer
    // hold. If nothing was stored, the typed name and the mode stay, so the user can try again.
    if (stored && store_->Find(saved, &index)) {
        names.SetValue(index);
        SetMode(kDelete);
    }
}

void CCustomPaperUnitLink::SwitchUnit(int unit)
{
    auto* edit = dynamic_cast<CCustomPaperSizeEdit*>(first_);
    auto* scroll = dynamic_cast<CCustomPaperScroll*>(second_);
    if (!edit)
        return;
    // The edit goes first: it reads its window again and may settle on another value, which the
    // scroll bar then takes over.
    edit->SwitchUnit(unit);
    if (!scroll)
        return;
    scroll->SetUnit(unit);
    scroll->SetValue(edit->GetValue());
    scroll->UpdateDisplay();
}

void CCustomPaperSizeEdit::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                                int visible, int enabled, short minimum, short maximum, short stepped,
                                CControlLink* link, int unit, CCustomPaperStore* store)
{
    CRangeNumEdit::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, minimum, maximum, stepped, link);
    link_ = link;
    unit_ = unit;
    store_ = store;
    // This comes last because it formats and parses with unit_ and stores into the range that was
    // set up above.
    SetValueText(range_.value);
}

void CCustomPaperSizeEdit::UpdateDisplay()
{
    if (!Attached())
        return;
    // The call goes past CRangeNumEdit to CWndObject, and the field then gets the measurement text
    // instead of a plain number.
    CWndObject::UpdateDisplay();
    SetDlgItemTextW(GetParentHwnd(), GetItemId(), text_);
}

void CCustomPaperSizeEdit::Normalize()
{
    // The range holds shorts, so a larger result is capped first: 40000 becomes 32767. Below, a
    // negative value is raised to 0, because as a DWORD it would turn into a huge number.
    range_.SetValue(static_cast<int>(std::min<DWORD>(ParseMeasurement(text_, unit_), INT16_MAX)));
    FormatMeasurement(static_cast<DWORD>(std::max<short>(range_.value, 0)), text_, unit_);
}

void CCustomPaperSizeEdit::ReadWindowState()
{
    if (!Attached())
        return;
    const short before = range_.value;
    GetDlgItemTextW(GetParentHwnd(), GetItemId(), text_, kTextChars + 1);
    Normalize();
    // The values are compared, not the texts: retyping the same size in another form marks nothing
    // as modified, though the field is still written again in the standard form.
    if (range_.value != before) {
        SetModified(1);
        NotifyModified();
    }
    UpdateDisplay();
}

void CCustomPaperSizeEdit::SetValue(int value)
{
    CRangeNumEdit::SetValue(value);
    FormatMeasurement(static_cast<DWORD>(std::max<short>(range_.value, 0)), text_, unit_);
}

// The value takes the way through the text, so it ends as what that text parses to. The window is
// not touched; callers that want it shown call UpdateDisplay afterwards.
void CCustomPaperSizeEdit::SetValueText(int value)
{
    FormatMeasurement(static_cast<DWORD>(std::max(value, 0)), text_, unit_);
    Normalize();
}

void CCustomPaperSizeEdit::SwitchUnit(int unit)
{
    if (Attached())
        GetDlgItemTextW(GetParentHwnd(), GetItemId(), text_, kTextChars + 1);
    // The text must be parsed before unit_ changes. 8.5 inches are 2550 units; read as millimetres
    // the same text would give about 100.
    Normalize();
    unit_ = unit;
    FormatMeasurement(static_cast<DWORD>(std::max<short>(range_.value, 0)), text_, unit_);
    UpdateDisplay();
}

void CCustomPaperSizeEdit::ReadAndNotify(int notify)
{
    const short before = range_.value;
    ReadWindowState();
    // The scroll bar hears only of a real change, which is why the old value is kept before the
    // window is read.
    if (notify == 1 && range_.value != before && Attached() && link_)
        link_->CopyToSecond(this);
}

void CCustomPaperSizeEdit::OnPartnerChanged(int value)
{
    SetValueText(value);
    UpdateDisplay();
}

int CCustomPaperSizeEdit::AcceptChar(WCHAR character)
{
    // This runs before the key is judged, so a refused character also puts the button back to
    // Save.
    StartNewCustomPaper(store_, owner_);
    if (character == kBackspace || (character >= u'0' && character <= u'9'))
        return CheckInsert(character);
    if (character != u'.' || !Attached())
        return 0;
    std::u16string line;
    if (!ReadLine(window_, kPointLineChars, &line))
        return 0;
    const size_t point = line.find(u'.');
    if (point == std::u16string::npos)
        return 1;
    DWORD start = 0, end = 0;
    Selection(window_, line.size(), &start, &end);
    // A second point is allowed only when the selection it replaces holds the first one, as when
    // .5 is selected in 8.5.
    return start < end && line.substr(start, end - start).find(u'.') != std::u16string::npos ? 1 : 0;
}

// The text the character would leave: typed at the caret or over the selection; a backspace
// removes the selection or the character before the caret.
bool CCustomPaperSizeEdit::TextAsTyped(WCHAR character, size_t readChars, std::u16string* text)
{
    if (!ReadLine(window_, readChars, text))
        return false;
    DWORD start = 0, end = 0;
    Selection(window_, text->size(), &start, &end);
    if (character != kBackspace)
        text->replace(start, end - start, 1, character);
    else if (start < end)
        text->erase(start, end - start);
    else if (start > 0)
        text->erase(start - 1, 1);
    return true;
}

// Judges the text the key would leave, not the present one. With a maximum of 2550, typing 9 in
// inches would give 2700, so the key is refused and the field jumps to 8.5. The minimum is not
// checked, since a number may start small: 1 on the way to 11.
int CCustomPaperSizeEdit::CheckInsert(WCHAR character)
{
    if (!Attached())
        return 1;
    std::u16string text;
    if (!TextAsTyped(character, kInsertLineChars, &text))
        return 0;
    if (text.size() <= kMostSizeChars && ParseMeasurement(text.c_str(), unit_) <= static_cast<DWORD>(range_.maximum))
        return 1;
    SetValueText(range_.maximum);
    UpdateDisplay();
    return 0;
}

void CCustomPaperScroll::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                              int visible, int enabled, short minimum, short maximum, short lineStep, short stepped,
                              CControlLink* link, int unit, CCustomPaperStore* store)
{
    CRangeScroll::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, minimum, maximum, lineStep,
                       stepped, link);
    link_ = link;
    unit_ = unit;
    store_ = store;
}

void CCustomPaperScroll::OnScroll(WPARAM wParam, LPARAM, int vertical)
{
    StartNewCustomPaper(store_, owner_);
    // The edit's value is fetched first, so that a step starts from what the edit holds and not
    // from the bar's last position.
    if (link_ && Attached())
        link_->CopyFromFirst(this);
    const int code = LOWORD(wParam);
    // The two comparisons agree for an up code on a vertical bar and for a down code on a
    // horizontal one, so the value rises towards the top or the right.
    const bool upward = (code == SB_LINEUP || code == SB_PAGEUP) == (vertical != 0);
    const int large = code == SB_PAGEUP || code == SB_PAGEDOWN ? 1 : 0;
    // Line and page codes are 0 to 3. A code above the thumb's, such as SB_ENDSCROLL, leaves the
    // value alone.
    if (code <= SB_PAGEDOWN)
        upward ? StepUp(large) : StepDown(large);
    else if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK)
        Take(static_cast<short>(HIWORD(wParam)));
}

void CCustomPaperScroll::StepUp(int large)
{
    // The step depends on the unit, so SetUnit must follow each change of unit; the last argument
    // is 0 for up and 1 for down.
    Take(static_cast<int>(StepMeasurement(static_cast<DWORD>(std::max<short>(range_.value, 0)), unit_, large, 0)));
}

void CCustomPaperScroll::StepDown(int large)
{
    Take(static_cast<int>(StepMeasurement(static_cast<DWORD>(std::max<short>(range_.value, 0)), unit_, large, 1)));
}

void CCustomPaperScroll::Take(int value)
{
    const short clamped = range_.Clamp(value);
    // At either end of the range a further step changes nothing, so neither the edit nor the owner
    // is told.
    if (clamped == range_.value)
        return;
    SetModified(1);
    range_.SetValue(clamped);
    if (link_)
        link_->CopyToFirst(this);
    if (owner_)
        owner_->OnControlModified();
    UpdateDisplay();
}

void CCustomPaperButton::Init(int unit, CCustomPaperUnitLink* width, CCustomPaperUnitLink* height,
                              CStaticControl* widthLabel, CStaticControl* heightLabel)
{
    unit_ = unit;
    links_[0] = width;
    links_[1] = height;
    labels_[0] = widthLabel;
    labels_[1] = heightLabel;
}

void CCustomPaperButton::OnClick(int activate)
{
    if (activate != 1)
        return;
    // Any unit other than 1 becomes 1. The new unit is stored before the links switch, and it is
    // the one the dialog later reports and saves.
    unit_ = unit_ == 1 ? 0 : 1;
    ShowUnit(unit_);
    for (CCustomPaperUnitLink* link : links_)
        if (link)
            link->SwitchUnit(unit_);
}

// Changes only the captions; unit_ has to be set separately.
void CCustomPaperButton::ShowUnit(int unit)
{
    SetTextId(static_cast<short>(unit == 1 ? kInchesButtonText : kMillimetresButtonText));
    for (CStaticControl* label : labels_)
        if (label)
            label->SetTextId(static_cast<short>(unit == 1 ? kInchesLabel : kMillimetresLabel));
}
