// The window system by its behaviour: message order, cross-thread sends, subclassing,
// focus and timers.
#include "platform/window/headless.h"
#include "platform/window/winuser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using qx::window::AdvanceClock;

// Points at the running test's log and is null between tests, when LoggingProc records nothing.
std::vector<std::string>* g_log = nullptr;

// Only messages the tests care about get a name. The empty result for the rest makes LoggingProc
// leave them out, so the expected logs can be compared exactly.
std::string Name(UINT message)
{
    switch (message) {
    case WM_NCCREATE:
        return "NCCREATE";
    case WM_CREATE:
        return "CREATE";
    case WM_SETFOCUS:
        return "SETFOCUS";
    case WM_KILLFOCUS:
        return "KILLFOCUS";
    case WM_DESTROY:
        return "DESTROY";
    case WM_NCDESTROY:
        return "NCDESTROY";
    case WM_LBUTTONDOWN:
        return "LBUTTONDOWN";
    case WM_LBUTTONUP:
        return "LBUTTONUP";
    case WM_TIMER:
        return "TIMER";
    case WM_COMMAND:
        return "COMMAND";
    case WM_KEYDOWN:
        return "KEYDOWN";
    case WM_KEYUP:
        return "KEYUP";
    case WM_CHAR:
        return "CHAR";
    default:
        return {};
    }
}

LRESULT LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // An entry is the name and the control id, such as "CREATE:7". A top-level window has id 0,
    // because CreateWindowExW sets an id only for children. Logging comes before the default
    // handling, so messages sent from within it are listed afterwards.
    if (g_log && !Name(message).empty())
        g_log->push_back(Name(message) + ":" + std::to_string(GetDlgCtrlID(window)));
    return DefWindowProcW(window, message, wParam, lParam);
}

class WindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        qx::window::ResetForTest();
        // Runs once for the whole process, because RegisterClassW returns 0 for a name it already
        // has and a second test would then fail.
        static const bool registered = [] {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = LoggingProc;
            windowClass.lpszClassName = u"QxLogging";
            return RegisterClassW(&windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
        g_log = &log;
    }
    void TearDown() override
    {
        // Detached before the reset, so messages sent during the cleanup are not logged and no
        // pointer to the fixture's log outlives it.
        g_log = nullptr;
        qx::window::ResetForTest();
    }

    HWND Top()
    {
        return CreateWindowExW(0, u"QxLogging", u"Top", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 200, 150, nullptr,
                               nullptr, nullptr, nullptr);
    }
    // The id travels in the menu argument, as is usual for child windows, and also shifts the
    // child down: id 7 lies at y 12.
    HWND Child(HWND parent, int id, LPCWSTR cls = u"QxLogging")
    {
        return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5 + id, 50, 20, parent,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }

    std::vector<std::string> log;
};

TEST_F(WindowTest, CreationAndDestructionSendTheirMessagesInOrder)
{
    const HWND top = Top();
    const HWND child = Child(top, 7);
    // No pump is needed, since CreateWindowExW sends both messages itself before it returns.
    EXPECT_EQ(log, (std::vector<std::string>{"NCCREATE:0", "CREATE:0", "NCCREATE:7", "CREATE:7"}));
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetDlgItem(top, 7), child);
    EXPECT_EQ(GetWindow(top, GW_CHILD), child);
    log.clear();
    DestroyWindow(top);
    // The parent hears WM_DESTROY first and WM_NCDESTROY last, with the child's whole destruction
    // in between.
    EXPECT_EQ(log, (std::vector<std::string>{"DESTROY:0", "DESTROY:7", "NCDESTROY:7", "NCDESTROY:0"}));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(WindowTest, FocusChangeSendsKillBeforeSet)
{
    const HWND top = Top();
    const HWND a = Child(top, 1);
    const HWND b = Child(top, 2);
    SetFocus(a);
    // Drops the entries from creation and from the first SetFocus, leaving only the change from a
    // to b.
    log.clear();
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(log, (std::vector<std::string>{"KILLFOCUS:1", "SETFOCUS:2"}));
    EXPECT_EQ(GetFocus(), b);
    // Disabling the focused window gives up its focus, which EnableWindow does itself.
    EnableWindow(b, FALSE);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(SetFocus(b), nullptr) << "a disabled window takes no focus";
}

