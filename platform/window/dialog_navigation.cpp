// The dialog manager's way about a dialog by keys: the tab order, which reaches into the
// control parents a dialog holds (the pages of a property sheet), the groups the arrow keys
// move in, the controls the mnemonics of their texts name, how the focus is given to a
// control, and the control a window's focus goes back to when a dialog box it opened ends.
#include "platform/window/dialog_keys.h"
#include "platform/window/window_impl.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

namespace qx::window {
namespace {

LONG WindowStyleOf(HWND window) { return GetWindowLongW(window, GWL_STYLE); }

bool ShownAndEnabled(HWND window)
{
    const LONG style = WindowStyleOf(window);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

bool IsTabStop(HWND window) { return (WindowStyleOf(window) & WS_TABSTOP) && ShownAndEnabled(window); }

bool IsRadio(HWND window) { return (SendMessageW(window, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0; }

bool IsControlParent(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0; }

// A control parent stands for its own controls; a hidden or greyed one for none.
void CollectControls(HWND parent, std::vector<HWND>& controls)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsControlParent(child))
            controls.push_back(child);
        else if (ShownAndEnabled(child))
            CollectControls(child, controls);
    }
}

bool LiesIn(HWND dialog, HWND control)
{
    for (HWND w = control; w && IsWindow(w) && (WindowStyleOf(w) & WS_CHILD); w = GetParent(w))
        if (GetParent(w) == dialog)
            return true;
    return false;
}

// Where `control` stands among `controls`: itself, or the control it is part of (a combo
// box's edit); the end when neither is there.
size_t PlaceOf(const std::vector<HWND>& controls, HWND control)
{
    for (HWND w = control; w; w = (WindowStyleOf(w) & WS_CHILD) ? GetParent(w) : nullptr) {
        const auto at = std::find(controls.begin(), controls.end(), w);
        if (at != controls.end())
            return static_cast<size_t>(at - controls.begin());
    }
    return controls.size();
}

// The next control after `from` (or from the end) that `fits`, going round once.
template <class Fits>
HWND NextOf(const std::vector<HWND>& controls, size_t from, bool backwards, Fits fits)
{
    const size_t count = controls.size();
    if (count == 0)
        return nullptr;
    const size_t start = from < count ? from : (backwards ? 0 : count - 1);
    for (size_t step = 1; step <= count; ++step) {
        const size_t at = backwards ? (start + count - step) % count : (start + step) % count;
        if (fits(controls[at]))
            return controls[at];
    }
    return nullptr;
}

// The first control of the group `control` is in: the one with WS_GROUP at or before it.
HWND GroupStart(HWND control)
{
    HWND first = control;
    while (!(WindowStyleOf(first) & WS_GROUP)) {
        const HWND before = GetWindow(first, GW_HWNDPREV);
        if (!before)
            break;
        first = before;
    }
    return first;
}

} // namespace

std::vector<HWND> GroupOf(HWND control)
{
    const HWND first = GroupStart(control);
    std::vector<HWND> group{first};
    for (HWND w = GetWindow(first, GW_HWNDNEXT); w && !(WindowStyleOf(w) & WS_GROUP); w = GetWindow(w, GW_HWNDNEXT))
        group.push_back(w);
    return group;
}

namespace {

// The radio button checked in the group of `control`, when a person can reach it.
HWND CheckedInGroup(HWND control)
{
    for (HWND w : GroupOf(control))
        if (IsRadio(w) && ShownAndEnabled(w) && SendMessageW(w, BM_GETCHECK, 0, 0) == BST_CHECKED)
            return w;
    return nullptr;
}

// The character after a single '&' in `text`, lower-cased; 0 when there is none.
char16_t MnemonicInText(const std::u16string& text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return static_cast<char16_t>(std::towlower(text[i + 1]));
        ++i;
    }
    return 0;
}

std::u16string TextOf(HWND window)
{
    WCHAR text[256] = {};
    GetWindowTextW(window, text, static_cast<int>(std::size(text)));
    return text;
}

} // namespace

