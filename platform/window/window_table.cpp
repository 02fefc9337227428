// The window records: handles, the parent and child tree, creation and destruction.
#include "platform/window/window_impl.h"

#include "platform/win/last_error.h"
#include "platform/win/wide_string.h"

#include <algorithm>
#include <map>

namespace qx::window {
namespace {

// One lock covers the records, their tree links and the class list. It is recursive, so a thread
// that already holds it may call Find or another function that locks again.
struct Table {
    std::recursive_mutex lock;
    // Shared ownership lets a caller go on using a record after Unregister has dropped it from the
    // map. Keys rise with each registration, so walking the map visits windows in order of
    // creation.
    std::map<uintptr_t, std::shared_ptr<Window>> windows;
    // Only Register moves this, and only upward by 4, so the first handles are 0x10010 and 0x10014
    // and a destroyed window's handle is not given to the next one.
    uintptr_t next = 0x10010;
};

Table& TheTable()
{
    static Table* table = new Table; // lives to the process end: windows may outlive statics
    return *table;
}

// What a new window takes from its class. The built-in rows have their own kinds, while
// RegisterClassW adds rows as Kind::Generic, which is how UnregisterClassW tells them apart.
struct ClassEntry {
    std::u16string name;
    WNDPROC procedure;
    Kind kind;
    HBRUSH background;
    LONG_PTR icon = 0;
};

std::vector<ClassEntry>& Classes()
{
    static std::vector<ClassEntry>* classes = new std::vector<ClassEntry>{
        {u"button", ButtonProc, Kind::Button, nullptr},
        {u"edit", EditProc, Kind::Edit, nullptr},
        {u"static", StaticProc, Kind::Static, nullptr},
        {u"listbox", ListBoxProc, Kind::ListBox, nullptr},
        {u"combobox", ComboBoxProc, Kind::ComboBox, nullptr},
        {u"scrollbar", ScrollBarProc, Kind::ScrollBar, nullptr},
        {u"#32770", DialogProc, Kind::Dialog, nullptr},
    };
    return *classes;
}

const ClassEntry* FindClass(std::u16string_view name)
{
    std::lock_guard guard(TheTable().lock);
    for (const ClassEntry& entry : Classes())
        if (qx::EqualsNoCase(entry.name, name))
            return &entry;
    return nullptr;
}

// Climbs with GetParent, which yields the owner for a window that is no child, so a popup counts
// as lying inside the window that owns it.
bool IsAncestorOrSelf(HWND ancestor, HWND window)
{
    for (HWND w = window; w; w = GetParent(w))
        if (w == ancestor)
            return true;
    return false;
}

// A child moved to follow its sibling `after` in the order of its parent's children, which is
// the tab order too; nothing moves for a window that is no sibling.
void PlaceAfterLocked(const Window& window, HWND after)
{
    const auto parent = FindLocked(window.parent);
    if (!parent)
        return;
    std::vector<HWND>& siblings = parent->children;
    if (std::find(siblings.begin(), siblings.end(), after) == siblings.end())
        return;
    // Erasing shifts the positions, so `after` is looked up again before the insert. With children
    // A, B, C, moving A after C gives B, C and then B, C, A. `after` must not be the window
    // itself, or the second search would not find it; SetWindowPos rules that out.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window.handle), siblings.end());
    siblings.insert(std::find(siblings.begin(), siblings.end(), after) + 1, window.handle);
}

} // namespace

// Functions whose names end in Locked take no lock themselves and expect the caller to hold this
// one.
std::recursive_mutex& TableLock() { return TheTable().lock; }

// The pointer leads into the class list itself, so use it only while the lock is held and before a
// class is added or removed. An unknown class gives null.
LONG_PTR* ClassIconLocked(std::u16string_view className)
{
    for (ClassEntry& entry : Classes())
        if (qx::EqualsNoCase(entry.name, className))
            return &entry.icon;
    return nullptr;
}

std::shared_ptr<Window> FindLocked(HWND window)
{
    auto& windows = TheTable().windows;
    const auto it = windows.find(reinterpret_cast<uintptr_t>(window));
    return it == windows.end() ? nullptr : it->second;
}

std::shared_ptr<Window> Find(HWND window)
{
    std::lock_guard guard(TableLock());
    return FindLocked(window);
}

// The handle is written into the record before the pointer is moved into the map, since `window`
// is empty after the move.
HWND Register(std::shared_ptr<Window> window)
{
    std::lock_guard guard(TableLock());
    Table& table = TheTable();
    const uintptr_t value = table.next;
    table.next += 4;
    window->handle = reinterpret_cast<HWND>(value);
    table.windows[value] = std::move(window);
    return reinterpret_cast<HWND>(value);
}

// Drops only the table's reference. A caller that still holds the shared pointer, as DestroyWindow
// does, keeps a valid record until it lets go.
void Unregister(HWND window)
{
    std::lock_guard guard(TableLock());
    TheTable().windows.erase(reinterpret_cast<uintptr_t>(window));
}

// Returns a snapshot, so callers can send messages or destroy windows while they walk it. A handle
// in it may be dead by the time it is reached, which is why callers look each one up again.
std::vector<HWND> AllWindows()
{
    std::lock_guard guard(TableLock());
    std::vector<HWND> all;
    for (const auto& [value, window] : TheTable().windows)
        all.push_back(window->handle);
    return all;
}

// Thickness of one edge. A child with WS_BORDER or a client edge has 2; a top-level window has 3
// if either the border or the dialog frame bit is set.
int FrameWidth(const Window& window)
{
    if (window.style & WS_CHILD)
        return (window.style & WS_BORDER) || (window.exStyle & WS_EX_CLIENTEDGE) ? 2 : 0;
    return (window.style & (WS_DLGFRAME | WS_BORDER)) ? 3 : 0;
}

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the whole mask is compared: a popup with
// WS_BORDER alone has a frame but no caption.
int CaptionHeight(const Window& window)
{
    return !(window.style & WS_CHILD) && (window.style & WS_CAPTION) == WS_CAPTION ? 19 : 0;
}

// Climbs only while the current window is itself a child. An owned popup is therefore its own top
// level, although GetParent would return its owner.
HWND TopLevelOf(HWND window)
{
    HWND top = window;
    for (HWND up = GetParent(top); up && (GetWindowLongW(top, GWL_STYLE) & WS_CHILD); up = GetParent(top))
        top = up;
    return top;
}

// A child's rectangle is stored relative to its parent's client area, so this and
// ClientRectOnScreen call each other up to the first window that is no child. A captioned popup at
// 10,10 has its client origin at 13,32 (frame 3, caption 19), and a child stored at 5,12 comes out
// at 18,44.
RECT WindowRectOnScreen(HWND window)
{
    const auto w = Find(window);
    if (!w)
        return {};
    RECT rect = w->rect;
    if ((w->style & WS_CHILD) && w->parent) {
        const RECT client = ClientRectOnScreen(w->parent);
        rect.left += client.left;
        rect.right += client.left;
        rect.top += client.top;
        rect.bottom += client.top;
    }
    return rect;
}

RECT ClientRectOnScreen(HWND window)
{
    const auto w = Find(window);
    if (!w)
        return {};
    RECT rect = WindowRectOnScreen(window);
    const int frame = FrameWidth(*w);
    rect.left += frame;
    rect.right -= frame;
    rect.top += frame + CaptionHeight(*w);
    rect.bottom -= frame;
    // A window smaller than its own frame gets an empty client area, not a negative one. With a
    // caption and a height of 10, top moves to y+22 and bottom to y+7, so bottom is raised to
    // y+22.
    rect.right = std::max(rect.right, rect.left);
    rect.bottom = std::max(rect.bottom, rect.top);
    return rect;
}

// The climb ends at the first window that is no child, so a hidden owner does not hide its popup.
// A handle without a record on the way counts as not visible.
bool IsVisibleChain(HWND window)
{
    for (HWND w = window; w; w = GetParent(w)) {
        const auto record = Find(w);
        if (!record || !(record->style & WS_VISIBLE))
            return false;
        if (!(record->style & WS_CHILD))
            break;
    }
    return true;
}

// The nearest window up the chain with a font of its own decides, and the chain runs on through
// owners. The stock font serves when none has one or a record is missing.
HFONT WindowFont(HWND window)
{
    for (HWND w = window; w; w = GetParent(w)) {
        const auto record = Find(w);
        if (!record)
            break;
        if (record->font)
            return record->font;
    }
    return StockObjectAs<HFONT>((DEFAULT_GUI_FONT));
}

} // namespace qx::window