TEST_F(WindowTest, ClickArrivesThroughTheQueueAsDownThenUp)
{
    const HWND top = Top();
    const HWND a = Child(top, 3);
    log.clear();
    qx::window::Click(a);
    EXPECT_TRUE(log.empty()) << "input waits in the queue";
    // The count is only bounded from below; the exact check is the one on the log.
    EXPECT_GE(qx::window::PumpMessages(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"LBUTTONDOWN:3", "LBUTTONUP:3"}));
}

// A person's click reaches a button only while it, and every window it lies in, is shown
// and enabled when the thread takes the click; the application's own posts always arrive.
TEST_F(WindowTest, ClickReachesOnlyAButtonAPersonCanReach)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing and receive both
        // windows as arguments.
        void (*before)(HWND top, HWND button); // between the click and the pump
        bool acts;
    };
    const Case cases[] = {
        {"shown and enabled", [](HWND, HWND) {}, true},
        {"disabled", [](HWND, HWND button) { EnableWindow(button, FALSE); }, false},
        {"hidden", [](HWND, HWND button) { ShowWindow(button, SW_HIDE); }, false},
        {"in a disabled window", [](HWND top, HWND) { EnableWindow(top, FALSE); }, false},
        {"in a hidden window", [](HWND top, HWND) { ShowWindow(top, SW_HIDE); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND top = Top();
        const HWND button = Child(top, 9, u"BUTTON");
        qx::window::Click(button);
        c.before(top, button);
        log.clear();
        qx::window::PumpMessages();
        // The button has its own class and does not log. Its click shows as the WM_COMMAND that
        // reaches the top window, whose id is 0.
        const bool clicked = std::find(log.begin(), log.end(), "COMMAND:0") != log.end();
        EXPECT_EQ(clicked, c.acts);
        // Removes this row's windows, so a disabled or hidden parent does not carry over into the
        // next row.
        DestroyWindow(top);
    }
}

TEST_F(WindowTest, ReachIsJudgedWhenTheInputIsTakenAndSparesTheApplicationsPosts)
{
    const HWND top = Top();
    const HWND button = Child(top, 9, u"BUTTON");
    // Disabled when the click is made but enabled before the pump, so the click has to count: only
    // the state at the moment of taking it decides.
    EnableWindow(button, FALSE);
    qx::window::Click(button);
    EnableWindow(button, TRUE);
    qx::window::PumpMessages();
    EXPECT_NE(std::find(log.begin(), log.end(), "COMMAND:0"), log.end()) << "enabled again before it was taken";

    const HWND pane = Child(top, 4);
    EnableWindow(pane, FALSE);
    log.clear();
    // The pane stays disabled, so both halves of the click are lost, while the posted button-down
    // still arrives. A single entry in the log proves both.
    qx::window::Click(pane);
    PostMessageW(pane, WM_LBUTTONDOWN, 0, 0);
    qx::window::PumpMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"LBUTTONDOWN:4"})) << "only the application's own post arrives";
}

