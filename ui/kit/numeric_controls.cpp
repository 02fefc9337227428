// Numeric edit fields, scroll bars and the spinner pairs built from them.
#include "ui/kit/numeric_controls.h"

#include "ui/kit/control_links.h"
#include "ui/kit/dialog_base.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Keeps a number in a NumericRange and moves it between that state and an edit field or a scroll
// bar. Typed characters are checked before the edit window gets them; the whole field is read back
// later, clamped or snapped, and written to the window again. Scroll messages come in through
// Command, become a new number in OnScroll and are drawn by UpdateDisplay. The two range variants
// hand a changed number to their partner through a CControlLink. Init comes first, since it resets
// the state and sets the limits.
constexpr int kLineLength = 20;
constexpr size_t kMaxDigits = 8;
constexpr int kPageStep = 10;

// The number a field holds, clamped in 32 bits before it becomes a 16-bit value.
short FieldNumber(HWND dialog, short itemId)
{
    // Text that is no number, an empty field included, reads as 0. A 40000 is cut to 32767, where
    // a plain cast would turn it negative.
    const UINT raw = GetDlgItemInt(dialog, itemId, nullptr, FALSE);
    return static_cast<short>(std::min<UINT>(raw, INT16_MAX));
}

// A stepped number snaps down onto the table; outside 2..16 it falls back to entry 1.
short SnapToTable(const short* steps, short n)
{
    // Compares neighbouring entries: 5 lies between 4 and 6 and gives 4, 12 lies between 9 and 16
    // and gives 9. The loop stops at 5 because it also reads entry i + 1.
    for (int i = 1; i <= 5; ++i) {
        if (steps[i] == n || steps[i + 1] == n)
            return n;
        if (steps[i] < n && n < steps[i + 1])
            return steps[i];
    }
    return steps[1];
}

} // namespace

// In stepped mode low and high are ignored and the table's ends, 2 and 16, become the limits. In
// plain mode the current and default numbers are pulled into the new range at once.
void NumericRange::SetRange(short low, short high, short isStepped)
{
    stepped = isStepped;
    if (stepped) {
        std::copy(std::begin(kStepTable), std::end(kStepTable), steps);
        minimum = steps[1];
        maximum = steps[6];
        stepIndex = std::clamp<short>(stepIndex, 1, 6);
        steppedValue = steps[stepIndex];
        return;
    }
    minimum = low;
    maximum = high;
    value = Clamp(value);
    defaultValue = Clamp(defaultValue);
}

short NumericRange::Clamp(int n) const { return static_cast<short>(std::max<int>(minimum, std::min<int>(n, maximum))); }

void NumericRange::SetValue(int n)
{
    if (!stepped) {
        value = Clamp(n);
        return;
    }
    // Keeps stepIndex in line with a number from the table, so that the next line step starts
    // there: 9 sets the index to 5.
    steppedValue = Clamp(n);
    for (short i = 1; i <= 6; ++i)
        if (steps[i] == steppedValue)
            stepIndex = i;
}

// A stepped range goes back to entry 1, the number 2, whatever SetDefault stored; a plain one
// takes defaultValue.
void NumericRange::Reset()
{
    if (stepped) {
        stepIndex = 1;
        steppedValue = steps[1];
    } else {
        value = defaultValue;
    }
}

void CNumEdit::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                    int visible, int enabled, short minimum, short maximum, short stepped)
{
    CControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled);
    range_ = NumericRange{};
    if (stepped)
        range_.stepIndex = 1;
    SetRange(minimum, maximum, stepped);
}

void CNumEdit::SetRange(short minimum, short maximum, short stepped) { range_.SetRange(minimum, maximum, stepped); }

void CNumEdit::Attach()
{
    if (Attached())
        return;
    CControl::Attach();
    UpdateDisplay();
}

void CNumEdit::UpdateDisplay()
{
    if (!Attached())
        return;
    CWndObject::UpdateDisplay();
    SetDlgItemInt(GetParentHwnd(), GetItemId(), static_cast<UINT>(std::max<short>(range_.Shown(), 0)), FALSE);
}

void CNumEdit::ReadWindowState()
{
    if (!Attached())
        return;
    const short n = FieldNumber(GetParentHwnd(), GetItemId());
    // Typing lets numbers below the minimum through, since a 1 may become 16; they are corrected
    // here.
    const short result = range_.stepped ? SnapToTable(range_.steps, n) : range_.Clamp(n);
    if (result != range_.Shown()) {
        SetModified(1);
        range_.SetValue(result);
        NotifyModified();
    }
    // Runs even without a change: with 4 kept, a typed 5 snaps to 4 again, and the field must stop
    // showing 5.
    UpdateDisplay();
}

