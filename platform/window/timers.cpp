// Timers on the window system's own clock, which moves only when a test advances it; and
// the help viewer, cursor and session calls, recorded.
#include "platform/window/headless.h"
#include "platform/module/resource.h"
#include "platform/win/last_error.h"
#include "platform/window/window_impl.h"

#include <algorithm>

namespace qx::window {
namespace {

// The thread that set the timer is kept because a timer without a window has its WM_TIMER posted
// there. `due` is a reading of the recorder's clock, not of real time.
struct Timer {
    HWND window;
    UINT_PTR id;
    DWORD threadId;
    DWORD interval;
    DWORD due;
    TIMERPROC procedure;
};

struct Recorder {
    std::mutex lock;
    DWORD now = 0;
    UINT_PTR nextId = 1;
    std::vector<Timer> timers;
    std::vector<HelpCall> help;
    std::vector<UINT> exits;
    int cursorChanges = 0;
};

// Created on first use and never deleted, so calls made while the process is shutting down still
// find it.
Recorder& TheRecorder()
{
    static Recorder* recorder = new Recorder;
    return *recorder;
}

} // namespace

DWORD Now()
{
    std::lock_guard guard(TheRecorder().lock);
    return TheRecorder().now;
}

void AdvanceClock(DWORD milliseconds)
{
    {
        // The lock is not recursive and FireDueTimers takes it itself, so it has to be released
        // before that call.
        std::lock_guard guard(TheRecorder().lock);
        TheRecorder().now += milliseconds;
    }
    FireDueTimers();
}

void FireDueTimers()
{
    // Due timers are copied under the lock and posted after it is released, so no posting happens
    // while the recorder is held.
    std::vector<Timer> due;
    {
        std::lock_guard guard(TheRecorder().lock);
        Recorder& r = TheRecorder();
        for (Timer& timer : r.timers) {
            // The signed difference keeps the order right when the DWORD clock wraps, as long as
            // the two times lie less than 2^31 ms apart.
            if (static_cast<int32_t>(r.now - timer.due) < 0)
                continue;
            due.push_back(timer);
            // Like the system's timers, one WM_TIMER stands for every period that passed.
            const DWORD periods = (r.now - timer.due) / std::max<DWORD>(timer.interval, 1) + 1;
            // The next due time stays on the timer's own grid and lands after now. With interval
            // 10, due 10 and now 35, periods is 25 / 10 + 1 = 3, so due becomes 40 and one message
            // is posted.
            timer.due += periods * std::max<DWORD>(timer.interval, 1);
        }
    }
    for (const Timer& timer : due) {
        const LPARAM procedure = reinterpret_cast<LPARAM>(timer.procedure);
        if (timer.window)
            PostMessageW(timer.window, WM_TIMER, timer.id, procedure);
        else
            PostThreadMessageW(timer.threadId, WM_TIMER, timer.id, procedure);
    }
}

void KillTimersOf(HWND window)
{
    std::lock_guard guard(TheRecorder().lock);
    std::erase_if(TheRecorder().timers, [&](const Timer& t) { return t.window == window; });
}

void RecordHelp(HWND owner, LPCWSTR file, UINT command, ULONG_PTR data)
{
    HelpCall call{owner, file ? std::u16string(file) : std::u16string(), command, data, {}};
    // For these two commands `data` points to DWORD pairs ended by a zero first word. They are
    // copied so the journal doesn't depend on the caller's table: {5, 100, 0} is kept as 5, 100.
    // For other commands `data` is kept only as a number.
    if ((command == HELP_CONTEXTMENU || command == HELP_WM_HELP) && data) {
        for (const DWORD* pair = reinterpret_cast<const DWORD*>(data); pair[0] != 0; pair += 2) {
            call.pairs.push_back(pair[0]);
            call.pairs.push_back(pair[1]);
        }
    }
    std::lock_guard guard(TheRecorder().lock);
    TheRecorder().help.push_back(std::move(call));
}

std::vector<HelpCall> HelpJournal()
{
    std::lock_guard guard(TheRecorder().lock);
    return TheRecorder().help;
}

void ClearHelpJournal()
{
    std::lock_guard guard(TheRecorder().lock);
    TheRecorder().help.clear();
}

std::vector<UINT> ExitRequests()
{
    std::lock_guard guard(TheRecorder().lock);
    return TheRecorder().exits;
}

int CursorChanges()
{
    std::lock_guard guard(TheRecorder().lock);
    return TheRecorder().cursorChanges;
}

void ResetInputState();

void ResetForTest()
{
    // Windows go first, before the lock is taken: their procedures may run while they are
    // destroyed and call back into functions that lock the recorder. Whatever they record is
    // cleared below. IsWindow is asked again because destroying one window can take others of the
    // list with it.
    for (HWND window : AllWindows())
        if (IsWindow(window) && window != GetDesktopWindow() && !(GetWindowLongW(window, GWL_STYLE) & WS_CHILD))
            DestroyWindow(window);
    ResetInputState();
    std::lock_guard guard(TheRecorder().lock);
    Recorder& r = TheRecorder();
    // `nextId` is left alone, so ids of windowless timers don't repeat after a reset.
    r.now = 0;
    r.timers.clear();
    r.help.clear();
    r.exits.clear();
    r.cursorChanges = 0;
}

} // namespace qx::window

using namespace qx::window;

extern "C" {

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure)
{
    if (window && !IsWindow(window))
        return 0;
    std::lock_guard guard(TheRecorder().lock);
    Recorder& r = TheRecorder();
    // Without a window the caller's id is ignored and a fresh one is handed out.
    if (!window)
        id = r.nextId++;
    // Setting a timer again with the same window and id replaces it and restarts its period.
    std::erase_if(r.timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    // Periods under 10 ms are raised to 10, so a request for 0 first fires 10 ms from now.
    const DWORD interval = std::max<DWORD>(milliseconds, 10);
    r.timers.push_back({window, id, GetCurrentThreadId(), interval, r.now + interval, procedure});
    return window ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    std::lock_guard guard(TheRecorder().lock);
    // Only the list entry goes; a WM_TIMER already posted is not withdrawn here.
    const auto removed =
        std::erase_if(TheRecorder().timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    return removed ? TRUE : FALSE;
}

BOOL WinHelpW(HWND owner, LPCWSTR helpFile, UINT command, ULONG_PTR data)
{
    RecordHelp(owner, helpFile, command, data);
    return TRUE;
}

HANDLE LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    // A null instance means a system cursor, accepted without a lookup.
    if (instance && !FindResourceW(instance, name, RT_GROUP_CURSOR)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // Cursors have no picture here; the handle only has to be stable and non-null.
    return reinterpret_cast<HANDLE>(0x7F000000u | (reinterpret_cast<uintptr_t>(name) & 0xFFFF));
}

// Loaded cursors are shared: there is nothing to free.
BOOL DestroyCursor(HANDLE cursor) { return cursor ? TRUE : FALSE; }

HANDLE SetCursor(HANDLE cursor)
{
    std::lock_guard guard(TheRecorder().lock);
    // Counts every call, even one that sets the cursor already current.
    ++TheRecorder().cursorChanges;
    static HANDLE current = nullptr;
    HANDLE previous = current;
    current = cursor;
    return previous;
}

BOOL ExitWindowsEx(UINT flags, DWORD)
{
    std::lock_guard guard(TheRecorder().lock);
    // Only the flags are recorded; the session goes on and the caller is told it succeeded.
    TheRecorder().exits.push_back(flags);
    return TRUE;
}

} // extern "C"