// Keys and typing are judged as a click is: a person's key press reaches only a window that
// is shown and enabled, with every window it lies in, when the thread takes it.
TEST_F(WindowTest, KeysAndTypingReachOnlyAWindowAPersonCanReach)
{
    struct Case {
        const char* name;
        void (*before)(HWND top, HWND pane); // between the input and the pump
        bool arrives;
    };
    const Case cases[] = {
        {"shown and enabled", [](HWND, HWND) {}, true},
        {"disabled", [](HWND, HWND pane) { EnableWindow(pane, FALSE); }, false},
        {"hidden", [](HWND, HWND pane) { ShowWindow(pane, SW_HIDE); }, false},
        {"in a disabled window", [](HWND top, HWND) { EnableWindow(top, FALSE); }, false},
        {"in a hidden window", [](HWND top, HWND) { ShowWindow(top, SW_HIDE); }, false},
        {"in a disabled group", [](HWND, HWND pane) { EnableWindow(GetParent(pane), FALSE); }, false},
    };
    // Shift down, A down, A up, Shift up, then the typed character.
    const std::vector<std::string> everything{"KEYDOWN:4", "KEYDOWN:4", "KEYUP:4", "KEYUP:4", "CHAR:4"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND top = Top();
        // The pane lies in a group with id 1, which lies in the top window, so the rows can
        // disable or hide it at each level.
        const HWND pane = Child(Child(top, 1), 4);
        // PressKey names no window and goes by the focus, whereas Type is given its target.
        SetFocus(pane);
        qx::window::PressKey('A', true);
        qx::window::Type(u"a", pane);
        c.before(top, pane);
        // Cleared after the row's change, because losing the focus logs a KILLFOCUS that is not
        // part of the input.
        log.clear();
        qx::window::PumpMessages();
        EXPECT_EQ(log, c.arrives ? everything : std::vector<std::string>{});
        // GetKeyState is negative while a key is down. The Shift release has to count even in rows
        // where no message reaches the pane.
        EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "a lost release leaves no key held";
        EXPECT_EQ(GetFocus() == pane, c.arrives) << "a window out of reach holds no focus";
        DestroyWindow(top);
    }
}

TEST_F(WindowTest, KeysAreJudgedWhenTakenAndALostReleaseStillReleases)
{
    const HWND top = Top();
    const HWND pane = Child(top, 4);
    EnableWindow(pane, FALSE);
    log.clear();
    qx::window::KeyDown('B', pane);
    qx::window::Type(u"b", pane);
    // Both inputs were made while the pane was disabled, and still arrive because it is enabled
    // when they are taken.
    EnableWindow(pane, TRUE);
    qx::window::PumpMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"KEYDOWN:4", "CHAR:4"})) << "enabled again before it was taken";
    // The key reads as held until its release is taken from the queue.
    EXPECT_LT(GetKeyState('B'), 0);

    EnableWindow(pane, FALSE);
    log.clear();
    // The release is lost to the disabled pane, yet it must still clear the key state checked
    // below.
    qx::window::KeyUp('B', pane);
    PostMessageW(pane, WM_KEYDOWN, 'C', 0);
    qx::window::PumpMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"KEYDOWN:4"})) << "only the application's own post arrives";
    EXPECT_GE(GetKeyState('B'), 0) << "the key was let go though its release was lost";
}

// The procedure that OuterProc passes on to, as returned by SetWindowLongPtrW when OuterProc was
// installed.
WNDPROC g_previous = nullptr;
std::vector<std::string>* g_chain = nullptr;

LRESULT OuterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER)
        g_chain->push_back("outer");
    return CallWindowProcW(g_previous, window, message, wParam, lParam);
}

// Answers WM_USER itself, so the chain ends here for that message and the 42 travels back through
// OuterProc to the sender.
LRESULT InnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER) {
        g_chain->push_back("inner");
        return 42;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(WindowTest, SubclassChainsRunNewestFirstAndReachTheOriginal)
{
    std::vector<std::string> chain;
    g_chain = &chain;
    const HWND top = Top();
    SetWindowLongPtrW(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(InnerProc));
    // Replacing the procedure sends no message, so OuterProc does not run before g_previous is
    // assigned.
    g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OuterProc)));
    EXPECT_EQ(g_previous, InnerProc);
    EXPECT_EQ(SendMessageW(top, WM_USER, 0, 0), 42);
    EXPECT_EQ(chain, (std::vector<std::string>{"outer", "inner"}));
    g_chain = nullptr;
}

