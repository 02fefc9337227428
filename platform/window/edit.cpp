// The edit class: a one-line field with a caret and a selection.
#include "platform/window/control_paint.h"
#include "platform/window/window_impl.h"

#include <algorithm>

namespace qx::window {
namespace {

struct EditState : ControlState {
    // The selection runs between start and end in either order; the caret stands at end, and equal
    // values mean that nothing is selected.
    size_t start = 0;
    size_t end = 0;
    // Counted in UTF-16 units. It bounds what Replace inserts, not the text set by WM_SETTEXT.
    size_t limit = 30000;
    // Set by the user's typing, cleared when the program sets the text.
    bool modified = false;
};

EditState& EditStateOf(Window& window) { return ControlStateOf<EditState>(window); }

bool InComboBox(const Window& window)
{
    const auto parent = Find(window.parent);
    return parent && parent->kind == Kind::ComboBox;
}

// The keys a combo box's field leaves to its box: the arrows choose an entry, F4 opens the
// list, and Enter and Escape close an open one.
bool IsComboKey(WPARAM key)
{
    return key == VK_UP || key == VK_DOWN || key == VK_F4 || key == VK_RETURN || key == VK_ESCAPE;
}

bool ListIsOpen(const Window& window)
{
    return InComboBox(window) && SendMessageW(window.parent, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

// Brings both ends of the selection back inside the text before they are used as positions in it.
void Clamp(Window& window)
{
    EditState& s = EditStateOf(window);
    s.start = std::min(s.start, window.text.size());
    s.end = std::min(s.end, window.text.size());
}

// Typing, Backspace, Delete and EM_REPLACESEL all edit through here: the new text takes the place
// of the selection, and an empty one just removes it.
void Replace(HWND handle, Window& window, std::u16string_view with)
{
    EditState& s = EditStateOf(window);
    Clamp(window);
    const size_t from = std::min(s.start, s.end);
    const size_t to = std::max(s.start, s.end);
    // Room is counted without the selection: limit 10, 8 units of text and 3 of them selected
    // leave 10 - 5 = 5. The inner min keeps a text already over the limit from wrapping the
    // unsigned result; it gives 0.
    const size_t room = s.limit - std::min(s.limit, window.text.size() - (to - from));
    const std::u16string_view inserted = with.substr(0, std::min(with.size(), room));
    if (inserted.size() < with.size())
        MessageBeep(0);
    // Nothing removed and nothing added must not set modified or send EN_CHANGE.
    if (inserted.empty() && from == to)
        return;
    window.text.replace(from, to - from, inserted);
    s.start = s.end = from + inserted.size();
    s.modified = true;
    InvalidateRect(handle, nullptr, TRUE);
    // Sent last, so that a parent reading or changing the field in reply finds text, caret and
    // flag settled.
    NotifyParent(handle, EN_CHANGE);
}

void PaintEdit(HWND handle, Window& window)
{
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(handle, &paint);
    RECT client{};
    GetClientRect(handle, &client);
    const bool enabled = IsWindowEnabled(handle);
    const HBRUSH brush = enabled ? ControlColour(handle, dc, WM_CTLCOLOREDIT) : GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
    const bool framed = (window.style & WS_BORDER) || (window.exStyle & WS_EX_CLIENTEDGE);
    if (framed)
        DrawEdge3d(dc, client, true);
    const int inset = framed ? 3 : 1;
    RECT text{client.left + inset, client.top, client.right - inset, client.bottom};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    DrawTextW(dc, window.text.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (GetFocus() == handle) {
        Clamp(window);
        const EditState& s = EditStateOf(window);
        SIZE before{};
        GetTextExtentPoint32W(dc, window.text.c_str(), static_cast<int>(s.end), &before);
        const int height = before.cy;
        const int top = (client.bottom - client.top - height) / 2;
        if (s.start != s.end) {
            SIZE from{}, to{};
            GetTextExtentPoint32W(dc, window.text.c_str(), static_cast<int>(std::min(s.start, s.end)), &from);
            GetTextExtentPoint32W(dc, window.text.c_str(), static_cast<int>(std::max(s.start, s.end)), &to);
            RECT selection{text.left + from.cx, top, text.left + to.cx, top + height};
            // Inverted over the drawn text, so the selected part shows in reverse. Without a
            // selection a bar one pixel wide stands for the caret.
            InvertRect(dc, &selection);
        } else {
            FillSolid(dc, {text.left + before.cx, top, text.left + before.cx + 1, top + height}, 0);
        }
    }
    EndPaint(handle, &paint);
}

} // namespace

LRESULT EditProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto window = Find(handle);
    if (!window)
        return 0;
    LRESULT answered = 0;
    if (AnswerPaintMessages(handle, message, answered, [&] { PaintEdit(handle, *window); }))
        return answered;
    EditState& s = EditStateOf(*window);
    switch (message) {
    case WM_SETTEXT:
        // Stored directly and not through Replace, so neither the limit nor ES_NUMBER applies.
        window->text = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
        s.start = s.end = 0;
        s.modified = false;
        InvalidateRect(handle, nullptr, TRUE);
        // The field of a combo box tells of typing only: its box sets the text with each
        // selection, and its owner takes a change for the person's.
        if (!InComboBox(*window))
            NotifyParent(handle, EN_CHANGE);
        return TRUE;
    case WM_CHAR: {
        const char16_t c = static_cast<char16_t>(wParam);
        if (c == 8) {
            // With nothing selected, Backspace first selects the unit before the caret. At the
            // front of the text the selection stays empty and Replace returns without a change.
            if (s.start == s.end && s.start > 0)
                --s.start;
            Replace(handle, *window, u"");
        } else if (c >= 32) {
            if ((window->style & ES_NUMBER) && (c < u'0' || c > u'9')) {
                MessageBeep(0);
                return 0;
            }
            Replace(handle, *window, std::u16string_view(&c, 1));
        }
        return 0;
    }
    case WM_KEYDOWN:
        // Handed on before the switch, so the box and not the field acts on these keys.
        if (InComboBox(*window) && IsComboKey(wParam))
            return SendMessageW(window->parent, WM_KEYDOWN, wParam, lParam);
        Clamp(*window);
        switch (static_cast<int>(wParam)) {
        case VK_LEFT:
            // Moves from the caret and drops the selection: with start 2 and end 5, Left leaves
            // the caret at 4.
            s.start = s.end = s.end > 0 ? s.end - 1 : 0;
            break;
        case VK_RIGHT:
            s.start = s.end = std::min(s.end + 1, window->text.size());
            break;
        case VK_HOME:
            s.start = s.end = 0;
            break;
        case VK_END:
            s.start = s.end = window->text.size();
            break;
        case VK_DELETE:
            // The counterpart of Backspace: it takes in the unit after the caret, and has no
            // effect at the end of the text.
            if (s.start == s.end && s.end < window->text.size())
                ++s.end;
            Replace(handle, *window, u"");
            break;
        default:
            return 0;
        }
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    case EM_GETSEL: {
        Clamp(*window);
        const DWORD from = static_cast<DWORD>(std::min(s.start, s.end));
        const DWORD to = static_cast<DWORD>(std::max(s.start, s.end));
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = from;
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = to;
        // The packed result keeps 16 bits of each position; the two pointers receive them as full
        // DWORDs.
        return MAKELONG(static_cast<WORD>(from), static_cast<WORD>(to));
    }
    case EM_SETSEL: {
        const auto position = [&](WPARAM v) {
            // Cut to 32 bits first, so -1 is negative whether or not the caller extended its sign.
            // Negative means the end of the text: in "abc" the pair 0 and -1 selects 0 to 3, and 1
            // and 9 selects 1 to 3.
            const auto n = static_cast<intptr_t>(static_cast<int32_t>(v));
            return n < 0 ? window->text.size() : std::min(static_cast<size_t>(n), window->text.size());
        };
        // A start of -1 drops the selection and leaves the caret where it was.
        if (static_cast<int32_t>(wParam) == -1) {
            s.start = s.end;
        } else {
            s.start = position(wParam);
            s.end = position(static_cast<WPARAM>(lParam));
        }
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    }
    case EM_REPLACESEL:
        // Counts as an edit like typing: the limit applies and modified is set. The digits-only
        // check of ES_NUMBER is not made here.
        Replace(handle, *window, lParam ? std::u16string_view(reinterpret_cast<LPCWSTR>(lParam)) : u"");
        return 0;
    case EM_GETLINE: {
        if (!lParam)
            return 0;
        auto* buffer = reinterpret_cast<WCHAR*>(lParam);
        // The caller passes the buffer's size in its first unit, which the copy overwrites, so it
        // is read beforehand. No terminating zero is added; the caller goes by the returned count.
        const size_t room = *reinterpret_cast<WORD*>(lParam);
        const size_t count = std::min(room, window->text.size());
        std::copy_n(window->text.begin(), count, buffer);
        return static_cast<LRESULT>(count);
    }
    case EM_GETMODIFY:
        return s.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        s.modified = wParam != 0;
        return 0;
    case EM_LIMITTEXT:
        // Zero brings back the default rather than forbidding input. Text that is already longer
        // stays as it is.
        s.limit = wParam ? static_cast<size_t>(wParam) : 30000;
        return 0;
    case WM_GETDLGCODE: {
        // Enter and Escape close an open list rather than press the dialog's buttons.
        const WPARAM key = KeyAskedAbout(wParam, lParam);
        const bool closesList = (key == VK_RETURN || key == VK_ESCAPE) && ListIsOpen(*window);
        return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL | (closesList ? DLGC_WANTALLKEYS : 0);
    }
    case WM_SYSKEYDOWN:
        if (InComboBox(*window) && (wParam == VK_UP || wParam == VK_DOWN))
            return SendMessageW(window->parent, WM_SYSKEYDOWN, wParam, lParam);
        return DefWindowProcW(handle, message, wParam, lParam);
    case WM_LBUTTONDOWN:
        SetFocus(handle);
        return 0;
    case WM_SETFOCUS:
        InvalidateRect(handle, nullptr, TRUE);
        NotifyParent(handle, EN_SETFOCUS);
        return 0;
    // wParam names the window taking the focus. If that is the box itself its list is left alone;
    // otherwise the list is told to close before EN_KILLFOCUS goes out.
    case WM_KILLFOCUS:
        // The focus leaving the box closes its list with nothing chosen.
        if (InComboBox(*window) && reinterpret_cast<HWND>(wParam) != window->parent)
            SendMessageW(window->parent, CB_SHOWDROPDOWN, FALSE, 0);
        InvalidateRect(handle, nullptr, TRUE);
        NotifyParent(handle, EN_KILLFOCUS);
        return 0;
    default:
        return DefWindowProcW(handle, message, wParam, lParam);
    }
}

} // namespace qx::window
