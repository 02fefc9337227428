#pragma once
// Inside the window system: the window records, the per-thread queues and the registries.
#include "platform/window/wingdi.h"
#include "platform/window/winuser.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qx::window {

struct Canvas;

// A message sent from another thread, waiting for its reply.
struct SentMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
    struct Queue* sender = nullptr;
};

// A posted message; input that a person made carries the mark, so that it reaches only a
// window a person can reach.
struct PostedMessage : MSG {
    bool fromPerson = false;
};

// The message queue of one thread.
struct Queue {
    DWORD threadId = 0;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<PostedMessage> posted;
    std::deque<SentMessage*> sent;
    bool quit = false;
    int quitCode = 0;
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    int sendDepth = 0;
};

Queue& CurrentQueue();
Queue* QueueOfThread(DWORD threadId);
// Runs the messages other threads sent to this one.
void ServiceSentMessages(Queue& queue);
void Wake(Queue& queue);

enum class Kind { Generic, Dialog, Button, Edit, Static, ListBox, ComboBox, ScrollBar };

// Per-class state of a standard control.
struct ControlState {
    virtual ~ControlState() = default;
};

struct Window {
    HWND handle = nullptr;
    DWORD threadId = 0;
    Kind kind = Kind::Generic;
    std::u16string className;
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    WNDPROC procedure = nullptr;
    LONG_PTR userData = 0;
    std::array<LONG_PTR, 3> dialogWords{};
    // Relative to the parent's client area; the screen for top-level windows.
    RECT rect{};
    std::u16string text;
    HFONT font = nullptr;
    HBRUSH background = nullptr;
    bool destroying = false;
    bool needsPaint = false;
    bool needsErase = false;
    std::unique_ptr<ControlState> control;
    // Top-level windows: the picture of the window and its children.
    std::shared_ptr<Canvas> canvas;
};

// The state of a standard control, made on first use.
template <class State>
State& ControlStateOf(Window& window)
{
    if (!window.control)
        window.control = std::make_unique<State>();
    return static_cast<State&>(*window.control);
}

// The messages every standard control answers alike: enabling repaints, the background is
// left to WM_PAINT, which `paint` draws. False for any other message.
template <class Paint>
bool AnswerPaintMessages(HWND handle, UINT message, LRESULT& result, Paint paint)
{
    switch (message) {
    case WM_ENABLE:
        InvalidateRect(handle, nullptr, TRUE);
        result = 0;
        return true;
    case WM_ERASEBKGND:
        result = 1;
        return true;
    case WM_PAINT:
        paint();
        result = 0;
        return true;
    default:
        return false;
    }
}

// Every call that reads or changes the window records holds this lock, never while a
// window procedure runs.
std::recursive_mutex& TableLock();
// The icon word of the registered class of that name, for a caller holding TableLock();
// null for a name no class has.
LONG_PTR* ClassIconLocked(std::u16string_view className);
std::shared_ptr<Window> Find(HWND window);
std::shared_ptr<Window> FindLocked(HWND window);
HWND Register(std::shared_ptr<Window> window);
void Unregister(HWND window);
std::vector<HWND> AllWindows();

// Geometry.
int CaptionHeight(const Window& window);
int FrameWidth(const Window& window);
RECT ClientRectOnScreen(HWND window);
RECT WindowRectOnScreen(HWND window);
HWND TopLevelOf(HWND window);
bool IsVisibleChain(HWND window);

// The class procedures of the standard controls.
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DialogProc(HWND, UINT, WPARAM, LPARAM);

// Sends WM_COMMAND (id, code, window) to the window's parent.
void NotifyParent(HWND window, WORD code);
// The colour message a control sends its parent; the brush it answers, or null.
HBRUSH ControlColour(HWND window, HDC dc, UINT message);
// The font a window draws with (its own, else the dialog font).
HFONT WindowFont(HWND window);

// Painting.
void MarkForPaint(HWND window, bool erase);
// A window of this thread waiting for WM_PAINT, or null.
HWND NextWindowToPaint(DWORD threadId);
void PaintTree(HWND window);
void DrawNonClient(HWND window);

// Dialogs.
bool IsDialog(HWND window);
// The key a WM_GETDLGCODE asks about: the key of the message it is asked for, when given.
inline WPARAM KeyAskedAbout(WPARAM wParam, LPARAM lParam)
{
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    return message && message->message == WM_KEYDOWN ? message->wParam : wParam;
}
// The group `control` is in, in order: from the control with WS_GROUP at or before it up to
// the next that has WS_GROUP.
std::vector<HWND> GroupOf(HWND control);
// The control that the mnemonic `character` names, searched from the focus on, or null.
HWND MnemonicControl(HWND dialog, HWND focus, char16_t character);
// Where Tab (or Shift+Tab) takes the focus from `focus`: the next tab stop, or the checked
// button of the radio group it comes to; null when there is none.
HWND TabTarget(HWND dialog, HWND focus, bool backwards);
// Where an arrow takes the focus from `control`: the next control of its group that takes
// input, passing over labels and pictures; `control` itself when there is none.
HWND ArrowTarget(HWND dialog, HWND control, bool backwards);
// The dialog manager gives `control` the focus (Tab, a mnemonic, a dialog's first focus,
// WM_NEXTDLGCTL, the focus given back): a field that takes it has its whole text selected, so
// that what is typed replaces the text. A click gives the focus without this.
void SetDialogFocus(HWND control);
// When a dialog box owned by `ownerTop` has ended and nothing has the focus, the owner gets it
// back: on the control that had it when the dialog box opened, while a person can still reach
// it; else on the owner's first tab stop, or the owner itself.
void GiveBackFocus(HWND ownerTop, HWND focusBefore);
HWND ActiveDialogOf(Queue& queue);
// The idle step of a loop: the idle script, or the no-user answer. False when nothing was done.
bool RunIdle(HWND active, int idleRound);
// Whether an idle script stands in for a user.
bool HasIdleScript();
void RunDialogStartScript(HWND dialog);

// Timers: posts WM_TIMER for every timer that is due.
void FireDueTimers();
void KillTimersOf(HWND window);

// Posts mouse or key input made by a person: it is dropped when it comes to be taken while
// its window, or a window it lies in, is hidden or disabled.
BOOL PostPersonInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The message a script posts to a list or combo box to choose an entry as a person would.
UINT ChooseMessage();

// Input state.
void SetKeyDown(int virtualKey, bool down);

// Help journal.
void RecordHelp(HWND owner, LPCWSTR file, UINT command, ULONG_PTR data);

} // namespace qx::window