char16_t MnemonicOf(HWND control)
{
    if (!(SendMessageW(control, WM_GETDLGCODE, 0, 0) & (DLGC_BUTTON | DLGC_STATIC)))
        return 0;
    return MnemonicInText(TextOf(control));
}

HWND MnemonicControl(HWND dialog, HWND focus, char16_t character)
{
    std::vector<HWND> controls;
    CollectControls(dialog, controls);
    const char16_t wanted = static_cast<char16_t>(std::towlower(character));
    // From the focus on, so that a second press of a letter two controls share reaches the other.
    return NextOf(controls, PlaceOf(controls, focus), false,
                  [&](HWND control) { return ShownAndEnabled(control) && MnemonicOf(control) == wanted; });
}

HWND TabTarget(HWND dialog, HWND focus, bool backwards)
{
    std::vector<HWND> controls;
    CollectControls(dialog, controls);
    // A radio group is one stop, entered at its checked button: Tab from that button leaves
    // the group even when the group's tab stop lies further on.
    const HWND focusGroup = focus && IsWindow(focus) && IsRadio(focus) ? GroupStart(focus) : nullptr;
    size_t from = PlaceOf(controls, focus);
    for (size_t tries = 0; tries < controls.size(); ++tries) {
        const HWND next = NextOf(controls, from, backwards, IsTabStop);
        if (!next || !IsRadio(next))
            return next;
        if (GroupStart(next) != focusGroup) {
            const HWND checked = CheckedInGroup(next);
            return checked ? checked : next;
        }
        from = PlaceOf(controls, next);
    }
    return nullptr;
}

HWND ArrowTarget(HWND dialog, HWND control, bool backwards)
{
    const HWND first = GetNextDlgGroupItem(dialog, control, backwards);
    for (HWND next = first; next && next != control;) {
        if (!(SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_STATIC))
            return next;
        next = GetNextDlgGroupItem(dialog, next, backwards);
        if (next == first)
            break;
    }
    return control;
}

namespace {

// Whether a person can still reach `control` in `top`: it is there, shown, and neither it nor a
// window it lies in is greyed.
bool ReachableIn(HWND top, HWND control)
{
    if (!control || !IsWindow(control) || TopLevelOf(control) != top || !IsWindowVisible(control))
        return false;
    for (HWND w = control; w && w != top; w = GetParent(w))
        if (!IsWindowEnabled(w))
            return false;
    return true;
}

} // namespace

void SetDialogFocus(HWND control)
{
    SetFocus(control);
    const HWND focus = GetFocus();
    if (focus && (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
        SendMessageW(focus, EM_SETSEL, 0, -1);
}

// A dialog that gets the focus back restores it as the dialog manager gives it.
void GiveBackFocus(HWND ownerTop, HWND focusBefore)
{
    if (!IsWindow(ownerTop) || !IsWindowVisible(ownerTop) || !IsWindowEnabled(ownerTop) || GetFocus())
        return;
    if (!IsDialog(ownerTop)) {
        SetFocus(ReachableIn(ownerTop, focusBefore) ? focusBefore : ownerTop);
        return;
    }
    const HWND first = GetNextDlgTabItem(ownerTop, nullptr, FALSE);
    SetDialogFocus(ReachableIn(ownerTop, focusBefore) ? focusBefore : first ? first : ownerTop);
}

} // namespace qx::window

using namespace qx::window;

extern "C" {

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> controls;
    CollectControls(dialog, controls);
    return NextOf(controls, PlaceOf(controls, control), previous != FALSE, IsTabStop);
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    if (!IsWindow(dialog))
        return nullptr;
    if (!LiesIn(dialog, control))
        control = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (!control)
        return nullptr;
    const std::vector<HWND> group = GroupOf(control);
    const HWND next = NextOf(group, PlaceOf(group, control), previous != FALSE, ShownAndEnabled);
    return next ? next : control;
}

} // extern "C"
