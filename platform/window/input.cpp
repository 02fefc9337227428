// Focus, capture, key state, the default window procedure, and the scripted person.
#include "platform/window/headless.h"
#include "platform/window/window_impl.h"

#include "platform/win/wide_string.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace qx::window {
namespace {

std::mutex& ScriptLock()
{
    // This and the similar objects below are allocated once and never freed, so threads or
    // destructors that run late at exit can still use them.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

IdleScript& Script()
{
    static IdleScript* script = new IdleScript;
    return *script;
}

DialogStartScript& StartScript()
{
    static DialogStartScript* script = new DialogStartScript;
    return *script;
}

// Alt as the script holds it: keys posted while it is down are system keys. The key state
// proper follows the input only as the thread takes it.
std::atomic<bool>& AltPosted()
{
    static auto* held = new std::atomic<bool>(false);
    return *held;
}

std::array<std::atomic<bool>, 256>& Keys()
{
    // One table serves all threads, which is why its entries are atomic.
    static auto* keys = new std::array<std::atomic<bool>, 256>{};
    return *keys;
}

// The help requests posted by AskHelp live until the next reset.
std::deque<HELPINFO>& HelpRequests()
{
    // A deque, because WM_HELP carries the address of an entry and adding at the end leaves
    // earlier entries where they are.
    static auto* requests = new std::deque<HELPINFO>;
    return *requests;
}

std::map<HWND, int>& NoUserAttempts()
{
    static auto* attempts = new std::map<HWND, int>;
    return *attempts;
}

// The captions of the windows that waited for an answer no one gave, in order.
struct Unanswered {
    std::mutex lock;
    std::vector<std::u16string> captions;
};

Unanswered& UnansweredWindows()
{
    static auto* unanswered = new Unanswered;
    return *unanswered;
}

void NoteUnanswered(HWND window)
{
    // Holds 255 characters and the terminator; a longer caption is cut.
    WCHAR caption[256] = {};
    GetWindowTextW(window, caption, static_cast<int>(std::size(caption)));
    Unanswered& unanswered = UnansweredWindows();
    std::lock_guard guard(unanswered.lock);
    unanswered.captions.emplace_back(caption);
}

HWND InputTarget(HWND window)
{
    // Without a window, the focus of the calling thread is used, and that may be null.
    return window ? window : CurrentQueue().focus;
}

POINT Centre(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    // A client rectangle starts at 0,0, so half of right and bottom is the centre: a 75 by 23
    // client gives 37,11.
    return {client.right / 2, client.bottom / 2};
}

// Each coordinate keeps its low 16 bits, so a negative one survives as two's complement (-1
// becomes 0xFFFF) and the receiver has to sign-extend it.
LPARAM PointParam(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

// Mouse input goes to the capturing window of the thread, in its own client coordinates.
void PostMouse(HWND window, UINT message, POINT client)
{
    // The capture is read when the input is posted, not when it is taken. A window that captures
    // the mouse while handling a button press therefore affects only input posted after that.
    Queue* queue = QueueOfThread(GetWindowThreadProcessId(window, nullptr));
    HWND target = window;
    if (queue && queue->capture && queue->capture != window) {
        // The point goes through screen coordinates, because the two windows have different client
        // origins.
        POINT screen = client;
        ClientToScreen(window, &screen);
        ScreenToClient(queue->capture, &screen);
        target = queue->capture;
        client = screen;
    }
    PostPersonInput(target, message, 0, PointParam(client));
}

} // namespace

void SetKeyDown(int virtualKey, bool down)
{
    // Codes outside the table are ignored, as GetKeyState reports them as up.
    if (virtualKey >= 0 && virtualKey < 256)
        Keys()[static_cast<size_t>(virtualKey)] = down;
}

void SetIdleScript(IdleScript script)
{
    std::lock_guard guard(ScriptLock());
    Script() = std::move(script);
}

void SetDialogStartScript(DialogStartScript script)
{
    std::lock_guard guard(ScriptLock());
    StartScript() = std::move(script);
}

void RunDialogStartScript(HWND dialog)
{
    DialogStartScript script;
    {
        std::lock_guard guard(ScriptLock());
        // The script is copied under the lock and called after its release. It may then set
        // scripts itself, which would deadlock on this non-recursive mutex if the lock were still
        // held.
        script = StartScript();
    }
    if (script)
        script(dialog);
}

bool HasIdleScript()
{
    std::lock_guard guard(ScriptLock());
    return static_cast<bool>(Script());
}

// Tries the idle script first. If that does nothing, the waiting window is ended in steps, one for
// each idle call. False means that there was no window to act on, so the loop got no help.
bool RunIdle(HWND active, int)
{
    IdleScript script;
    {
        std::lock_guard guard(ScriptLock());
        script = Script();
    }
    if (script && script(active))
        return true;
    if (!active || !IsWindow(active))
        return false;
    // Nobody answers: close the dialog as its close box would, then cancel it.
    int& attempts = NoUserAttempts()[active];
    // The first time, the close request is only posted and the window may still refuse it. If the
    // loop falls idle again with the same window, the count is no longer 0 and the harder steps
    // below follow.
    if (attempts++ == 0) {
        NoteUnanswered(active);
        PostMessageW(active, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    if (IsDialog(active) && EndDialog(active, IDCANCEL))
        return true;
    // Reached for a window that is no dialog or whose dialog could not be ended: it is destroyed,
    // and the quit message ends the loop that waited on it.
    DestroyWindow(active);
    PostQuitMessage(IDCANCEL);
    return true;
}

void Click(HWND window) { ClickAt(window, Centre(window)); }

void ClickAt(HWND window, POINT client)
{
    MouseDown(window, client);
    MouseUp(window, client);
}

void RightClick(HWND window)
{
    const POINT p = Centre(window);
    PostMouse(window, WM_RBUTTONDOWN, p);
    PostMouse(window, WM_RBUTTONUP, p);
    POINT screen = p;
    ClientToScreen(window, &screen);
    // The context menu request carries screen coordinates, unlike the button messages, and goes to
    // `window` itself even when another window has the capture.
    PostPersonInput(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), PointParam(screen));
}

void DoubleClick(HWND window)
{
    const POINT p = Centre(window);
    // A double click arrives as down, up, double-click, up, so a full click comes before the
    // WM_LBUTTONDBLCLK, which replaces the second down.
    ClickAt(window, p);
    PostMouse(window, WM_LBUTTONDBLCLK, p);
    PostMouse(window, WM_LBUTTONUP, p);
}

void MouseDown(HWND window, POINT client) { PostMouse(window, WM_LBUTTONDOWN, client); }
void MouseMove(HWND window, POINT client) { PostMouse(window, WM_MOUSEMOVE, client); }
void MouseUp(HWND window, POINT client) { PostMouse(window, WM_LBUTTONUP, client); }

void KeyDown(int virtualKey, HWND window)
{
    // Alt is marked as held before the flag is read, so its own press is already a system key. Bit
    // 29 of the parameter tells that Alt is down; the low 1 is the repeat count.
    if (virtualKey == VK_MENU)
        AltPosted() = true;
    const bool alt = AltPosted();
    PostPersonInput(InputTarget(window), alt ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(virtualKey),
                    alt ? 0x20000001 : 1);
}

void KeyUp(int virtualKey, HWND window)
{
    // Here the flag is read before it is cleared, so the release of Alt is still a system key.
    // Bits 30 and 31 mark a key that was down and is now released; Alt adds bit 29, which turns
    // 0xC into 0xE.
    const bool alt = AltPosted();
    if (virtualKey == VK_MENU)
        AltPosted() = false;
    PostPersonInput(InputTarget(window), alt ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(virtualKey),
                    static_cast<LPARAM>(alt ? 0xE0000001u : 0xC0000001u));
}

void PressKeyWith(int modifierKey, int virtualKey, HWND window)
{
    // The target is settled once, so all four messages go to the same window.
    const HWND target = InputTarget(window);
    KeyDown(modifierKey, target);
    PressKey(virtualKey, false, target);
    KeyUp(modifierKey, target);
}

void PressKey(int virtualKey, bool shift, HWND window)
{
    const HWND target = InputTarget(window);
    if (shift)
        KeyDown(VK_SHIFT, target);
    KeyDown(virtualKey, target);
    KeyUp(virtualKey, target);
    if (shift)
        KeyUp(VK_SHIFT, target);
}

void Type(std::u16string_view text, HWND window)
{
    const HWND target = InputTarget(window);
    // One message for each UTF-16 unit, so a character outside the basic plane arrives as two. No
    // key-down or key-up messages go with them.
    for (char16_t c : text)
        PostPersonInput(target, WM_CHAR, c, 1);
}

void AskHelp(HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    HELPINFO& info = HelpRequests().emplace_back();
    // The request carries the control's top-left corner in screen coordinates as the mouse
    // position.
    info = HELPINFO{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(control), control, 0, {rect.left, rect.top}};
    PostMessageW(control, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

void AskContextHelp(HWND control)
{
    POINT screen = Centre(control);
    ClientToScreen(control, &screen);
    PostMessageW(control, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control), PointParam(screen));
}

UINT ChooseMessage()
{
    // Registering the name gives a message number that differs from those of other registered
    // names; it is looked up once and then kept.
    static const UINT message = RegisterWindowMessageW(u"QxChooseItem");
    return message;
}

void Choose(HWND list, int index) { PostPersonInput(list, ChooseMessage(), static_cast<WPARAM>(index), 0); }

void Close(HWND window) { PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

int PumpMessages()
{
    int count = 0;
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ++count;
        if (message.message == WM_QUIT) {
            // The quit message is counted and posted again, so an enclosing message loop sees it
            // and ends as well.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        const HWND top = message.hwnd ? TopLevelOf(message.hwnd) : nullptr;
        // Dialogs get the first look, so Tab, Enter and Escape work as dialog keys. A message
        // handled here must not be dispatched a second time.
        if (top && IsDialog(top) && IsDialogMessageW(top, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return count;
}

std::optional<std::u16string> FirstUnansweredWindow()
{
    Unanswered& unanswered = UnansweredWindows();
    std::lock_guard guard(unanswered.lock);
    if (unanswered.captions.empty())
        return std::nullopt;
    return unanswered.captions.front();
}

void ResetInputState()
{
    for (auto& key : Keys())
        key = false;
    AltPosted() = false;
    HelpRequests().clear();
    NoUserAttempts().clear();
    {
        Unanswered& unanswered = UnansweredWindows();
        std::lock_guard guard(unanswered.lock);
        unanswered.captions.clear();
    }
    SetIdleScript({});
    SetDialogStartScript({});
    // Only the calling thread's queue is reset. Its posted messages are dropped too, so no WM_HELP
    // is left in it that points to a request cleared above.
    Queue& queue = CurrentQueue();
    queue.focus = queue.active = queue.capture = nullptr;
    std::lock_guard guard(queue.lock);
    queue.posted.clear();
    queue.quit = false;
}

} // namespace qx::window

using namespace qx::window;

extern "C" {

HWND SetFocus(HWND window)
{
    Queue& queue = CurrentQueue();
    const HWND previous = queue.focus;
    // A destroyed or disabled window is refused and the focus stays where it was. Null is accepted
    // and takes the focus away from every window of the thread.
    if (window && (!IsWindow(window) || !IsWindowEnabled(window)))
        return nullptr;
    if (window == previous)
        return previous;
    // WM_KILLFOCUS is sent while GetFocus still reports the old window, and WM_SETFOCUS once it
    // reports the new one. The old window may have been destroyed meanwhile, hence the check.
    if (previous && IsWindow(previous))
        SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    queue.focus = window;
    if (window) {
        queue.active = TopLevelOf(window);
        SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

HWND GetFocus() { return CurrentQueue().focus; }

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey >= 256)
        return 0;
    // The high bit says that the key is down and makes the SHORT negative. The toggle bit for keys
    // such as Caps Lock is not reported.
    return Keys()[static_cast<size_t>(virtualKey)] ? static_cast<SHORT>(0x8000) : 0;
}

HWND SetCapture(HWND window)
{
    Queue& queue = CurrentQueue();
    const HWND previous = queue.capture;
    // Null or a destroyed window releases the capture.
    queue.capture = IsWindow(window) ? window : nullptr;
    return previous;
}

BOOL ReleaseCapture()
{
    CurrentQueue().capture = nullptr;
    return TRUE;
}

HWND GetCapture() { return CurrentQueue().capture; }

LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto window = Find(handle);
    if (!window)
        return 0;
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_SETTEXT:
        window->text = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
        MarkForPaint(handle, true);
        return TRUE;
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        // `wParam` counts the terminator: with room for 4, "Hello" is copied as "Hel" and the
        // result is 3.
        lstrcpynW(reinterpret_cast<LPWSTR>(lParam), window->text.c_str(), static_cast<int>(wParam));
        return lstrlenW(reinterpret_cast<LPWSTR>(lParam));
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(window->text.size());
    case WM_SETFONT:
        window->font = reinterpret_cast<HFONT>(wParam);
        if (lParam)
            MarkForPaint(handle, true);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(window->font);
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        // The empty begin and end pair marks the window as painted; otherwise it would be asked to
        // paint again and again.
        BeginPaint(handle, &paint);
        EndPaint(handle, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(handle, &client);
        HBRUSH brush = window->background ? window->background : GetSysColorBrush(COLOR_BTNFACE);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_CLOSE:
        DestroyWindow(handle);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are used by the system itself, so they are masked
        // off before the comparison. WM_CLOSE is sent on its own, so a window procedure can refuse
        // or replace the destruction above.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageW(handle, WM_CLOSE, 0, 0);
        return 0;
    case WM_HELP:
    case WM_CONTEXTMENU:
        // A help request climbs from child to parent until some window procedure answers it. It
        // stops at a window without WS_CHILD, even if that window has a parent.
        if ((window->style & WS_CHILD) && window->parent)
            return SendMessageW(window->parent, message, wParam, lParam);
        return 0;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        // Edit fields and list boxes get the window colour, the other kinds the button face. The
        // text background must match the returned brush, or letters would stand in boxes of
        // another colour.
        const bool white = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(white ? COLOR_WINDOW : COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(white ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    case WM_SETCURSOR:
        return FALSE;
    default:
        return 0;
    }
}

// Fixed measurements keep layouts and pictures the same on every machine. An index not listed
// gives 0.
int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
        return 1024;
    case SM_CYSCREEN:
        return 768;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 16;
    case SM_CYCAPTION:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    default:
        return 0;
    }
}

BOOL MessageBeep(UINT) { return TRUE; }

} // extern "C"
