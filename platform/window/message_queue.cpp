// Message queues, one per thread: posted messages, messages sent across threads and the
// loop functions that run them.
#include "platform/window/headless.h"
#include "platform/window/window_impl.h"

#include "platform/win/wide_string.h"

#include <map>

namespace qx::window {
namespace {

// Gives each thread a queue on first use and carries messages to it in two ways. Posted messages
// wait in order until PeekMessageW or GetMessageW takes them through TakeMessage, which offers a
// quit and then a paint only when no posted message fits. A message sent to another thread's
// window is queued as a pointer to a record on the sender's stack; the owning thread runs it in
// ServiceSentMessages and wakes the sender, which meanwhile serves its own queue. Window
// procedures are called with no queue lock held, because they may post or send in turn.
struct Queues {
    std::mutex lock;
    std::map<DWORD, std::shared_ptr<Queue>> byThread;
};

Queues& TheQueues()
{
    // Never deleted, so that threads still running while the process ends can go on using it.
    static Queues* queues = new Queues;
    return *queues;
}

bool InRange(UINT message, UINT first, UINT last)
{
    // A range of 0 to 0 means no filter; otherwise both ends are included.
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// True when the message is for window or a child at any depth below it. A thread message, which
// has no window, passes only when no window is asked for.
bool ForWindow(const MSG& message, HWND window)
{
    if (!window)
        return true;
    for (HWND w = message.hwnd; w; w = GetParent(w)) {
        if (w == window)
            return true;
        // Beyond a top-level window GetParent gives its owner, which does not contain it.
        if (!(GetWindowLongW(w, GWL_STYLE) & WS_CHILD))
            break;
    }
    return false;
}

// A hidden or disabled window, or one inside such a window, is out of a person's reach.
bool ReachableByPerson(HWND window)
{
    for (HWND w = window; w; w = GetParent(w)) {
        const LONG style = GetWindowLongW(w, GWL_STYLE);
        if (!(style & WS_VISIBLE) || (style & WS_DISABLED))
            return false;
        // Stops before the owner: a modal dialog's owner is usually disabled, and that must not
        // cut off input to the dialog.
        if (!(style & WS_CHILD))
            break;
    }
    return true;
}

// The key and button state follows the input as the thread takes it from its queue.
void TrackInputState(const MSG& message)
{
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        SetKeyDown(static_cast<int>(message.wParam),
                   message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
        SetKeyDown(VK_LBUTTON, message.message != WM_LBUTTONUP);
        break;
    default:
        break;
    }
}

// Puts a message into the queue of the thread that owns the window. Returns false when the window
// is gone or its thread has no queue.
bool Post(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, bool fromPerson)
{
    const auto window = Find(handle);
    Queue* target = window ? QueueOfThread(window->threadId) : nullptr;
    if (!target)
        return false;
    std::lock_guard guard(target->lock);
    target->posted.push_back(PostedMessage{MSG{handle, message, wParam, lParam, Now(), {}}, fromPerson});
    target->wake.notify_all();
    return true;
}

// Takes a posted message, or a WM_PAINT a window waits for; false when there is none.
bool TakeMessage(Queue& queue, MSG* message, HWND window, UINT first, UINT last, bool remove)
{
    {
        std::lock_guard guard(queue.lock);
        for (auto it = queue.posted.begin(); it != queue.posted.end();) {
            // Reach is judged when the input is taken, as the screen then stands. A lost key or
            // button still moves: its release must not leave it held.
            if (it->fromPerson && !ReachableByPerson(it->hwnd)) {
                TrackInputState(*it);
                it = queue.posted.erase(it);
                continue;
            }
            // WM_QUIT passes every filter, so that a filtered loop can still end.
            if (it->message != WM_QUIT && (!InRange(it->message, first, last) || !ForWindow(*it, window))) {
                ++it;
                continue;
            }
            *message = *it;
            if (remove)
                queue.posted.erase(it);
            return true;
        }
        // Reached only when no posted message fits, so a quit lets fitting messages go first. It
        // ignores the filters too.
        if (queue.quit) {
            *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, 0, {}};
            if (remove)
                queue.quit = false;
            return true;
        }
    }
    if (!InRange(WM_PAINT, first, last))
        return false;
    // Painting comes last and is asked for outside the queue's lock. Nothing is removed here: the
    // window goes on asking until it has been painted or DispatchMessageW clears its flag.
    const HWND paint = NextWindowToPaint(queue.threadId);
    if (!paint || (window && !ForWindow(MSG{paint, WM_PAINT, 0, 0, 0, {}}, window)))
        return false;
    *message = MSG{paint, WM_PAINT, 0, 0, 0, {}};
    return true;
}

} // namespace

BOOL PostPersonInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Post(window, message, wParam, lParam, true) ? TRUE : FALSE;
}