using namespace qx::window;

extern "C" {

WORD RegisterClassW(const WNDCLASSW* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard guard(TableLock());
    auto& classes = Classes();
    // Names are compared without case, so a class called "Button" is refused as a duplicate of the
    // built-in one.
    for (const ClassEntry& entry : classes)
        if (qx::EqualsNoCase(entry.name, windowClass->lpszClassName))
            return 0;
    classes.push_back({windowClass->lpszClassName, windowClass->lpfnWndProc, Kind::Generic,
                       windowClass->hbrBackground, reinterpret_cast<LONG_PTR>(windowClass->hIcon)});
    // Taken after the insert: with the seven built-in classes present, the first class added
    // returns 0xC008.
    return static_cast<WORD>(0xC000 + classes.size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    if (!className)
        return FALSE;
    // A class still used by a live window cannot be removed.
    for (HWND window : AllWindows())
        if (const auto record = Find(window); record && qx::EqualsNoCase(record->className, className))
            return FALSE;
    std::lock_guard guard(TableLock());
    auto& classes = Classes();
    const auto removed = std::erase_if(classes, [&](const ClassEntry& entry) {
        // The kind test protects the built-in classes: asking for "edit" erases nothing and
        // returns FALSE.
        return entry.kind == Kind::Generic && qx::EqualsNoCase(entry.name, className);
    });
    return removed ? TRUE : FALSE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR text, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param)
{
    const ClassEntry* entry = className ? FindClass(className) : nullptr;
    // A child needs a live parent, while any other window may do without one. The error tells the
    // two failures apart: 1407 for an unknown class, ERROR_INVALID_PARAMETER for a bad parent.
    if (!entry || ((style & WS_CHILD) && !IsWindow(parent))) {
        SetLastError(entry ? ERROR_INVALID_PARAMETER : 1407); // ERROR_CANNOT_FIND_WND_CLASS
        return nullptr;
    }
    auto window = std::make_shared<Window>();
    window->threadId = GetCurrentThreadId();
    window->kind = entry->kind;
    // The class's values are copied, so replacing the procedure later through SetWindowLongPtrW
    // affects this window alone.
    window->className = entry->name;
    window->procedure = entry->procedure;
    window->background = entry->background;
    window->style = style;
    window->exStyle = exStyle;
    window->instance = instance;
    window->text = text ? std::u16string(text) : std::u16string();
    // Negative sizes become zero, which keeps right and bottom from falling below left and top.
    window->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    if (style & WS_CHILD) {
        window->parent = parent;
        window->id = reinterpret_cast<LONG_PTR>(menuOrId);
    } else {
        // A child passed as the parent of a popup is replaced by its top-level window, which
        // becomes the owner. The parent field then repeats the owner, so code that wants a true
        // tree parent has to test WS_CHILD as well.
        window->owner = parent ? TopLevelOf(parent) : nullptr;
        window->parent = window->owner;
    }
    // Registered and linked to its parent before any message goes out, because the window
    // procedure may already look up the handle, its id or its parent during WM_NCCREATE.
    const HWND handle = Register(window);
    if (style & WS_CHILD) {
        std::lock_guard guard(TableLock());
        if (auto up = FindLocked(parent))
            up->children.push_back(handle);
    }
    // The structure lists height before width and y before x. It carries the values the caller
    // passed, not the clamped size.
    CREATESTRUCTW create{param, instance, menuOrId, parent, height, width, y, x, static_cast<LONG>(style),
                         text, className, exStyle};
    // A zero from WM_NCCREATE stops creation before WM_CREATE is sent; a -1 from WM_CREATE stops
    // it too. Either way DestroyWindow undoes the registration and the link, so the procedure
    // still receives the destruction messages.
    if (!SendMessageW(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
        SendMessageW(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (style & WS_VISIBLE)
        MarkForPaint(handle, true);
    return handle;
}

// Tears down from the top and finishes from the bottom: WM_DESTROY reaches a window before its
// children, WM_NCDESTROY after them. The local shared pointer keeps the record valid to the end,
// even after Unregister.
BOOL DestroyWindow(HWND handle)
{
    auto window = Find(handle);
    // A handler that calls DestroyWindow again for the same window gets FALSE here, which stops
    // endless recursion.
    if (!window || window->destroying)
        return FALSE;
    window->destroying = true;
    KillTimersOf(handle);
    Queue& queue = CurrentQueue();
    // Done while the parent links still stand, since IsAncestorOrSelf climbs them. Focus held by
    // any descendant is given up as well.
    if (queue.focus && IsAncestorOrSelf(handle, queue.focus))
        queue.focus = nullptr;
    if (queue.capture && IsAncestorOrSelf(handle, queue.capture))
        queue.capture = nullptr;
    SendMessageW(handle, WM_DESTROY, 0, 0);
    // Copied because each destroyed child erases itself from this very list, and because messages
    // must be sent without holding the lock.
    std::vector<HWND> children;
    {
        std::lock_guard guard(TableLock());
        children = window->children;
    }
    for (HWND child : children)
        DestroyWindow(child);
    // Owned popups are not in the children list, so they are found by scanning all windows. The
    // second lookup skips those already destroyed earlier in the scan.
    for (HWND owned : AllWindows()) {
        const auto other = Find(owned);
        if (other && other->owner == handle && !(other->style & WS_CHILD))
            DestroyWindow(owned);
    }
    SendMessageW(handle, WM_NCDESTROY, 0, 0);
    {
        std::lock_guard guard(TableLock());
        if (window->parent && (window->style & WS_CHILD))
            if (auto up = FindLocked(window->parent))
                std::erase(up->children, handle);
    }
    if (queue.active == handle)
        queue.active = nullptr;
    // The parent is repainted only after the child has left its list, and only if it can be seen.
    if (window->parent && (window->style & WS_CHILD) && IsVisibleChain(window->parent))
        MarkForPaint(window->parent, true);
    // Last, so that the handle still resolves while the WM_DESTROY and WM_NCDESTROY handlers run.
    Unregister(handle);
    return TRUE;
}

BOOL IsWindow(HWND window) { return window && Find(window) ? TRUE : FALSE; }

// Gives the parent for a child and the owner for any other window, so walks built on it cross from
// a popup to its owner unless they test WS_CHILD.
HWND GetParent(HWND handle)
{
    const auto window = Find(handle);
    if (!window)
        return nullptr;
    return (window->style & WS_CHILD) ? window->parent : window->owner;
}

HWND GetDesktopWindow()
{
    // Created once, on the first call, and an ordinary record from then on: it belongs to the
    // calling thread and appears in AllWindows. Without border bits its client area is the full
    // 1024 by 768.
    static const HWND desktop = [] {
        return CreateWindowExW(0, u"#32770", u"", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr,
                               nullptr, nullptr);
    }();
    return desktop;
}

HWND GetWindow(HWND handle, UINT relation)
{
    std::lock_guard guard(TableLock());
    const auto window = FindLocked(handle);
    if (!window)
        return nullptr;
    if (relation == GW_CHILD)
        return window->children.empty() ? nullptr : window->children.front();
    if (relation == GW_OWNER)
        return window->owner;
    const auto parent = (window->style & WS_CHILD) ? FindLocked(window->parent) : nullptr;
    // Windows that are no children have no sibling list here, so each is its own first and last
    // and has no next or previous.
    if (!parent)
        return relation == GW_HWNDFIRST || relation == GW_HWNDLAST ? handle : nullptr;
    const auto& siblings = parent->children;
    const auto it = std::find(siblings.begin(), siblings.end(), handle);
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return it + 1 < siblings.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV:
        return it > siblings.begin() ? *(it - 1) : nullptr;
    default:
        return nullptr;
    }
}

HWND GetDlgItem(HWND dialog, int id)
{
    std::lock_guard guard(TableLock());
    const auto window = FindLocked(dialog);
    if (!window) {
        SetLastError(1400); // ERROR_INVALID_WINDOW_HANDLE
        return nullptr;
    }
    // Looks at direct children only, and the first one in sibling order wins when ids repeat.
    for (HWND child : window->children)
        if (const auto record = FindLocked(child); record && static_cast<int>(record->id) == id)
            return child;
    SetLastError(1421); // ERROR_CONTROL_ID_NOT_FOUND
    return nullptr;
}

int GetDlgCtrlID(HWND window) { return static_cast<int>(GetWindowLongPtrW(window, GWLP_ID)); }

// Goes depth first: each child is reported before its own children, and those before its next
// sibling. The list is copied and the lock released first, so the callback is free to create, move
// or destroy windows.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param)
{
    std::vector<HWND> children;
    {
        std::lock_guard guard(TableLock());
        const auto window = FindLocked(parent);
        if (!window || !callback)
            return FALSE;
        children = window->children;
    }
    for (HWND child : children) {
        if (!IsWindow(child))
            continue;
        if (!callback(child, param))
            return FALSE;
        // The nested call returns FALSE both when the callback stopped it and when the callback
        // destroyed this child. In the second case GetWindow finds nothing, and the walk goes on
        // with the next sibling.
        if (!EnumChildWindows(child, callback, param) && GetWindow(child, GW_CHILD))
            return FALSE;
    }
    return TRUE;
}

LONG_PTR GetWindowLongPtrW(HWND handle, int index)
{
    std::lock_guard guard(TableLock());
    const auto window = FindLocked(handle);
    if (!window) {
        SetLastError(1400);
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window->procedure);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_ID:
        return window->id;
    case GWL_STYLE:
        // The cast to LONG keeps the sign, so a style with WS_POPUP set comes back negative; test
        // it with bit masks, not by comparing sizes.
        return static_cast<LONG>(window->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(window->exStyle);
    case GWLP_USERDATA:
        return window->userData;
    case DWLP_MSGRESULT:
    case DWLP_DLGPROC:
    case DWLP_USER:
        // The index is a byte offset into eight-byte words: on a 64-bit build DWLP_DLGPROC is 8
        // and so selects word 1. Windows that are no dialogs read as 0 with no error set.
        return window->kind == Kind::Dialog ? window->dialogWords[static_cast<size_t>(index / 8)] : 0;
    default:
        SetLastError(1413); // ERROR_INVALID_INDEX
        return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND handle, int index, LONG_PTR value)
{
    LONG_PTR previous = 0;
    DWORD oldStyle = 0;
    {
        std::lock_guard guard(TableLock());
        const auto window = FindLocked(handle);
        if (!window) {
            SetLastError(1400);
            return 0;
        }
        oldStyle = window->style;
        switch (index) {
        case GWLP_WNDPROC:
            previous = reinterpret_cast<LONG_PTR>(window->procedure);
            // A null procedure is ignored, so the window keeps a callable one; the current
            // procedure is returned all the same.
            if (value)
                window->procedure = reinterpret_cast<WNDPROC>(value);
            return previous;
        case GWLP_ID:
            previous = window->id;
            window->id = value;
            return previous;
        case GWL_STYLE:
            window->style = static_cast<DWORD>(value);
            previous = static_cast<LONG>(oldStyle);
            break;
        case GWL_EXSTYLE:
            previous = static_cast<LONG>(window->exStyle);
            window->exStyle = static_cast<DWORD>(value);
            break;
        case GWLP_USERDATA:
            previous = window->userData;
            window->userData = value;
            return previous;
        case DWLP_MSGRESULT:
        case DWLP_DLGPROC:
        case DWLP_USER:
            if (window->kind != Kind::Dialog)
                return 0;
            previous = window->dialogWords[static_cast<size_t>(index / 8)];
            window->dialogWords[static_cast<size_t>(index / 8)] = value;
            return previous;
        default:
            SetLastError(1413);
            return 0;
        }
    }
    // Only the two style cases come this far, since a style can change how the window looks. The
    // other cases return from inside the block without a repaint.
    MarkForPaint(handle, true);
    return previous;
}

LONG GetWindowLongW(HWND window, int index) { return static_cast<LONG>(GetWindowLongPtrW(window, index)); }

LONG_PTR SetWindowLongW(HWND window, int index, LONG_PTR value) { return SetWindowLongPtrW(window, index, value); }

int GetClassNameW(HWND handle, LPWSTR buffer, int size)
{
    const auto window = Find(handle);
    if (!window || !buffer || size <= 0)
        return 0;
    // The name is the spelling stored with the class, so a window created as "BUTTON" reports
    // "button". A short buffer gets a cut, terminated copy: size 4 yields "but" and a result of 3.
    lstrcpynW(buffer, window->className.c_str(), size);
    return lstrlenW(buffer);
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    return IsWindow(window) ? static_cast<BOOL>(SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)))
                            : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // Emptied first, so the caller reads an empty string even if the window does not exist.
    buffer[0] = 0;
    if (!IsWindow(window))
        return 0;
    return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND window)
{
    return IsWindow(window) ? static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

// The result is the earlier visibility, not success. Every command except SW_HIDE counts as
// showing.
BOOL ShowWindow(HWND handle, int command)
{
    const auto window = Find(handle);
    if (!window)
        return FALSE;
    const bool wasVisible = (window->style & WS_VISIBLE) != 0;
    const bool show = command != SW_HIDE;
    if (show != wasVisible) {
        // Sent before the style changes, so a handler that asks still sees the old visibility.
        SendMessageW(handle, WM_SHOWWINDOW, show, 0);
        {
            std::lock_guard guard(TableLock());
            window->style = show ? (window->style | WS_VISIBLE) : (window->style & ~WS_VISIBLE);
        }
        if (show)
            MarkForPaint(handle, true);
        else if (window->parent && (window->style & WS_CHILD))
            MarkForPaint(window->parent, true);
        // A hidden window cannot keep the focus, and neither can anything inside it. SetFocus is
        // used here so that the loser hears about it.
        if (!show) {
            Queue& queue = CurrentQueue();
            if (queue.focus && IsAncestorOrSelf(handle, queue.focus))
                SetFocus(nullptr);
        }
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) { return IsVisibleChain(window) ? TRUE : FALSE; }

BOOL EnableWindow(HWND handle, BOOL enable)
{
    const auto window = Find(handle);
    if (!window)
        return FALSE;
    const bool wasDisabled = (window->style & WS_DISABLED) != 0;
    // Nothing to do if the state already matches: a disabled window with enable FALSE compares
    // true with true and returns without a message or repaint.
    if (wasDisabled == !enable)
        return wasDisabled ? TRUE : FALSE;
    {
        std::lock_guard guard(TableLock());
        window->style = enable ? (window->style & ~WS_DISABLED) : (window->style | WS_DISABLED);
    }
    // The style is already changed and the focus is given up before WM_ENABLE goes out, so its
    // handler sees the final state.
    if (!enable) {
        Queue& queue = CurrentQueue();
        if (queue.focus && IsAncestorOrSelf(handle, queue.focus))
            SetFocus(nullptr);
    }
    SendMessageW(handle, WM_ENABLE, enable ? 1 : 0, 0);
    MarkForPaint(handle, true);
    return wasDisabled ? TRUE : FALSE;
}

// Looks at the window's own bit only; a child of a disabled window still reads as enabled.
BOOL IsWindowEnabled(HWND handle)
{
    const auto window = Find(handle);
    return window && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    if (!rect || !IsWindow(window))
        return FALSE;
    *rect = WindowRectOnScreen(window);
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    if (!rect || !IsWindow(window))
        return FALSE;
    const RECT client = ClientRectOnScreen(window);
    *rect = {0, 0, client.right - client.left, client.bottom - client.top};
    return TRUE;
}

BOOL SetWindowPos(HWND handle, HWND after, int x, int y, int width, int height, UINT flags)
{
    const auto window = Find(handle);
    if (!window)
        return FALSE;
    {
        std::lock_guard guard(TableLock());
        // Only children have an order to change. A null `after` leaves it alone, and the window
        // itself is excluded because PlaceAfterLocked removes it before searching for `after`.
        if (after && after != handle && !(flags & SWP_NOZORDER) && (window->style & WS_CHILD))
            PlaceAfterLocked(*window, after);
        RECT& r = window->rect;
        // Parts the caller wants kept are filled in from the old rectangle, so one assignment
        // below serves a move, a resize or both.
        if (flags & SWP_NOMOVE) {
            x = r.left;
            y = r.top;
        }
        if (flags & SWP_NOSIZE) {
            width = r.right - r.left;
            height = r.bottom - r.top;
        }
        r = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
        window->canvas.reset();
    }
    MarkForPaint(handle, true);
    // The parent repaints too, because moving or shrinking a child uncovers some of its area.
    if (window->parent && (window->style & WS_CHILD))
        MarkForPaint(window->parent, true);
    return TRUE;
}

// The final repaint argument is ignored, since SetWindowPos marks the window for painting on every
// successful call.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL ClientToScreen(HWND window, POINT* point)
{
    if (!point || !IsWindow(window))
        return FALSE;
    // Only the client origin matters: for a captioned popup at 10,10 the point 0,0 becomes 13,32,
    // and ScreenToClient takes it back.
    const RECT client = ClientRectOnScreen(window);
    point->x += client.left;
    point->y += client.top;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    if (!point || !IsWindow(window))
        return FALSE;
    const RECT client = ClientRectOnScreen(window);
    point->x -= client.left;
    point->y -= client.top;
    return TRUE;
}

BOOL IsIconic(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_MINIMIZE) ? TRUE : FALSE; }

BOOL SetForegroundWindow(HWND window)
{
    if (!IsWindow(window))
        return FALSE;
    // A child is never recorded itself; its top-level window becomes the active one. Both getters
    // below read this same field.
    CurrentQueue().active = TopLevelOf(window);
    return TRUE;
}

HWND GetForegroundWindow() { return CurrentQueue().active; }

HWND GetActiveWindow() { return CurrentQueue().active; }

BOOL BringWindowToTop(HWND window) { return SetForegroundWindow(window); }

} // extern "C"
