// The button class: push buttons, check boxes (also push-like), radio buttons, group boxes and
// owner-drawn buttons.
#include "platform/window/control_paint.h"
#include "platform/window/window_impl.h"

namespace qx::window {
namespace {

// The two fields are independent: pushed is the pressed look while mouse or space bar is down,
// check is the lasting mark. A check box can be pressed and not yet checked.
struct ButtonState : ControlState {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
};

ButtonState& State(Window& window) { return ControlStateOf<ButtonState>(window); }

// The types are numbers in the low bits, not flags, so they are compared with == after masking.
DWORD Type(const Window& window) { return window.style & BS_TYPEMASK; }

// A chosen auto radio button is the only one checked in its group and the group's tab stop,
// so that Tab comes back to it.
void ChooseInGroup(HWND button)
{
    for (const HWND w : GroupOf(button)) {
        const LONG style = GetWindowLongW(w, GWL_STYLE);
        // Only auto radio buttons are cleared; other controls in the group keep their state and
        // their tab stop.
        if (w != button && (style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
            SendMessageW(w, BM_SETCHECK, BST_UNCHECKED, 0);
            SetWindowLongW(w, GWL_STYLE, style & ~WS_TABSTOP);
        }
    }
    SetWindowLongW(button, GWL_STYLE, GetWindowLongW(button, GWL_STYLE) | WS_TABSTOP);
}

// Carries out a completed click, whether from mouse, space bar or BM_CLICK. The mark changes
// before the parent is told, so a handler that asks for the state gets the new one. Only the auto
// types change themselves; for a plain check box or radio button the parent has to set the mark.
void Clicked(HWND handle, Window& window)
{
    if (Type(window) == BS_AUTOCHECKBOX)
        SendMessageW(handle, BM_SETCHECK, State(window).check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    else if (Type(window) == BS_AUTORADIOBUTTON) {
        SendMessageW(handle, BM_SETCHECK, BST_CHECKED, 0);
        ChooseInGroup(handle);
    }
    NotifyParent(handle, BN_CLICKED);
}

void PaintPushButton(HDC dc, HWND handle, Window& window, RECT client)
{
    const bool enabled = IsWindowEnabled(handle);
    FillSolid(dc, client, GetSysColor(COLOR_BTNFACE));
    RECT edge = client;
    if (Type(window) == BS_DEFPUSHBUTTON || GetFocus() == handle) {
        HBRUSH black = StockObjectAs<HBRUSH>((BLACK_BRUSH));
        FrameRect(dc, &edge, black);
        // The black frame takes the outermost pixel, so the 3D edge moves in by one and does not
        // paint over it.
        edge = {edge.left + 1, edge.top + 1, edge.right - 1, edge.bottom - 1};
    }
    // A push-like check box stays pressed in while checked.
    const bool sunk = State(window).pushed || ((window.style & BS_PUSHLIKE) && State(window).check == BST_CHECKED);
    DrawEdge3d(dc, edge, sunk);
    RECT text = client;
    // Moving the label one pixel right and down goes with the sunken edge.
    if (sunk)
        text = {text.left + 1, text.top + 1, text.right + 1, text.bottom + 1};
    DrawLabel(dc, window.text.c_str(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled);
    if (GetFocus() == handle) {
        RECT focus{client.left + 4, client.top + 4, client.right - 4, client.bottom - 4};
        DrawFocusRect(dc, &focus);
    }
}

void PaintCheck(HDC dc, HWND handle, Window& window, RECT client)
{
    const bool enabled = IsWindowEnabled(handle);
    const bool radio = Type(window) == BS_AUTORADIOBUTTON || Type(window) == BS_RADIOBUTTON;
    // The box is 13 pixels high and centred: in a client area 21 high it starts at 4.
    const int top = (client.bottom - client.top - 13) / 2;
    const RECT box{client.left, top, client.left + 13, top + 13};
    const COLORREF field = GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    const COLORREF mark = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    if (radio) {
        HBRUSH brush = CreateSolidBrush(field);
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        Ellipse(dc, box.left, box.top, box.right - 1, box.bottom - 1);
        // The old objects go back into the DC first, because a brush or pen must not be deleted
        // while it is selected.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
        if (State(window).check == BST_CHECKED)
            FillSolid(dc, {box.left + 4, box.top + 4, box.left + 8, box.top + 8}, mark);
    } else {
        FillSolid(dc, box, field);
        DrawEdge3d(dc, box, true);
        if (State(window).check == BST_CHECKED) {
            for (int i = 0; i < 7; ++i) {
                const int x = box.left + 3 + i;
                // The tick is seven columns, each three pixels high. Their tops run 5, 6, 7 down
                // the short stroke and 6, 5, 4, 3 up the long one.
                const int y = box.top + (i < 3 ? 5 + i : 9 - i);
                FillSolid(dc, {x, y, x + 1, y + 3}, mark);
            }
        }
    }
    // 13 pixels of box and a gap of 4.
    RECT text{client.left + 17, client.top, client.right, client.bottom};
    DrawLabel(dc, window.text.c_str(), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, enabled);
    if (GetFocus() == handle) {
        RECT measured = text;
        // DT_CALCRECT only measures and draws nothing. The rectangle it leaves starts at the top
        // of the text area, not where the centred label is.
        DrawTextW(dc, window.text.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE);
        const int shift = (text.bottom - text.top - (measured.bottom - measured.top)) / 2;
        // The shift moves the measured height to the centred label: text 13 high in 21 gives 4.
        // The focus rectangle then lies one pixel outside the text on each side.
        RECT focus{measured.left - 1, text.top + shift - 1, measured.right + 1, text.top + shift + measured.bottom - measured.top + 1};
        DrawFocusRect(dc, &focus);
    }
}

void PaintGroupBox(HDC dc, HWND handle, Window& window, RECT client)
{
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int middle = metrics.tmHeight / 2;
    // The frame starts half a text line down, so that its top edge runs through the middle of the
    // caption.
    RECT frame{client.left, client.top + middle, client.right, client.bottom};
    HBRUSH shadow = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    HBRUSH light = CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT inner{frame.left + 1, frame.top + 1, frame.right, frame.bottom};
    // Two frames one pixel apart give the etched line. The light one is drawn first, so the shadow
    // wins where they cross.
    FrameRect(dc, &inner, light);
    RECT outer{frame.left, frame.top, frame.right - 1, frame.bottom - 1};
    FrameRect(dc, &outer, shadow);
    DeleteObject(shadow);
    DeleteObject(light);
    if (!window.text.empty()) {
        RECT text{client.left + 8, client.top, client.right - 8, client.top + metrics.tmHeight};
        RECT measured = text;
        DrawTextW(dc, window.text.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE);
        // Clears the frame line behind the caption, with two pixels to spare on either side. It
        // has to come after the frames and before the label.
        FillSolid(dc, {measured.left - 2, measured.top, measured.right + 2, measured.bottom}, GetSysColor(COLOR_BTNFACE));
        DrawLabel(dc, window.text.c_str(), text, DT_LEFT | DT_SINGLELINE, IsWindowEnabled(handle));
    }
}

// Draws the button between BeginPaint and EndPaint, which must stay paired on every path.
// Owner-drawn buttons are left to the parent, push and push-like ones are drawn as push buttons,
// and the rest get a background and then a box or frame.
void Paint(HWND handle, Window& window)
{
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(handle, &paint);
    RECT client{};
    GetClientRect(handle, &client);
    if (Type(window) == BS_OWNERDRAW) {
        UINT state = 0;
        if (State(window).pushed)
            state |= ODS_SELECTED;
        if (!IsWindowEnabled(handle))
            state |= ODS_DISABLED;
        if (GetFocus() == handle)
            state |= ODS_FOCUS;
        DRAWITEMSTRUCT item{ODT_BUTTON, static_cast<UINT>(window.id), 0, ODA_DRAWENTIRE, state, handle, dc, client, 0};
        // The record lives on this stack frame. That is enough because SendMessage returns only
        // once the parent has handled it.
        SendMessageW(GetParent(handle), WM_DRAWITEM, static_cast<WPARAM>(window.id), reinterpret_cast<LPARAM>(&item));
    } else if (Type(window) == BS_PUSHBUTTON || Type(window) == BS_DEFPUSHBUTTON || (window.style & BS_PUSHLIKE)) {
        // The returned brush is not used, since PaintPushButton fills the whole client area with
        // the button face.
        ControlColour(handle, dc, WM_CTLCOLORBTN);
        PaintPushButton(dc, handle, window, client);
    } else {
        const HBRUSH brush = ControlColour(handle, dc, WM_CTLCOLORSTATIC);
        FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
        if (Type(window) == BS_GROUPBOX)
            PaintGroupBox(dc, handle, window, client);
        else
            PaintCheck(dc, handle, window, client);
    }
    EndPaint(handle, &paint);
}

// What the dialog manager makes of the button: Enter presses a push button that has the
// focus, the arrows choose a radio button, a group box's mnemonic leads on as a label's does.
LRESULT DialogCode(const Window& window)
{
    switch (Type(window)) {
    case BS_PUSHBUTTON:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
        return DLGC_STATIC;
    // Check boxes and owner-drawn buttons end up here.
    default:
        return DLGC_BUTTON;
    }
}

bool Inside(HWND handle, LPARAM point)
{
    RECT client{};
    GetClientRect(handle, &client);
    // The macros keep the sign. With the mouse captured, a point left of or above the button is
    // negative and must count as outside.
    const int x = GET_X_LPARAM(point), y = GET_Y_LPARAM(point);
    return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
}

} // namespace

LRESULT ButtonProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto window = Find(handle);
    if (!window)
        return 0;
    LRESULT answered = 0;
    // Painting is dealt with before the switch; the lambda runs only if the message calls for
    // drawing.
    if (AnswerPaintMessages(handle, message, answered, [&] { Paint(handle, *window); }))
        return answered;
    ButtonState& state = State(*window);
    switch (message) {
    case BM_GETCHECK:
        return state.check;
    case BM_SETCHECK:
        // Setting the same value again causes no repaint.
        if (state.check != wParam) {
            state.check = static_cast<UINT>(wParam);
            InvalidateRect(handle, nullptr, TRUE);
        }
        return 0;
    case BM_GETSTATE:
        return state.check | (state.pushed ? BST_PUSHED : 0) | (GetFocus() == handle ? BST_FOCUS : 0);
    case BM_SETSTATE:
        state.pushed = wParam != 0;
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    case BM_SETSTYLE:
        // Only the low 16 bits, which hold the button styles, are replaced; the window styles
        // above them stay. The style 0x50010001 with a wParam of 0 becomes 0x50010000.
        window->style = (window->style & ~0xFFFFu) | static_cast<DWORD>(wParam & 0xFFFF);
        if (lParam)
            InvalidateRect(handle, nullptr, TRUE);
        return 0;
    case BM_CLICK:
        // Acts at once, without the pressed look or the mouse; a disabled button ignores it.
        if (IsWindowEnabled(handle))
            Clicked(handle, *window);
        return 0;
    case WM_GETDLGCODE:
        return DialogCode(*window);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A group box is only a frame and takes neither focus nor capture.
        if (Type(*window) == BS_GROUPBOX)
            return 0;
        SetFocus(handle);
        // With the capture, the release arrives here even if the mouse has left the button by
        // then. A double click counts as a second press, so fast clicking loses none.
        SetCapture(handle);
        state.pushed = true;
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    case WM_LBUTTONUP:
        // Without the capture the press did not start on this button, so its release means nothing
        // here.
        if (GetCapture() != handle)
            return 0;
        // Capture and pressed look are given up before Clicked runs, since the parent's handler
        // may open another window that needs the mouse.
        ReleaseCapture();
        state.pushed = false;
        InvalidateRect(handle, nullptr, TRUE);
        // Dragging off the button before letting go cancels the click.
        if (Inside(handle, lParam))
            Clicked(handle, *window);
        return 0;
    case WM_KEYDOWN:
        // A held key repeats WM_KEYDOWN; testing pushed ignores the repeats.
        if (wParam == VK_SPACE && !state.pushed) {
            state.pushed = true;
            InvalidateRect(handle, nullptr, TRUE);
        }
        return 0;
    case WM_KEYUP:
        // The click comes on release, and only if this button saw the key go down.
        if (wParam == VK_SPACE && state.pushed) {
            state.pushed = false;
            InvalidateRect(handle, nullptr, TRUE);
            Clicked(handle, *window);
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The focus rectangle, and the black frame of a push button, depend on the focus, so both
        // changes need a repaint.
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    default:
        return DefWindowProcW(handle, message, wParam, lParam);
    }
}

// Sends WM_COMMAND with the control's id in the low word, the code in the high word and the window
// in lParam. Without a parent nothing is sent.
void NotifyParent(HWND window, WORD code)
{
    const HWND parent = GetParent(window);
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(window)), code),
                     reinterpret_cast<LPARAM>(window));
}

// Asks the parent for the background brush and falls back on the default procedure when there is
// no parent or it answers null. The painting code above uses the brush without deleting it.
HBRUSH ControlColour(HWND window, HDC dc, UINT message)
{
    const HWND parent = GetParent(window);
    auto brush = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc),
                                                                reinterpret_cast<LPARAM>(window)))
                        : nullptr;
    if (!brush)
        brush = reinterpret_cast<HBRUSH>(DefWindowProcW(window, message, reinterpret_cast<WPARAM>(dc),
                                                        reinterpret_cast<LPARAM>(window)));
    return brush;
}

} // namespace qx::window