// Until a thread has called this, QueueOfThread gives null for it and posting to it fails.
Queue& CurrentQueue()
{
    thread_local std::shared_ptr<Queue> current;
    // A process forked from this thread starts with a thread of another id and no queue yet.
    if (!current || current->threadId != GetCurrentThreadId()) {
        current = std::make_shared<Queue>();
        current->threadId = GetCurrentThreadId();
        std::lock_guard guard(TheQueues().lock);
        TheQueues().byThread[current->threadId] = current;
    }
    return *current;
}

// The map's share keeps the queue alive after its thread has ended, until a new thread of the same
// id puts its own queue there.
Queue* QueueOfThread(DWORD threadId)
{
    std::lock_guard guard(TheQueues().lock);
    const auto it = TheQueues().byThread.find(threadId);
    return it == TheQueues().byThread.end() ? nullptr : it->second.get();
}

void Wake(Queue& queue)
{
    std::lock_guard guard(queue.lock);
    queue.wake.notify_all();
}

void ServiceSentMessages(Queue& queue)
{
    for (;;) {
        SentMessage* sent = nullptr;
        {
            std::lock_guard guard(queue.lock);
            if (queue.sent.empty())
                return;
            sent = queue.sent.front();
            queue.sent.pop_front();
        }
        // A count rather than a flag, because the procedure may itself send and so serve further
        // messages before it returns.
        ++queue.sendDepth;
        const auto window = Find(sent->window);
        // A window destroyed in the meantime gives 0, and the record is still marked done, or the
        // sender would wait for ever.
        const LRESULT result =
            window ? CallWindowProcW(window->procedure, sent->window, sent->message, sent->wParam, sent->lParam) : 0;
        --queue.sendDepth;
        // Copied out first: once done is set and the lock released, the sender may return and its
        // record on the stack is gone.
        Queue* sender = sent->sender;
        std::lock_guard guard(sender->lock);
        sent->result = result;
        sent->done = true;
        sender->wake.notify_all();
    }
}

} // namespace qx::window

using namespace qx::window;

extern "C" {

LRESULT SendMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto window = Find(handle);
    if (!window)
        return 0;
    Queue& self = CurrentQueue();
    // On the same thread the procedure is called directly, ahead of anything queued.
    if (window->threadId == self.threadId)
        return CallWindowProcW(window->procedure, handle, message, wParam, lParam);
    Queue* target = QueueOfThread(window->threadId);
    if (!target)
        return 0;
    // The target keeps a pointer to this local record, so this function must not return before
    // done is set.
    SentMessage sent{handle, message, wParam, lParam};
    sent.sender = &self;
    {
        std::lock_guard guard(target->lock);
        target->sent.push_back(&sent);
        target->wake.notify_all();
    }
    // While waiting for the reply, this thread answers what is sent to it, so two threads
    // sending to each other do not lock up.
    std::unique_lock guard(self.lock);
    while (!sent.done) {
        if (!self.sent.empty()) {
            // ServiceSentMessages takes this same lock, and the procedures it runs may need it as
            // well.
            guard.unlock();
            ServiceSentMessages(self);
            guard.lock();
            continue;
        }
        self.wake.wait(guard);
    }
    return sent.result;
}

BOOL PostMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Post(handle, message, wParam, lParam, false) ? TRUE : FALSE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    Queue* target = QueueOfThread(threadId);
    if (!target)
        return FALSE;
    std::lock_guard guard(target->lock);
    // With no window, DispatchMessageW drops this message, so the thread's own loop has to look
    // for it.
    target->posted.push_back(PostedMessage{MSG{nullptr, message, wParam, lParam, Now(), {}}});
    target->wake.notify_all();
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    Queue& queue = CurrentQueue();
    std::lock_guard guard(queue.lock);
    // A flag, not a queued message: several calls before it is taken give one WM_QUIT with the
    // last exit code.
    queue.quit = true;
    queue.quitCode = exitCode;
    queue.wake.notify_all();
}

BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove)
{
    if (!message)
        return FALSE;
    Queue& queue = CurrentQueue();
    // Messages sent from other threads run before any posted message is looked at.
    ServiceSentMessages(queue);
    if (!TakeMessage(queue, message, window, first, last, (remove & PM_REMOVE) != 0))
        return FALSE;
    // Only a message really taken changes the key state; one just peeked at will come again.
    if (remove & PM_REMOVE)
        TrackInputState(*message);
    return TRUE;
}

