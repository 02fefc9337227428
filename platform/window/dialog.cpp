// Dialogs: creation from templates, the modal loop, the dialog manager's default handling
// and keyboard navigation, and the dialog item helpers.
#include "platform/window/dialog_keys.h"
#include "platform/window/dialog_template.h"
#include "platform/window/window_impl.h"

#include "platform/module/resource.h"
#include "platform/win/last_error.h"
#include "platform/win/wide_string.h"

#include <algorithm>
#include <string>

namespace qx::window {
namespace {

// What the dialog manager keeps for one dialog, attached to its window as the control state.
// EndDialog writes `ended` and `result`, and the modal loop reads them; `font` is owned here and
// deleted on WM_NCDESTROY.
struct DialogState : ControlState {
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    HFONT font = nullptr;
    DialogKeyFilter keyFilter;
};

// The kind is checked before the cast, since other windows keep other control states in the same
// place. Null also comes back for a dialog still being created, before its state is attached.
DialogState* StateOf(HWND dialog)
{
    const auto window = Find(dialog);
    return window && window->kind == Kind::Dialog ? static_cast<DialogState*>(window->control.get()) : nullptr;
}

// Dialog units of an 8-point dialog font.
constexpr int kBaseX = 6;
constexpr int kBaseY = 13;

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height, scaled from 8 points to the template's size. Multiplying first keeps the precision: at 8
// points, 60 units across give 60 * 6 * 8 / 32 = 90 pixels, and 60 down give 97.
int ScaleX(const DialogTemplate& t, int units) { return units * kBaseX * t.pointSize / (4 * 8); }
int ScaleY(const DialogTemplate& t, int units) { return units * kBaseY * t.pointSize / (8 * 8); }

// For these messages the dialog procedure's return value is itself the result, such as a brush.
// For others it only says that the message was handled, and the result lies in DWLP_MSGRESULT.
bool ReturnsValueDirectly(UINT message)
{
    return message == WM_INITDIALOG || message == WM_QUERYDRAGICON ||
           (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
}

// The dialog is asked first, and its answer counts only with DC_HASDEFID in the high word.
// DialogProc answers 0 by default, which leads to a search of the direct children by style and
// last to IDOK. The result can be null.
HWND DefaultButton(HWND dialog)
{
    const LRESULT id = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(static_cast<DWORD_PTR>(id)) == DC_HASDEFID)
        return GetDlgItem(dialog, LOWORD(static_cast<DWORD_PTR>(id)));
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR name[16];
        GetClassNameW(child, name, 16);
        if (qx::EqualsNoCase(name, u"button") && (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return child;
    }
    return GetDlgItem(dialog, IDOK);
}

// The message goes out even when no control has this id, with a null handle, so Escape cancels a
// dialog that has no Cancel button.
void Command(HWND dialog, int id)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Enter presses the focused push button, wherever it lies, else the dialog's default button
// when that is enabled: a greyed default button is not pressed.
void PressEnter(HWND dialog)
{
    const HWND focus = GetFocus();
    const LRESULT focusCode = focus ? SendMessageW(focus, WM_GETDLGCODE, 0, 0) : 0;
    if (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        // The command goes to the button's own parent, which may be a dialog nested in this one.
        Command(GetParent(focus), GetDlgCtrlID(focus));
        return;
    }
    const HWND target = DefaultButton(dialog);
    if (target && !IsWindowEnabled(target)) {
        MessageBeep(0);
        return;
    }
    // With no default button at all the dialog still hears IDOK, so its procedure can act on
    // Enter.
    Command(dialog, target ? GetDlgCtrlID(target) : IDOK);
}

// An arrow moves the focus within the group of `control`, over its labels and pictures; a radio
// button it comes to is chosen.
void MoveInGroup(HWND dialog, HWND control, bool backwards)
{
    const HWND next = ArrowTarget(dialog, control, backwards);
    if (!next || next == control)
        return;
    SetFocus(next);
    if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
        SendMessageW(next, BM_CLICK, 0, 0);
}

// A mnemonic clicks the button it names; a label's or a group box's moves the focus on to the
// control that follows it.
bool PressMnemonic(HWND dialog, char16_t character)
{
    const HWND control = MnemonicControl(dialog, GetFocus(), character);
    if (!control)
        return false;
    // A label or group box cannot take the focus itself. The key counts as taken even if no tab
    // stop follows.
    if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_STATIC) {
        if (const HWND next = GetNextDlgTabItem(dialog, control, FALSE))
            SetDialogFocus(next);
        return true;
    }
    // The focus moves before the click, so the control being left has dealt with losing it by the
    // time the button acts.
    SetFocus(control);
    SendMessageW(control, BM_CLICK, 0, 0);
    return true;
}

bool IsArrow(WPARAM key) { return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN; }

bool IsLetterOrDigit(WPARAM character)
{
    return (character >= u'a' && character <= u'z') || (character >= u'A' && character <= u'Z') ||
           (character >= u'0' && character <= u'9');
}

// The key is dispatched to its control first, and the focus is read only afterwards because
// handling the key may move it. Without a focus, the help request is about the dialog itself.
void AskHelpOnFocus(HWND dialog, MSG* message)
{
    DispatchMessageW(message);
    const HWND focus = GetFocus() ? GetFocus() : dialog;
    RECT rect{};
    GetWindowRect(focus, &rect);
    HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(focus), focus, 0, {rect.left, rect.top}};
    SendMessageW(focus, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

// The keys the dialog manager takes for itself, unless the control asks for them; false
// leaves the key to the control.
bool TakeKey(HWND dialog, MSG* message)
{
    const WPARAM key = message->wParam;
    // The control sees the key and the message along with the question, so its answer may differ
    // from key to key.
    const LRESULT wants = SendMessageW(message->hwnd, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(message));
    // F1 comes before the DLGC_WANTALLKEYS test, so a control that wants every key still cannot
    // hold back help.
    if (key == VK_F1) {
        AskHelpOnFocus(dialog, message);
        return true;
    }
    // This covers Escape and Enter too: a control that wants all keys gets them, and the dialog is
    // neither cancelled nor confirmed.
    if (wants & DLGC_WANTALLKEYS)
        return false;
    if (IsArrow(key)) {
        if (wants & DLGC_WANTARROWS)
            return false;
        // Left and up go backwards, right and down forwards. The key is taken even when the focus
        // has nowhere to go.
        MoveInGroup(dialog, message->hwnd, key == VK_LEFT || key == VK_UP);
        return true;
    }
    switch (static_cast<int>(key)) {
    case VK_TAB:
        if (wants & DLGC_WANTTAB)
            return false;
        // GetKeyState is negative while the key is down, so Shift turns the direction round.
        if (const HWND next = TabTarget(dialog, GetFocus(), GetKeyState(VK_SHIFT) < 0))
            SetDialogFocus(next);
        return true;
    case VK_ESCAPE:
        Command(dialog, IDCANCEL);
        return true;
    case VK_RETURN:
        PressEnter(dialog);
        return true;
    default:
        return false;
    }
}

// A letter with Alt is a mnemonic; so is a plain one where the control takes no typing.
bool TakeCharacter(HWND dialog, const MSG* message)
{
    const auto character = static_cast<char16_t>(message->wParam);
    if (message->message == WM_SYSCHAR)
        return PressMnemonic(dialog, character);
    const LRESULT wants =
        SendMessageW(message->hwnd, WM_GETDLGCODE, message->wParam, reinterpret_cast<LPARAM>(message));
    // The tests run in this order so that a mnemonic is looked up only for a letter or digit the
    // control did not claim. A space or a control character passes through.
    return !(wants & DLGC_WANTCHARS) && IsLetterOrDigit(message->wParam) && PressMnemonic(dialog, character);
}

HFONT DialogFont(const DialogTemplate& t)
{
    LOGFONTW font{};
    // A negative height asks for the character height without the internal leading. Adding 36,
    // half of 72, rounds to the nearest pixel: 8 points give 804 / 72 = 11.
    font.lfHeight = -(t.pointSize * 96 + 36) / 72;
    font.lfWeight = FW_NORMAL;
    // The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so a long
    // face name is cut but stays terminated.
    std::copy_n(t.face.begin(), std::min<size_t>(t.face.size(), LF_FACESIZE - 1), font.lfFaceName);
    return CreateFontIndirectW(&font);
}

// Parses the template, makes a hidden dialog, attaches its state, sizes it, adds the controls,
// sends WM_INITDIALOG and only then shows it. Each step relies on the ones before. Null means that
// the template was bad, a window could not be made or the dialog was destroyed on the way.
HWND CreateFromTemplate(HINSTANCE instance, const void* bytes, HWND owner, DLGPROC procedure, LPARAM param,
                        bool modal)
{
    const auto parsed = ParseDialogTemplate(TemplateText(bytes));
    if (!parsed) {
        SetLastError(1812); // ERROR_RESOURCE_DATA_NOT_FOUND
        return nullptr;
    }
    const DialogTemplate& t = *parsed;
    const bool child = (t.style & WS_CHILD) != 0;
    POINT origin{0, 0};
    // A popup's position counts from the owner's client area and is turned into screen
    // coordinates. A child is placed relative to its parent already, so its origin goes back to
    // zero.
    if (owner && IsWindow(owner))
        ClientToScreen(owner, &origin);
    if (child)
        origin = {0, 0};
    // A dialog made as a control (a property page) lets the dialog manager's keys into it.
    const DWORD exStyle = t.exStyle | ((t.style & DS_CONTROL) ? WS_EX_CONTROLPARENT : 0);
    // The window starts with no size because its frame and caption can be measured only once it
    // exists. WS_VISIBLE is held back so that the user does not see it half built.
    const HWND dialog = CreateWindowExW(exStyle, u"#32770", t.caption.c_str(), t.style & ~WS_VISIBLE, 0, 0, 0, 0,
                                        owner, nullptr, instance, nullptr);
    if (!dialog)
        return nullptr;
    const auto window = Find(dialog);
    auto state = std::make_unique<DialogState>();
    state->modal = modal;
    state->font = DialogFont(t);
    // The handle is copied out because `state` is moved away on the next line, while the controls
    // still need the font.
    const HFONT font = state->font;
    window->control = std::move(state);
    window->font = font;
    // DWLP_DLGPROC is a byte offset, and dividing by 8 makes it an index into the words. It must
    // be set before the controls are created, so that the procedure hears their notifications.
    window->dialogWords[DWLP_DLGPROC / 8] = reinterpret_cast<LONG_PTR>(procedure);
    // The template gives the size of the client area, so the frame on both sides and the caption
    // are added. A template of 120 by 80 units at 8 points gets a client area of 180 by 130
    // pixels.
    const int extraX = 2 * FrameWidth(*window);
    const int extraY = 2 * FrameWidth(*window) + CaptionHeight(*window);
    SetWindowPos(dialog, nullptr, origin.x + ScaleX(t, t.units.left), origin.y + ScaleY(t, t.units.top),
                 ScaleX(t, t.units.right - t.units.left) + extraX, ScaleY(t, t.units.bottom - t.units.top) + extraY,
                 SWP_NOZORDER);
    // Controls are created in template order. One failure gives up the whole dialog, and
    // destroying it takes the controls already made with it.
    for (const TemplateItem& item : t.items) {
        const HWND control = CreateWindowExW(
            item.exStyle, item.className.c_str(), item.text.c_str(), item.style, ScaleX(t, item.units.left),
            ScaleY(t, item.units.top), ScaleX(t, item.units.right - item.units.left),
            ScaleY(t, item.units.bottom - item.units.top), dialog,
            reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)), instance, nullptr);
        if (!control) {
            DestroyWindow(dialog);
            return nullptr;
        }
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    }
    const HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // TRUE from WM_INITDIALOG asks for the first tab stop as it stands then; FALSE means the
    // dialog set the focus itself. A hidden control dialog does not take the focus from the
    // dialog it lies in.
    const bool takesFocus = !(t.style & DS_CONTROL) || (t.style & WS_VISIBLE);
    // The message is sent before the other conditions are tested, so the procedure gets it even
    // when the dialog must not take the focus. IsWindow follows because the procedure may have
    // destroyed the dialog.
    if (SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && takesFocus &&
        IsWindow(dialog)) {
        if (const HWND focus = GetNextDlgTabItem(dialog, nullptr, FALSE))
            SetDialogFocus(focus);
    }
    if (IsWindow(dialog))
        RunDialogStartScript(dialog);
    if (IsWindow(dialog) && ((t.style & WS_VISIBLE) || modal)) {
        // A procedure may call EndDialog during WM_INITDIALOG; such a dialog must not flash up. A
        // modal one is otherwise shown even without WS_VISIBLE, since the user could not answer
        // it.
        const DialogState* s = StateOf(dialog);
        if (s && !s->ended)
            ShowWindow(dialog, SW_SHOWNORMAL);
    }
    return IsWindow(dialog) ? dialog : nullptr;
}

const void* TemplateResource(HINSTANCE instance, LPCWSTR name)
{
    const HRSRC found = FindResourceW(instance, name, RT_DIALOG);
    return found ? LockResource(LoadResource(instance, found)) : nullptr;
}

} // namespace

