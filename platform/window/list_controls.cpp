// The list box and combo box classes: lists of texts with item data and one selection; the
// combo box shows its selection in a field, an edit field of its own when it has one.
#include "platform/window/control_paint.h"
#include "platform/window/window_impl.h"

#include "platform/win/wide_string.h"

#include <algorithm>

namespace qx::window {
namespace {

// Runs list boxes and combo boxes on the same kind of per-window state: entries, a selection index
// and, for a combo box, an optional edit child and an open-list highlight. Both window procedures
// pass list messages to ListMessage; ComboBoxProc first renumbers its CB_ messages with
// ToListMessage, and what neither handles goes on to Input. User choices go through Select, which
// updates the selection and the edit and asks for a repaint before it tells the parent. While a
// combo box's list is open, the arrows move the highlight and not the selection, and ShowList
// settles on closing whether the highlight is chosen.
struct Item {
    std::u16string text;
    ULONG_PTR data = 0;
};

// A combo box's edit field as its list found it: closing the list with nothing chosen gives it back.
struct FieldState {
    std::u16string text;
    // Start and end of the edit's selection as EM_GETSEL reports them, to be handed back unchanged
    // to EM_SETSEL.
    DWORD start = 0;
    DWORD end = 0;
    bool modified = false;
};

// Each window of either class has one; a list box leaves the edit and the open-list members at
// their defaults.
struct ListState : ControlState {
    std::vector<Item> items;
    // Index into items, or -1 for none. Insert and LB_DELETESTRING shift it so that it stays on
    // the same entry when entries before it come or go.
    int selection = -1;
    // Row height in pixels, replaced only by MeasureItems. Input divides by it, so it must never
    // fall below 1.
    int itemHeight = 13;
    // Child window made in WM_CREATE when HasEdit says so; null otherwise, and code that uses it
    // has to allow for that.
    HWND edit = nullptr;
    // A combo box's open list: the entry its arrows came to, and the field before.
    bool dropped = false;
    // Has meaning only while dropped is set. Entries can be deleted while the list is open, so it
    // may lie past the end, and each reader checks it against items.size().
    int highlight = -1;
    FieldState fieldBeforeList;
};

ListState& ListStateOf(Window& window) { return ControlStateOf<ListState>(window); }

// Tells whether the lParam of an add or find message is a text pointer or a bare item value.
// Getting this wrong would make Insert read a plain number as an address. Only an owner-drawn
// combo box without CBS_HASSTRINGS holds bare values.
bool HasStrings(const Window& window)
{
    if (window.kind == Kind::ListBox)
        return true;
    return !(window.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (window.style & CBS_HASSTRINGS);
}

bool OwnerDrawn(const Window& window)
{
    return window.kind == Kind::ComboBox && (window.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE));
}

bool HasEdit(const Window& window)
{
    // The low two bits are one number, not two flags: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and
    // CBS_DROPDOWNLIST 3. Testing single bits would take a drop-down list for a box with an edit.
    const DWORD type = window.style & 3;
    return window.kind == Kind::ComboBox && (type == CBS_DROPDOWN || type == CBS_SIMPLE);
}

// Copies the selected text into the edit, or empties the edit when nothing is selected; a box
// without an edit is left alone.
void ShowSelectionInEdit(Window& window)
{
    ListState& s = ListStateOf(window);
    if (!s.edit)
        return;
    const bool valid = s.selection >= 0 && s.selection < static_cast<int>(s.items.size());
    SetWindowTextW(s.edit, valid ? s.items[static_cast<size_t>(s.selection)].text.c_str() : u"");
    // The range 0 to -1 marks the whole text, so the next typed character replaces it.
    SendMessageW(s.edit, EM_SETSEL, 0, -1);
}

// Sets the selection and brings the field and the screen into line with it. An index out of range
// clears the selection. Pass notify only for choices made by the user: LB_SETCURSEL passes false,
// so a parent that sets the selection is not told of its own change.
void Select(HWND handle, Window& window, int index, bool notify)
{
    ListState& s = ListStateOf(window);
    s.selection = index >= 0 && index < static_cast<int>(s.items.size()) ? index : -1;
    ShowSelectionInEdit(window);
    InvalidateRect(handle, nullptr, TRUE);
    // A combo box reports every such choice; a list box does so only if it was made with
    // LBS_NOTIFY.
    const bool listNotifies = window.kind == Kind::ComboBox || (window.style & LBS_NOTIFY);
    if (notify && listNotifies)
        NotifyParent(handle, window.kind == Kind::ComboBox ? CBN_SELCHANGE : LBN_SELCHANGE);
}

void MeasureItems(HWND handle, Window& window)
{
    if (!OwnerDrawn(window))
        return;
    // The parent is asked twice, as owner-drawn combo boxes do: item -1 stands for the selection
    // field and 0 for the list entries. Only the answer for 0 is kept, and it serves for the
    // field's height too.
    for (UINT id : {static_cast<UINT>(-1), 0u}) {
        MEASUREITEMSTRUCT measure{ODT_COMBOBOX, static_cast<UINT>(window.id), id, 0, 13, 0};
        SendMessageW(GetParent(handle), WM_MEASUREITEM, static_cast<WPARAM>(window.id),
                     reinterpret_cast<LPARAM>(&measure));
        // A parent that sets the height to 0 still leaves 1.
        if (id == 0)
            ListStateOf(window).itemHeight = static_cast<int>(std::max<UINT>(measure.itemHeight, 1));
    }
}

// Draws one entry into row, or leaves it to the parent when the box is owner-drawn. The index must
// be below items.size(); a negative one means no entry, which the parent is still asked to draw,
// as item -1 with data 0, while plain drawing does nothing.
void DrawItem(HDC dc, HWND handle, Window& window, int index, RECT row, bool selected)
{
    ListState& s = ListStateOf(window);
    if (OwnerDrawn(window)) {
        const ULONG_PTR data = index >= 0 ? s.items[static_cast<size_t>(index)].data : 0;
        DRAWITEMSTRUCT item{ODT_COMBOBOX, static_cast<UINT>(window.id), static_cast<UINT>(index), ODA_DRAWENTIRE,
                            (selected ? ODS_SELECTED : 0u) | (IsWindowEnabled(handle) ? 0u : ODS_DISABLED), handle,
                            dc, row, data};
        SendMessageW(GetParent(handle), WM_DRAWITEM, static_cast<WPARAM>(window.id), reinterpret_cast<LPARAM>(&item));
        return;
    }
    if (index < 0)
        return;
    if (selected)
        FillSolid(dc, row, GetSysColor(COLOR_HIGHLIGHT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(!IsWindowEnabled(handle) ? COLOR_GRAYTEXT
                                 : selected                ? COLOR_HIGHLIGHTTEXT
                                                           : COLOR_WINDOWTEXT));
    RECT text{row.left + 2, row.top, row.right - 2, row.bottom};
    // DT_NOPREFIX shows an ampersand as itself instead of underlining the letter after it.
    DrawTextW(dc, s.items[static_cast<size_t>(index)].text.c_str(), -1, &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void PaintListBox(HDC dc, HWND handle, Window& window, RECT client)
{
    // The parent may supply the background brush; without one the system window colour is used.
    const HBRUSH brush = ControlColour(handle, dc, WM_CTLCOLORLISTBOX);
    FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
    DrawEdge3d(dc, client, true);
    ListState& s = ListStateOf(window);
    for (size_t i = 0; i < s.items.size(); ++i) {
        // Row i starts 2 pixels down, inside the edge, plus i row heights: with height 13, row 2
        // starts at 28. There is no scroll offset. The click handling in Input reverses this sum,
        // so the two must change together.
        const int top = client.top + 2 + static_cast<int>(i) * s.itemHeight;
        if (top >= client.bottom - 2)
            break;
        // The last row that fits in part is cut off at the inner edge.
        const RECT row{client.left + 2, top, client.right - 2, std::min<LONG>(top + s.itemHeight, client.bottom - 2)};
        DrawItem(dc, handle, window, static_cast<int>(i), row, static_cast<int>(i) == s.selection);
        if (static_cast<int>(i) == s.selection && GetFocus() == handle)
            DrawFocusRect(dc, &row);
    }
}

void PaintComboBox(HDC dc, HWND handle, Window& window, RECT client)
{
    const bool enabled = IsWindowEnabled(handle);
    // The field is one row plus 8 pixels, 21 for a row of 13, or less when the window is lower.
    // The edit made in WM_CREATE is placed to fit inside it.
    const int height = std::min<LONG>(client.bottom, ListStateOf(window).itemHeight + 8);
    const RECT field{client.left, client.top, client.right, client.top + height};
    FillSolid(dc, field, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    DrawEdge3d(dc, field, true);
    const RECT button{field.right - 18, field.top + 2, field.right - 2, field.bottom - 2};
    FillSolid(dc, button, GetSysColor(COLOR_BTNFACE));
    DrawEdge3d(dc, button, false);
    DrawArrow(dc, button, 1, enabled);
    // With an edit, the child window shows the text and nothing is drawn here.
    if (!ListStateOf(window).edit) {
        const RECT row{field.left + 3, field.top + 3, button.left - 1, field.bottom - 3};
        const bool focused = GetFocus() == handle;
        const ListState& s = ListStateOf(window);
        // While the list is open the field shows the entry the arrows came to, though the
        // selection has not changed yet. A highlight past the end falls back to the selection.
        const bool highlighted = s.dropped && s.highlight < static_cast<int>(s.items.size());
        DrawItem(dc, handle, window, highlighted ? s.highlight : s.selection, row, focused);
        if (focused)
            DrawFocusRect(dc, &row);
    }
}

void PaintList(HWND handle, Window& window)
{
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(handle, &paint);
    RECT client{};
    GetClientRect(handle, &client);
    if (window.kind == Kind::ListBox)
        PaintListBox(dc, handle, window, client);
    else
        PaintComboBox(dc, handle, window, client);
    EndPaint(handle, &paint);
}

// Adds an entry and returns the index it got. A position that is negative or past the end means
// the end, which is how LB_ADDSTRING passes -1. A null text becomes an empty one.
int Insert(HWND handle, Window& window, int at, LPARAM value)
{
    ListState& s = ListStateOf(window);
    Item item;
    if (HasStrings(window))
        item.text = value ? std::u16string(reinterpret_cast<LPCWSTR>(value)) : std::u16string();
    else
        item.data = static_cast<ULONG_PTR>(value);
    if (at < 0 || at > static_cast<int>(s.items.size()))
        at = static_cast<int>(s.items.size());
    // upper_bound puts the new entry after those with an equal text, ignoring case, so equal
    // entries keep the order they were added in. The entries must already be in that order for the
    // search to work.
    if (window.kind == Kind::ListBox && (window.style & LBS_SORT) && at == static_cast<int>(s.items.size()))
        at = static_cast<int>(std::upper_bound(s.items.begin(), s.items.end(), item, [](const Item& a, const Item& b) {
                                  return qx::CompareNoCase(a.text, b.text) < 0;
                              }) - s.items.begin());
    s.items.insert(s.items.begin() + at, std::move(item));
    // An entry put at or before the selected one pushes it down: with selection 2 and an insertion
    // at 1, the selection becomes 3. No selection, -1, stays as it is, since at is never negative
    // here.
    if (s.selection >= at)
        ++s.selection;
    InvalidateRect(handle, nullptr, TRUE);
    return at;
}

// Searches from the entry after startAfter, wraps round and looks at startAfter itself last. With
// 3 entries and a start of 1 the order is 2, 0, 1. Any negative start begins at entry 0, and an
// empty list never reaches the division by count.
int FindExact(const Window& window, WPARAM startAfter, LPARAM text)
{
    const auto& items = static_cast<const ListState&>(*window.control).items;
    if (!text)
        return -1;
    const int count = static_cast<int>(items.size());
    const int start = static_cast<int>(static_cast<int32_t>(startAfter));
    for (int step = 1; step <= count; ++step) {
        const int i = ((start < 0 ? -1 : start) + step) % count;
        if (HasStrings(window) ? qx::EqualsNoCase(items[static_cast<size_t>(i)].text, reinterpret_cast<LPCWSTR>(text))
                               : items[static_cast<size_t>(i)].data == static_cast<ULONG_PTR>(text))
            return i;
    }
    return -1;
}

// The messages both classes share, by their list box numbers; -2 when not one of them.
LRESULT ListMessage(HWND handle, Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ListState& s = ListStateOf(window);
    const int count = static_cast<int>(s.items.size());
    // Cutting to 32 bits first makes -1 come out negative whether the caller widened it with its
    // sign or with zeros.
    const auto index = static_cast<int>(static_cast<int32_t>(wParam));
    const bool valid = index >= 0 && index < count;
    switch (message) {
    case LB_ADDSTRING:
        return Insert(handle, window, -1, lParam);
    case LB_INSERTSTRING:
        return Insert(handle, window, index, lParam);
    case LB_DELETESTRING:
        if (!valid)
            return LB_ERR;
        s.items.erase(s.items.begin() + index);
        // Deleting the selected entry leaves nothing selected; deleting one before it moves the
        // index down by one.
        if (s.selection == index)
            s.selection = -1;
        else if (s.selection > index)
            --s.selection;
        InvalidateRect(handle, nullptr, TRUE);
        return count - 1;
    case LB_RESETCONTENT:
        s.items.clear();
        s.selection = -1;
        ShowSelectionInEdit(window);
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    case LB_SETCURSEL:
        // An index out of range, -1 included, clears the selection and still answers LB_ERR.
        Select(handle, window, valid ? index : -1, false);
        return valid ? index : LB_ERR;
    case LB_GETCURSEL:
        return s.selection;
    case LB_GETCOUNT:
        return count;
    case LB_GETTEXT:
        if (!valid || !lParam)
            return LB_ERR;
        // The copy has no length limit, so the caller's buffer must hold the text and its
        // terminator; LB_GETTEXTLEN gives the length without the terminator.
        lstrcpyW(reinterpret_cast<LPWSTR>(lParam), s.items[static_cast<size_t>(index)].text.c_str());
        return static_cast<LRESULT>(s.items[static_cast<size_t>(index)].text.size());
    case LB_GETTEXTLEN:
        return valid ? static_cast<LRESULT>(s.items[static_cast<size_t>(index)].text.size()) : LB_ERR;
    case LB_GETITEMDATA:
        return valid ? static_cast<LRESULT>(s.items[static_cast<size_t>(index)].data) : LB_ERR;
    case LB_SETITEMDATA:
        if (!valid)
            return LB_ERR;
        s.items[static_cast<size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
        return TRUE;
    case LB_FINDSTRINGEXACT:
        return FindExact(window, wParam, lParam);
    default:
        return -2;
    }
}

// Gives the list box number of a combo box message, so that ListMessage can serve both classes.
// The 0 for other messages reads as false in ComboBoxProc, which then handles the message itself.
UINT ToListMessage(UINT message)
{
    switch (message) {
    case CB_ADDSTRING:
        return LB_ADDSTRING;
    case CB_INSERTSTRING:
        return LB_INSERTSTRING;
    case CB_DELETESTRING:
        return LB_DELETESTRING;
    case CB_RESETCONTENT:
        return LB_RESETCONTENT;
    case CB_SETCURSEL:
        return LB_SETCURSEL;
    case CB_GETCURSEL:
        return LB_GETCURSEL;
    case CB_GETCOUNT:
        return LB_GETCOUNT;
    case CB_GETLBTEXT:
        return LB_GETTEXT;
    case CB_GETLBTEXTLEN:
        return LB_GETTEXTLEN;
    case CB_GETITEMDATA:
        return LB_GETITEMDATA;
    case CB_SETITEMDATA:
        return LB_SETITEMDATA;
    case CB_FINDSTRINGEXACT:
        return LB_FINDSTRINGEXACT;
    default:
        return 0;
    }
}

// Moves one entry down for VK_DOWN and up for any other key, stopping at the ends. In a list of 3,
// down from 2 stays at 2; from -1 both directions lead to 0. An empty list also gives 0, which is
// no entry, so callers check for that first.
int Stepped(const ListState& s, int from, WPARAM key)
{
    return std::clamp(from + (key == VK_DOWN ? 1 : -1), 0, std::max(0, static_cast<int>(s.items.size()) - 1));
}

std::u16string FieldText(const ListState& s)
{
    const auto edit = s.edit ? Find(s.edit) : nullptr;
    return edit ? edit->text : std::u16string();
}

// Without an edit this gives the defaults, so that ShowList later compares one empty text with
// another.
FieldState ReadField(const ListState& s)
{
    FieldState field;
    field.text = FieldText(s);
    if (s.edit) {
        SendMessageW(s.edit, EM_GETSEL, reinterpret_cast<WPARAM>(&field.start), reinterpret_cast<LPARAM>(&field.end));
        field.modified = SendMessageW(s.edit, EM_GETMODIFY, 0, 0) != FALSE;
    }
    return field;
}

// Needs an edit; ShowList checks for it. The text goes in first because the selection positions
// refer to it, and the modified flag goes last so that writing the text cannot change it
// afterwards.
void RestoreField(const ListState& s)
{
    const FieldState& field = s.fieldBeforeList;
    SetWindowTextW(s.edit, field.text.c_str());
    SendMessageW(s.edit, EM_SETSEL, field.start, static_cast<LPARAM>(field.end));
    SendMessageW(s.edit, EM_SETMODIFY, field.modified ? TRUE : FALSE, 0);
}

// Opening the list keeps the selection. Closing it acts on the entry the field shows, the one
// the arrows came to: choosing chooses it when it is another entry or another text than before,
// so that an entry already chosen is not chosen again; closing with nothing chosen gives the
// field back as it was. A field typed over after the arrows keeps what was typed.
void ShowList(HWND handle, Window& window, bool open, bool choose)
{
    ListState& s = ListStateOf(window);
    if (open == s.dropped)
        return;
    // Set before the parent is notified, so that a handler asking for CB_GETDROPPEDSTATE gets the
    // new state.
    s.dropped = open;
    if (open) {
        s.highlight = s.selection;
        // Read before CBN_DROPDOWN goes out, so that anything the parent's handler writes to the
        // field does not count as its earlier content.
        s.fieldBeforeList = ReadField(s);
        NotifyParent(handle, CBN_DROPDOWN);
        return;
    }
    InvalidateRect(handle, nullptr, TRUE);
    NotifyParent(handle, CBN_CLOSEUP);
    if (s.highlight < 0 || s.highlight >= static_cast<int>(s.items.size()))
        return;
    const std::u16string shown = FieldText(s);
    // The field no longer shows the highlighted entry, so neither choosing nor restoring may
    // overwrite it.
    if (s.edit && shown != s.items[static_cast<size_t>(s.highlight)].text)
        return;
    if (!choose) {
        // Suppose entry 1, "b", was selected and Down led to entry 2, "c". Escape puts "b" back,
        // and the selection was 1 all along; Enter selects 2 and sends CBN_SELCHANGE. If "x" had
        // been typed before opening and the arrows came back to entry 1, Enter still selects it,
        // because "b" differs from "x". Without an edit both texts are empty and only the index
        // counts.
        if (s.edit)
            RestoreField(s);
    } else if (s.highlight != s.selection || shown != s.fieldBeforeList.text) {
        Select(handle, window, s.highlight, true);
    }
}

// In an open list the arrows move among its entries, shown in the field, and choose nothing yet.
void MoveInOpenList(HWND handle, Window& window, WPARAM key)
{
    ListState& s = ListStateOf(window);
    if (s.items.empty())
        return;
    // The highlight is first brought back into a list that may have shrunk: a highlight of 5 with
    // 3 entries left counts as 2, and Up then leads to 1.
    s.highlight = Stepped(s, std::min(s.highlight, static_cast<int>(s.items.size()) - 1), key);
    if (s.edit) {
        SetWindowTextW(s.edit, s.items[static_cast<size_t>(s.highlight)].text.c_str());
        SendMessageW(s.edit, EM_SETSEL, 0, -1);
    }
    InvalidateRect(handle, nullptr, TRUE);
}

// A combo box's keys: Alt+Down, Alt+Up and F4 open the list and close it choosing, as Enter does,
// and Escape closes it choosing nothing; the arrows choose the next entry at once while it is closed.
bool ComboKey(HWND handle, Window& window, UINT message, WPARAM key)
{
    ListState& s = ListStateOf(window);
    if (message == WM_SYSKEYDOWN) {
        if (key != VK_DOWN && key != VK_UP)
            return false;
        ShowList(handle, window, !s.dropped, true);
        return true;
    }
    if (message != WM_KEYDOWN)
        return false;
    switch (static_cast<int>(key)) {
    case VK_F4:
        ShowList(handle, window, !s.dropped, true);
        return true;
    case VK_RETURN:
    case VK_ESCAPE:
        // With the list already closed ShowList does nothing, but the key still counts as handled.
        ShowList(handle, window, false, key == VK_RETURN);
        return true;
    case VK_UP:
    case VK_DOWN:
        if (!s.dropped)
            return false;
        MoveInOpenList(handle, window, key);
        return true;
    default:
        return false;
    }
}

// Keys and clicks shared by both classes: the arrows move the selection.
LRESULT Input(HWND handle, Window& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ListState& s = ListStateOf(window);
    // ChooseMessage is a function call and cannot be a case label, so it is compared ahead of the
    // switch. The index comes in wParam and the highlight plays no part; dropped is cleared
    // directly, without ShowList and its CBN_CLOSEUP.
    if (message == ChooseMessage()) {
        s.dropped = false;
        Select(handle, window, static_cast<int>(wParam), true);
        return 0;
    }
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_DOWN || wParam == VK_UP) {
            const int next = Stepped(s, s.selection, wParam);
            // At either end of the list the step leads nowhere, and the parent is not told of a
            // change that did not happen.
            if (!s.items.empty() && next != s.selection)
                Select(handle, window, next, true);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(s.edit ? s.edit : handle);
        if (window.kind != Kind::ListBox)
            return 0;
        // Takes off the 2 pixel edge and divides: with rows of 13, a click at y 30 gives 28 / 13,
        // row 2. A click below the last entry gives a row that the next test rejects.
        const int row = (GET_Y_LPARAM(lParam) - 2) / s.itemHeight;
        if (row >= 0 && row < static_cast<int>(s.items.size())) {
            if (row != s.selection && !(window.style & LBS_NOSEL))
                Select(handle, window, row, true);
            // Sent after any selection change, so that the parent finds the double-clicked entry
            // already selected.
            if (message == WM_LBUTTONDBLCLK && (window.style & LBS_NOTIFY))
                NotifyParent(handle, LBN_DBLCLK);
        }
        return 0;
    }
    default:
        return DefWindowProcW(handle, message, wParam, lParam);
    }
}

} // namespace

LRESULT ListBoxProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto window = Find(handle);
    if (!window)
        return 0;
    LRESULT answered = 0;
    if (AnswerPaintMessages(handle, message, answered, [&] { PaintList(handle, *window); }))
        return answered;
    const LRESULT shared = ListMessage(handle, *window, message, wParam, lParam);
    // Only -2 means that the message was not a list message; -1 is a real answer, LB_ERR or no
    // selection.
    if (shared != -2)
        return shared;
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The focus rectangle on the selected row depends on the focus, so both gaining and losing
        // it need a repaint.
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    default:
        return Input(handle, *window, message, wParam, lParam);
    }
}

LRESULT ComboBoxProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto window = Find(handle);
    if (!window)
        return 0;
    ListState& s = ListStateOf(*window);
    if (const UINT listMessage = ToListMessage(message)) {
        const LRESULT result = ListMessage(handle, *window, listMessage, wParam, lParam);
        return result == -2 ? CB_ERR : result;
    }
    switch (message) {
    case WM_CREATE: {
        // Measuring comes first because the edit's height is taken from itemHeight.
        MeasureItems(handle, *window);
        if (HasEdit(*window)) {
            RECT client{};
            GetClientRect(handle, &client);
            // Placed inside the field that PaintComboBox draws: 3 pixels in from the left and top,
            // clear of the 18 pixels on the right that hold the button, and 15 high for a row of
            // 13 in a field of 21.
            s.edit = CreateWindowExW(0, u"edit", u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 3, 3,
                                     std::max<LONG>(client.right - 24, 1), s.itemHeight + 2, handle,
                                     reinterpret_cast<HMENU>(static_cast<intptr_t>(kComboEditId)), nullptr, nullptr);
        }
        return 0;
    }
    case WM_COMMAND:
        // Of the edit's notifications only a text change is passed on, renamed as the combo box's
        // own.
        if (s.edit && reinterpret_cast<HWND>(lParam) == s.edit && HIWORD(wParam) == EN_CHANGE)
            NotifyParent(handle, CBN_EDITCHANGE);
        return 0;
    case WM_SETTEXT:
        if (s.edit)
            return SendMessageW(s.edit, WM_SETTEXT, wParam, lParam);
        return FALSE;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        // With an edit, the box's text is whatever the edit holds, typed or chosen; without one it
        // is the selected entry's text, or empty.
        if (s.edit)
            return SendMessageW(s.edit, message, wParam, lParam);
        const std::u16string empty;
        const std::u16string& text =
            s.selection >= 0 ? s.items[static_cast<size_t>(s.selection)].text : empty;
        if (message == WM_GETTEXTLENGTH)
            return static_cast<LRESULT>(text.size());
        if (!wParam || !lParam)
            return 0;
        // wParam counts the terminator, so at most wParam - 1 characters are copied, and the
        // length returned is that of the cut text.
        lstrcpynW(reinterpret_cast<LPWSTR>(lParam), text.c_str(), static_cast<int>(wParam));
        return lstrlenW(reinterpret_cast<LPWSTR>(lParam));
    }
    case WM_SETFONT:
        if (s.edit)
            SendMessageW(s.edit, WM_SETFONT, wParam, lParam);
        return DefWindowProcW(handle, message, wParam, lParam);
    case CB_GETEDITSEL:
        return s.edit ? SendMessageW(s.edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_LIMITTEXT:
        return s.edit ? SendMessageW(s.edit, EM_LIMITTEXT, wParam, 0) + TRUE : TRUE;
    case CB_GETITEMHEIGHT:
        return s.itemHeight;
    case CB_SHOWDROPDOWN:
        // Closing by message chooses nothing: the field goes back to what it held before the list
        // opened, unless it was typed over.
        ShowList(handle, *window, wParam != 0, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s.dropped ? TRUE : FALSE;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (ComboKey(handle, *window, message, wParam))
            return 0;
        return Input(handle, *window, message, wParam, lParam);
    case WM_GETDLGCODE: {
        // Enter and Escape close an open list rather than press the dialog's buttons.
        const WPARAM key = KeyAskedAbout(wParam, lParam);
        const bool closesList = s.dropped && (key == VK_RETURN || key == VK_ESCAPE);
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (closesList ? DLGC_WANTALLKEYS : 0);
    }
    case WM_SETFOCUS:
        if (s.edit)
            SetFocus(s.edit);
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    case WM_KILLFOCUS:
    case WM_ENABLE:
        // wParam names the window that gets the focus. When the box hands the focus to its own
        // edit, the open list must stay open.
        if (message == WM_KILLFOCUS && reinterpret_cast<HWND>(wParam) != s.edit)
            ShowList(handle, *window, false, false);
        // The edit is a window of its own and has to be enabled or disabled along with the box.
        if (s.edit && message == WM_ENABLE)
            EnableWindow(s.edit, static_cast<BOOL>(wParam));
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        PaintList(handle, *window);
        return 0;
    default:
        return Input(handle, *window, message, wParam, lParam);
    }
}

} // namespace qx::window