BOOL GetMessageW(MSG* message, HWND window, UINT first, UINT last)
{
    if (!message)
        return -1;
    Queue& queue = CurrentQueue();
    for (int idleRound = 0;; ++idleRound) {
        if (PeekMessageW(message, window, first, last, PM_REMOVE))
            return message->message == WM_QUIT ? FALSE : TRUE;
        // The queue is looked at again after each round of idle work, so waiting messages go
        // before the next round.
        if (RunIdle(ActiveDialogOf(queue), idleRound))
            continue;
        std::unique_lock guard(queue.lock);
        // The condition is tested under the lock before sleeping, so a message that came in after
        // PeekMessageW looked is not missed.
        queue.wake.wait(guard, [&] { return !queue.posted.empty() || !queue.sent.empty() || queue.quit; });
    }
}

BOOL WaitMessage()
{
    Queue& queue = CurrentQueue();
    std::unique_lock guard(queue.lock);
    // Returns at once if something is already waiting, and takes nothing from the queue.
    queue.wake.wait(guard, [&] { return !queue.posted.empty() || !queue.sent.empty() || queue.quit; });
    return TRUE;
}

BOOL TranslateMessage(const MSG* message)
{
    if (!message)
        return FALSE;
    const int key = static_cast<int>(message->wParam);
    // A letter or digit with Alt held is a mnemonic, as the lower-case character.
    if (message->message == WM_SYSKEYDOWN) {
        const bool letter = key >= 'A' && key <= 'Z';
        if (!letter && !(key >= '0' && key <= '9'))
            return FALSE;
        // Alt+F arrives as 'F' and is posted as 'f'; digits go through unchanged.
        return PostMessageW(message->hwnd, WM_SYSCHAR, static_cast<WPARAM>(letter ? key - 'A' + 'a' : key), 0);
    }
    if (message->message != WM_KEYDOWN)
        return FALSE;
    char16_t character = 0;
    // The virtual key codes of these five keys equal their character codes, so the key serves as
    // the character. Other keys give no WM_CHAR here.
    if (key == VK_SPACE || key == VK_RETURN || key == VK_BACK || key == VK_ESCAPE || key == VK_TAB)
        character = static_cast<char16_t>(key);
    if (!character)
        return FALSE;
    return PostMessageW(message->hwnd, WM_CHAR, character, 0);
}

LRESULT DispatchMessageW(const MSG* message)
{
    if (!message || !message->hwnd)
        return 0;
    // A timer with a callback carries its address in lParam and bypasses the window procedure.
    if (message->message == WM_TIMER && message->lParam) {
        reinterpret_cast<TIMERPROC>(message->lParam)(message->hwnd, WM_TIMER, message->wParam, Now());
        return 0;
    }
    const auto window = Find(message->hwnd);
    if (!window)
        return 0;
    const LRESULT result =
        CallWindowProcW(window->procedure, message->hwnd, message->message, message->wParam, message->lParam);
    // The procedure may have destroyed the window, hence the check. Without clearing the flag,
    // TakeMessage could offer the same WM_PAINT again and again.
    if (message->message == WM_PAINT && IsWindow(message->hwnd)) {
        // A procedure that answered WM_PAINT without painting is not asked again.
        window->needsPaint = false;
    }
    return result;
}

// Gives the same number for the same name, ignoring case, counting up from 0xC000: the third new
// name gets 0xC002. The list is kept in this process. A null or empty name gives 0.
UINT RegisterWindowMessageW(LPCWSTR name)
{
    static std::mutex lock;
    static std::vector<std::u16string>* names = new std::vector<std::u16string>;
    if (!name || !*name)
        return 0;
    std::lock_guard guard(lock);
    for (size_t i = 0; i < names->size(); ++i)
        if (qx::EqualsNoCase((*names)[i], name))
            return static_cast<UINT>(0xC000 + i);
    names->emplace_back(name);
    return static_cast<UINT>(0xC000 + names->size() - 1);
}

DWORD GetWindowThreadProcessId(HWND handle, DWORD* processId)
{
    const auto window = Find(handle);
    if (!window)
        return 0;
    if (processId)
        *processId = GetCurrentProcessId();
    return window->threadId;
}

// True while ServiceSentMessages is running a message; a direct send within one thread does not
// raise the count.
BOOL InSendMessage() { return CurrentQueue().sendDepth > 0 ? TRUE : FALSE; }

} // extern "C"