bool IsDialog(HWND window) { return StateOf(window) != nullptr; }

// The filter sees a message before the dialog manager does, and true from it ends the handling. A
// later call replaces the earlier filter.
bool SetDialogKeyFilter(HWND dialog, DialogKeyFilter filter)
{
    DialogState* state = StateOf(dialog);
    if (!state)
        return false;
    state->keyFilter = std::move(filter);
    return true;
}

// The queue's active window wins if it is a visible dialog. Otherwise the last visible dialog of
// the same thread in the order of AllWindows is taken, or null if there is none.
HWND ActiveDialogOf(Queue& queue)
{
    if (queue.active && IsDialog(queue.active) && IsWindowVisible(queue.active))
        return queue.active;
    HWND newest = nullptr;
    for (HWND window : AllWindows())
        if (IsDialog(window) && IsWindowVisible(window) && GetWindowThreadProcessId(window, nullptr) == queue.threadId &&
            window != GetDesktopWindow())
            newest = window;
    return newest;
}

// The dialog procedure goes first, and a nonzero answer ends the handling. Zero leads to the
// defaults below.
LRESULT DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
    if (procedure) {
        const INT_PTR handled = procedure(dialog, message, wParam, lParam);
        if (handled)
            return ReturnsValueDirectly(message) ? handled : GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
    }
    // The procedure may have destroyed the dialog, and the defaults need a live window.
    if (!IsWindow(dialog))
        return 0;
    switch (message) {
    case WM_CLOSE:
        // Closing is only passed on as Cancel; whether the dialog goes away is up to its
        // procedure.
        Command(dialog, IDCANCEL);
        return 0;
    case WM_ERASEBKGND: {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        // The request is sent and not answered here, so the dialog procedure can supply its own
        // brush; without one the button face colour is used.
        auto brush = reinterpret_cast<HBRUSH>(SendMessageW(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
        if (!brush)
            brush = GetSysColorBrush(COLOR_BTNFACE);
        RECT client{};
        GetClientRect(dialog, &client);
        FillRect(dc, &client, brush);
        return 1;
    }
    case WM_NCDESTROY:
        // The font is deleted only now, when the controls drawn with it are gone. Clearing the
        // handle keeps a repeated message from deleting it twice.
        if (DialogState* state = StateOf(dialog); state && state->font) {
            DeleteObject(state->font);
            state->font = nullptr;
        }
        return 0;
    case DM_GETDEFID:
        return 0;
    case WM_NEXTDLGCTL:
        // A nonzero lParam means that wParam is the control to focus. Otherwise wParam is a
        // direction: zero goes to the next tab stop, nonzero to the previous one.
        SetDialogFocus(lParam ? reinterpret_cast<HWND>(wParam) : TabTarget(dialog, GetFocus(), wParam != 0));
        return 0;
    default:
        return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

} // namespace qx::window

using namespace qx::window;

extern "C" {

HWND CreateDialogIndirectParamW(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC procedure,
                                LPARAM param)
{
    return CreateFromTemplate(instance, dialogTemplate, owner, procedure, param, false);
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM param)
{
    const void* bytes = TemplateResource(instance, name);
    return bytes ? CreateDialogIndirectParamW(instance, bytes, owner, procedure, param) : nullptr;
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC procedure,
                                LPARAM param)
{
    // The dialog box holds the whole window it is owned by, not only the part that opened it;
    // that window gets back the focus it had, so that keys go on where they were.
    const HWND ownerTop = owner && IsWindow(owner) ? TopLevelOf(owner) : nullptr;
    // The focus is noted before the owner is disabled, because disabling may take it away.
    const HWND focusBefore = GetFocus();
    // Only an owner that was enabled is enabled again afterwards. One already held by an outer
    // dialog box must stay disabled when the inner one closes.
    const bool ownerWasEnabled = ownerTop && IsWindowEnabled(ownerTop);
    if (ownerWasEnabled)
        EnableWindow(ownerTop, FALSE);
    const HWND dialog = CreateFromTemplate(instance, dialogTemplate, owner, procedure, param, true);
    if (!dialog) {
        if (ownerWasEnabled) {
            EnableWindow(ownerTop, TRUE);
            GiveBackFocus(ownerTop, focusBefore);
        }
        return -1;
    }
    const auto window = Find(dialog);
    const auto* state = static_cast<DialogState*>(window->control.get());
    CurrentQueue().active = dialog;
    // EndDialog only sets a flag, which is tested between messages, so the handler that called it
    // still runs to its end. If the dialog ended during WM_INITDIALOG, the loop does not run at
    // all.
    for (int idleRound = 0; !state->ended && IsWindow(dialog);) {
        MSG message{};
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // The quit message was removed from the queue here, so it is posted again for the
                // loop outside, which must end too.
                PostQuitMessage(static_cast<int>(message.wParam));
                break;
            }
            // Messages for windows outside the dialog come back as FALSE and are dispatched as
            // usual, so other windows of the thread keep painting.
            if (!IsDialogMessageW(dialog, &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            continue;
        }
        // Idle work runs only when the queue is empty, and the thread sleeps once RunIdle has no
        // more to do.
        if (!RunIdle(dialog, idleRound++))
            WaitMessage();
    }
    const INT_PTR result = state->ended ? state->result : IDCANCEL;
    // The owner is enabled before the dialog is destroyed, so that an enabled window is there to
    // take over when the dialog disappears.
    if (ownerWasEnabled)
        EnableWindow(ownerTop, TRUE);
    DestroyWindow(dialog);
    if (owner && IsWindow(owner))
        CurrentQueue().active = TopLevelOf(owner);
    if (ownerWasEnabled)
        GiveBackFocus(ownerTop, focusBefore);
    return result;
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM param)
{
    const void* bytes = TemplateResource(instance, name);
    return bytes ? DialogBoxIndirectParamW(instance, bytes, owner, procedure, param) : -1;
}

// Hides the dialog but does not destroy it: the modal loop does that, and the owner of a modeless
// dialog has to do it. Wake makes a loop that is waiting for messages look at `ended` again.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    DialogState* state = StateOf(dialog);
    if (!state)
        return FALSE;
    state->ended = true;
    state->result = result;
    ShowWindow(dialog, SW_HIDE);
    Wake(CurrentQueue());
    return TRUE;
}

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DialogProc(dialog, message, wParam, lParam);
}

// TRUE means that the message is fully dealt with, whether taken as a key or dispatched here, so
// the caller must not dispatch it again.
BOOL IsDialogMessageW(HWND dialog, MSG* message)
{
    if (!message || !IsWindow(dialog) || !message->hwnd)
        return FALSE;
    if (message->hwnd != dialog && TopLevelOf(message->hwnd) != dialog)
        return FALSE;
    // The filter comes before any key handling, so it can take even Tab, Enter or Escape.
    if (const DialogState* state = StateOf(dialog); state && state->keyFilter && state->keyFilter(*message))
        return TRUE;
    bool taken = false;
    if (message->message == WM_KEYDOWN)
        taken = TakeKey(dialog, message);
    else if (message->message == WM_CHAR || message->message == WM_SYSCHAR)
        taken = TakeCharacter(dialog, message);
    if (taken)
        return TRUE;
    // Only keys that were not taken are translated. Their WM_CHAR then comes back through this
    // function to TakeCharacter, while a taken Tab or Enter leaves no character behind.
    TranslateMessage(message);
    DispatchMessageW(message);
    return TRUE;
}

// A missing control gives 0, which a caller cannot tell from a control that answered 0.
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageW(item, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) { return SetWindowTextW(GetDlgItem(dialog, id), text); }

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size)
{
    const HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // A missing control reads as empty text, provided the buffer has room for the terminator.
        if (buffer && size > 0)
            buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    // The same bits read differently: 0xFFFFFFFF is written as "-1" when signed and as
    // "4294967295" when not.
    const std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    const std::u16string wide(text.begin(), text.end());
    return SetDlgItemTextW(dialog, id, wide.c_str());
}