LRESULT CNumEdit::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR) {
        // Returning 0 drops the character before the edit window sees it. An accepted one is
        // announced first and handled by the base class afterwards.
        if (!AcceptChar(static_cast<WCHAR>(wParam)))
            return 0;
        NotifyChanged();
    }
    return CControl::SubclassProc(window, message, wParam, lParam);
}

void CNumEdit::OnKillFocus() { Refresh(); }

int CNumEdit::AcceptChar(WCHAR character)
{
    if (character == 8)
        return 1;
    if (character < u'0' || character > u'9')
        return 0;
    return CheckInsert(character);
}

int CNumEdit::CheckInsert(WCHAR character)
{
    if (!Attached())
        return 1;
    // EM_GETLINE takes the buffer size from the buffer's first WORD and adds no terminator, so the
    // returned length marks the end of the text.
    WCHAR line[kLineLength + 1] = {};
    *reinterpret_cast<WORD*>(line) = kLineLength;
    const auto length = static_cast<size_t>(std::clamp<LRESULT>(
        SendMessageW(window_, EM_GETLINE, 0, reinterpret_cast<LPARAM>(line)), 0, kLineLength));
    std::u16string text(line, length);
    DWORD start = 0, end = 0;
    SendMessageW(window_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    start = std::min<DWORD>(start, static_cast<DWORD>(text.size()));
    end = std::clamp<DWORD>(end, start, static_cast<DWORD>(text.size()));
    text.replace(start, end - start, 1, character);
    // Adding digits stops once the number has passed INT32_MAX, which keeps the 64-bit sum from
    // overflowing and still above a 16-bit maximum.
    int64_t number = 0;
    for (char16_t c : text)
        if (c >= u'0' && c <= u'9' && number <= INT32_MAX)
            number = number * 10 + (c - u'0');
    // With a maximum of 999, a 5 typed after 100 makes 1005: the field shows 999 and the key is
    // dropped, while range_ waits for the next read-back.
    if (number > range_.maximum || text.size() > kMaxDigits) {
        SetDlgItemInt(GetParentHwnd(), GetItemId(), static_cast<UINT>(std::max<short>(range_.maximum, 0)), FALSE);
        return 0;
    }
    return 1;
}

void CNumEdit::SetValue(int value) { range_.SetValue(value); }
int CNumEdit::GetValue() { return range_.Shown(); }
void CNumEdit::SetDefault(int value) { range_.SetDefault(value); }
int CNumEdit::GetDefault() { return range_.defaultValue; }

void CNumEdit::ResetToDefault()
{
    range_.Reset();
    UpdateDisplay();
}

void CRangeNumEdit::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                         int visible, int enabled, short minimum, short maximum, short stepped, CControlLink* link)
{
    CNumEdit::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, minimum, maximum, stepped);
    SetRangePartner(link);
}

void CRangeNumEdit::SetRangePartner(CControlLink* link)
{
    link_ = link;
    if (link_)
        link_->SetFirst(this);
}

void CRangeNumEdit::SetRangeAndPartner(short minimum, short maximum, short stepped, CControlLink* link)
{
    SetRange(minimum, maximum, stepped);
    SetRangePartner(link);
}

void CRangeNumEdit::ReadWindowState() { ReadAndNotify(1); }

void CRangeNumEdit::ReadAndNotify(int notify)
{
    const short before = range_.Shown();
    // Names the base version, since the override of ReadWindowState would lead back to this
    // method.
    CNumEdit::ReadWindowState();
    if (notify == 1 && range_.Shown() != before && Attached() && link_)
        link_->CopyToSecond(this);
}

void CRangeNumEdit::OnPartnerChanged(int) {}

void CScrollControl::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                          int visible, int enabled, short minimum, short maximum, short lineStep, short stepped)
{
    CControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled);
    range_ = NumericRange{};
    if (stepped)
        range_.stepIndex = 1;
    SetRange(minimum, maximum, lineStep, stepped);
}

void CScrollControl::SetRange(short minimum, short maximum, short lineStep, short stepped)
{
    range_.SetRange(minimum, maximum, stepped);
    lineStep_ = lineStep;
}

