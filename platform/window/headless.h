#pragma once
// What stands in for the person at the screen: input injected by a script, a clock that
// only moves when told, recorded help and cursor calls, and pictures of any window.
//
// Input is posted to the receiving thread's queue, as the devices would, so it reaches the
// window through the thread's own message loop (a modal dialog's loop, or PumpMessages).
// A loop that finds its queue empty asks the idle script; a process without one has no
// user, and a waiting dialog is closed (and, if that does not end it, cancelled) instead of
// waiting forever.
#include "platform/window/wingdi.h"
#include "platform/window/winuser.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qx::window {

// Called when a message loop of this thread is idle, with the thread's active window.
// It returns true when it did something (posted input, ended a dialog).
using IdleScript = std::function<bool(HWND active)>;
void SetIdleScript(IdleScript script);
// Called on a dialog's thread once the dialog is made and has answered WM_INITDIALOG, before
// that thread takes any message: a script can watch a dialog from its very start, whatever
// other threads do meanwhile.
using DialogStartScript = std::function<void(HWND dialog)>;
void SetDialogStartScript(DialogStartScript script);
// The caption of the first window that waited for an answer and, with no one to give it, was
// closed: a program can so tell that it did nothing for want of a user.
std::optional<std::u16string> FirstUnansweredWindow();

// Input, posted to the window's thread. Mouse and key input (clicks, moves, Choose, keys,
// typing) reaches only a window that is shown and enabled, with every window it lies in, when
// the thread takes it; otherwise it is lost, as a person's click or key press on a greyed or
// hidden control is.
void Click(HWND window);
void ClickAt(HWND window, POINT client);
void RightClick(HWND window);
void DoubleClick(HWND window);
void MouseDown(HWND window, POINT client);
void MouseMove(HWND window, POINT client);
void MouseUp(HWND window, POINT client);
// Key down and up to `window`, or when none is given to this thread's focus window; Shift
// is held around the key when asked.
void PressKey(int virtualKey, bool shift = false, HWND window = nullptr);
void KeyDown(int virtualKey, HWND window = nullptr);
void KeyUp(int virtualKey, HWND window = nullptr);
// A key pressed with a modifier (VK_CONTROL, VK_SHIFT, VK_MENU) held around it: Ctrl+Tab,
// or with Alt a mnemonic, as system keys.
void PressKeyWith(int modifierKey, int virtualKey, HWND window = nullptr);
// One WM_CHAR per character, to `window` or the focus window.
void Type(std::u16string_view text, HWND window = nullptr);
// F1 on a control: WM_HELP as the system sends it, and the right-click context menu request.
void AskHelp(HWND control);
void AskContextHelp(HWND control);
// Choosing an entry of a list or combo box, as with the mouse: selection and notification.
void Choose(HWND list, int index);
// The close box of a top-level window.
void Close(HWND window);
// Runs every message of this thread's queue, dialog messages first; returns how many.
int PumpMessages();

// The timers' clock.
DWORD Now();
void AdvanceClock(DWORD milliseconds);

// Help viewer and cursor calls, recorded.
struct HelpCall {
    HWND owner;
    std::u16string file;
    UINT command;
    ULONG_PTR data;
    // HELP_CONTEXTMENU and HELP_WM_HELP pass {control id, topic} pairs; they are copied here.
    std::vector<DWORD> pairs;
};
std::vector<HelpCall> HelpJournal();
void ClearHelpJournal();
std::vector<UINT> ExitRequests();
int CursorChanges();

// A window with all its children, painted as now, as 8-bit RGB rows.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};
Picture Snapshot(HWND window);
// The top-left `width` x `height` pixels of a device context (a memory one drawn into, say).
Picture PictureOf(HDC dc, int width, int height);
// FNV-1a of the picture's size and pixels.
uint64_t PictureHash(const Picture& picture);
bool WritePng(const Picture& picture, const std::filesystem::path& path);

// Compares the window's picture with the fixture `<base>.png`, whose hash `<base>.hash`
// holds. On a difference the new picture is written beside it as `<base>.new.png` and the
// result is false; with QX_UPDATE_SNAPSHOTS set the fixture itself is rewritten instead.
bool MatchesSnapshot(HWND window, const std::filesystem::path& base);
// The same for a picture made otherwise (drawn into memory, for example).
bool MatchesPicture(const Picture& picture, const std::filesystem::path& base);

// Every window of the process, destroyed; timers, journals, scripts and the clock reset.
void ResetForTest();

} // namespace qx::window