// Spaces around the number are allowed, other text is not: " 12 " gives 12, while "12a" and "-"
// fail. A failure returns 0, so only `translated` tells it from a real zero.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    if (translated)
        *translated = FALSE;
    WCHAR text[64] = {};
    if (!GetDlgItem(dialog, id))
        return 0;
    GetDlgItemTextW(dialog, id, text, 64);
    const WCHAR* p = text;
    while (*p == u' ')
        ++p;
    bool negative = false;
    if (isSigned && *p == u'-') {
        negative = true;
        ++p;
    }
    uint64_t value = 0;
    const WCHAR* digits = p;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        value = value * 10 + static_cast<uint64_t>(*p - u'0');
        // The limit is tested after each digit, so the 64-bit value cannot overflow. When signed
        // it allows 0x80000000, the size of the lowest negative number; the check below refuses
        // that without a minus sign.
        if (value > (isSigned ? 0x80000000ull : 0xFFFFFFFFull))
            return 0;
    }
    while (*p == u' ')
        ++p;
    if (p == digits || *p != 0 || (isSigned && !negative && value > 0x7FFFFFFFull))
        return 0;
    if (translated)
        *translated = TRUE;
    // The sign is applied in 64 bits, where 2147483648 can still be negated. "-5" comes back as
    // 0xFFFFFFFB.
    return negative ? static_cast<UINT>(-static_cast<int64_t>(value)) : static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    const HWND item = GetDlgItem(dialog, id);
    if (!item)
        return FALSE;
    SendMessageW(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

// Converts in place, multiplying before dividing so that fractions are dropped only once: left 4,
// top 8, right 8, bottom 16 become 6, 13, 12 and 26.
BOOL MapDialogRect(HWND dialog, RECT* rect)
{
    if (!rect || !IsDialog(dialog))
        return FALSE;
    rect->left = rect->left * kBaseX / 4;
    rect->right = rect->right * kBaseX / 4;
    rect->top = rect->top * kBaseY / 8;
    rect->bottom = rect->bottom * kBaseY / 8;
    return TRUE;
}

} // extern "C"