// The answer contains the id of the thread that ran the procedure, which lets the sender check
// where its message was handled.
LRESULT ThreadProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 1)
        return static_cast<LRESULT>(GetCurrentThreadId()) + static_cast<LRESULT>(wParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(WindowTest, SendMessageToAnotherThreadRunsThereWhileItWaitsForMessages)
{
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = ThreadProc;
        windowClass.lpszClassName = u"QxThreaded";
        return RegisterClassW(&windowClass) != 0;
    }();
    ASSERT_TRUE(registered);
    std::atomic<HWND> window{nullptr};
    std::atomic<DWORD> serverThread{0};
    std::thread server([&] {
        // Stored before the window handle, so once the main thread sees a window, the thread id is
        // valid too.
        serverThread = GetCurrentThreadId();
        // Created on this thread because a window belongs to the thread that creates it, and its
        // messages are to be handled here.
        window = CreateWindowExW(0, u"QxThreaded", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        MSG message{};
        // The sent message is served while this thread waits in GetMessageW. The loop ends when
        // WM_QUIT makes the call return 0.
        while (GetMessageW(&message, nullptr, 0, 0) > 0)
            DispatchMessageW(&message);
        DestroyWindow(window);
    });
    // Waits until the other thread has stored its window; sending earlier would use a null handle.
    while (!window)
        std::this_thread::yield();
    const LRESULT result = SendMessageW(window, WM_USER + 1, 5, 0);
    EXPECT_EQ(result, static_cast<LRESULT>(serverThread) + 5);
    // WM_QUIT goes to the thread, not to a window. The join must follow, since destroying a
    // running std::thread ends the program.
    PostThreadMessageW(serverThread, WM_QUIT, 0, 0);
    server.join();
}

TEST_F(WindowTest, TimersFireAsTheClockAdvances)
{
    const HWND top = Top();
    EXPECT_EQ(SetTimer(top, 9, 100, nullptr), 9u);
    log.clear();
    // One short of the period of 100, so nothing may fire; the next step of 1 completes it.
    AdvanceClock(99);
    qx::window::PumpMessages();
    EXPECT_TRUE(log.empty());
    AdvanceClock(1);
    qx::window::PumpMessages();
    // The 0 is the top window's control id, not the timer's id 9.
    EXPECT_EQ(log, (std::vector<std::string>{"TIMER:0"}));
    log.clear();
    // Takes the clock from 100 to 450, past the ends of three periods at 200, 300 and 400, yet
    // only one message is expected.
    AdvanceClock(350);
    qx::window::PumpMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"TIMER:0"})) << "periods that passed together fire once";
    EXPECT_TRUE(KillTimer(top, 9));
    AdvanceClock(1000);
    log.clear();
    qx::window::PumpMessages();
    EXPECT_TRUE(log.empty());
}

TEST_F(WindowTest, RegisteredMessagesAreStableAndCaseBlind)
{
    const UINT a = RegisterWindowMessageW(u"TerminateDlg");
    // Registered messages start at 0xC000, above the ranges used for system and private window
    // messages.
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageW(u"terminatedlg"), a);
    EXPECT_NE(RegisterWindowMessageW(u"Other"), a);
}

TEST_F(WindowTest, EnumChildWindowsVisitsDescendantsInOrder)
{
    const HWND top = Top();
    const HWND a = Child(top, 1);
    Child(a, 11);
    Child(top, 2);
    std::vector<int> ids;
    EnumChildWindows(
        top,
        [](HWND w, LPARAM p) {
            // The callback cannot capture, so the vector reaches it through the LPARAM.
            reinterpret_cast<std::vector<int>*>(p)->push_back(GetDlgCtrlID(w));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&ids));
    // Window 11 lies inside window 1, so it comes before 2, although 2 is a direct child of the
    // top window.
    EXPECT_EQ(ids, (std::vector<int>{1, 11, 2}));
}

} // namespace