void CScrollControl::UpdateDisplay()
{
    if (!Attached())
        return;
    CWndObject::UpdateDisplay();
    // The range goes in first and without a redraw, because the bar limits the position to its
    // range; SetScrollPos then paints once.
    SetScrollRange(window_, SB_CTL, range_.minimum, range_.maximum, FALSE);
    SetScrollPos(window_, SB_CTL, range_.Shown(), TRUE);
}

int CScrollControl::Command(HWND window, short code, int first, LPARAM second)
{
    if (code == kCommandVScroll || code == kCommandHScroll) {
        // The cast through unsigned keeps a thumb position with its top bit set from being
        // sign-extended.
        OnScroll(static_cast<WPARAM>(static_cast<unsigned>(first)), second, code == kCommandVScroll ? 1 : 0);
        NotifyChanged();
    }
    return CControl::Command(window, code, first, second);
}

void CScrollControl::OnScroll(WPARAM wParam, LPARAM, int vertical)
{
    const int code = LOWORD(wParam);
    if (code >= 6)
        return;
    const int current = range_.Shown();
    int a = current;
    const bool up = code == SB_LINEUP;
    const bool lineStep = code == SB_LINEUP || code == SB_LINEDOWN;
    if (lineStep && range_.stepped) {
        // Up counts up on a vertical bar and down on a horizontal one.
        const int direction = (up == (vertical != 0)) ? 1 : -1;
        // Moves along the table instead of by lineStep_: from 8, up on a vertical bar gives 9, and
        // at 16 the index stays at 6.
        range_.stepIndex = static_cast<short>(std::clamp(range_.stepIndex + direction, 1, 6));
        a = range_.steps[range_.stepIndex];
    } else if (lineStep && vertical) {
        // A plain vertical bar wraps, but from the end itself. In 0 to 10 with a step of 5, up
        // from 8 makes 13, which Clamp cuts to 10; the next up gives 0.
        if (up)
            a = current >= range_.maximum ? range_.minimum : current + lineStep_;
        else
            a = current <= range_.minimum ? range_.maximum : current - lineStep_;
    } else if (lineStep) {
        a = up ? current - lineStep_ : current + lineStep_;
    } else if (code == SB_PAGEUP || code == SB_PAGEDOWN) {
        const bool towardsMore = (code == SB_PAGEUP) == (vertical != 0);
        a = towardsMore ? current + kPageStep : current - kPageStep;
    } else {
        a = static_cast<short>(HIWORD(wParam));
    }
    const short result = range_.Clamp(a);
    if (result == current)
        return;
    SetModified(1);
    // Stored before NotifyModified, so a listener that calls GetValue gets the new number.
    range_.SetValue(result);
    NotifyModified();
    UpdateDisplay();
}

void CScrollControl::SetValue(int value) { range_.SetValue(value); }
int CScrollControl::GetValue() { return range_.Shown(); }
void CScrollControl::SetDefault(int value) { range_.SetDefault(value); }
int CScrollControl::GetDefault() { return range_.defaultValue; }

void CScrollControl::ResetToDefault()
{
    range_.Reset();
    UpdateDisplay();
}

void CRangeScroll::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                        int visible, int enabled, short minimum, short maximum, short lineStep, short stepped,
                        CControlLink* link)
{
    CScrollControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, minimum, maximum, lineStep,
                         stepped);
    SetRangePartner(link);
}

void CRangeScroll::SetRangePartner(CControlLink* link)
{
    link_ = link;
    if (link_)
        link_->SetSecond(this);
}

void CRangeScroll::SetRangeAndPartner(short minimum, short maximum, short lineStep, short stepped,
                                      CControlLink* link)
{
    SetRange(minimum, maximum, lineStep, stepped);
    SetRangePartner(link);
}

void CRangeScroll::OnScroll(WPARAM wParam, LPARAM lParam, int vertical)
{
    const bool linked = Attached() && link_;
    // Takes the edit's number first, so the step starts from it. The old number is noted after
    // this copy, so the copy doesn't count as a scroll.
    if (linked)
        link_->CopyFromFirst(this);
    const short before = range_.Shown();
    CScrollControl::OnScroll(wParam, lParam, vertical);
    if (linked && range_.Shown() != before) {
        // The base class has already called NotifyModified, before the partner had the number; the
        // second call follows the copy.
        link_->CopyToFirst(this);
        NotifyModified();
    }
}

void CRangeScroll::OnPartnerChanged(int) {}
