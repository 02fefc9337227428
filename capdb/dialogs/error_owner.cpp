// The owner window of error boxes and its Help handling.
#include "capdb/dialogs/error_owner.h"

#include "inc/monitor.h"
#include "platform/win/wide_string.h"
#include "platform/window/wingdi.h"
#include "platform/window/winuser.h"

namespace {

constexpr WCHAR kClassName[] = u"quillotOstrelClass";
constexpr WCHAR kWindowName[] = u"quillotOstrelApp";
constexpr size_t kCaptionLength = 256;

struct ErrorOwnerData {
    DWORD messageCode;
    WCHAR caption[kCaptionLength];
};

// The latest box's values; one error box is up per process at a time.
ErrorOwnerData g_latest{};

// Sees two messages itself: creation, which delivers the values, and the help request, which uses
// them. Everything else gets the default handling.
LRESULT ErrorOwnerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_CREATE arrives while CreateWindowExW is still running, so the values are in place before
    // the message box opens.
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (create && create->lpCreateParams)
            g_latest = *static_cast<const ErrorOwnerData*>(create->lpCreateParams);
        return 0;
    }
    // A message box sends WM_HELP to its owner, which is why this window exists. The topic is bits
    // 8 to 15 of the code: 0x2A05 gives 0x2A, topic 42.
    if (message == WM_HELP) {
        Monitor::MonDoLink(GetParent(window), static_cast<WORD>((g_latest.messageCode >> 8) & 0xFF), g_latest.caption,
                           u"");
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

WORD ShowErrorBox(HWND owner, DWORD messageCode, const WCHAR* caption, const std::u16string& text, UINT style)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ErrorOwnerWndProc;
    windowClass.hInstance = Monitor::hInst;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(32512)));
    windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    windowClass.lpszClassName = kClassName;
    // Registration also fails while the class is still registered, so a call made while another
    // error box is up returns 1 and shows nothing.
    if (!RegisterClassW(&windowClass))
        return 1;
    ErrorOwnerData data{messageCode, {}};
    qx::CopyBounded(data.caption, kCaptionLength, caption ? qx::View(caption) : u"");
    // A handle that no longer names a window counts as no owner; the window then becomes a popup,
    // since WS_CHILD needs a parent.
    const HWND parent = owner && IsWindow(owner) ? owner : nullptr;
    const HWND window = CreateWindowExW(0, kClassName, kWindowName, parent ? WS_CHILD | WS_SYSMENU : WS_POPUP | WS_SYSMENU,
                                        0, 0, 0, 0, parent, nullptr, Monitor::hInst, &data);
    WORD result = 1;
    if (window) {
        // MessageBoxW returns only after the answer and handles messages meanwhile, so the owner
        // must live until then.
        result = static_cast<WORD>(MessageBoxW(window, text.c_str(), caption, style));
        DestroyWindow(window);
    }
    // A class can be unregistered only once its windows are gone, hence after DestroyWindow; the
    // next call registers it afresh.
    UnregisterClassW(kClassName, Monitor::hInst);
    return result;
}
