// The scroll bar class (SB_CTL): a range, a position, and the scroll requests it sends.
#include "platform/window/control_paint.h"
#include "platform/window/window_impl.h"

#include <algorithm>

namespace qx::window {
namespace {

// The range may be given backwards, minimum above maximum, so whoever clamps a position must put
// the two ends in order first.
struct ScrollState : ControlState {
    int minimum = 0;
    int maximum = 100;
    int position = 0;
};

ScrollState& ScrollBarStateOf(Window& window) { return ControlStateOf<ScrollState>(window); }

bool Vertical(const Window& window) { return (window.style & SBS_VERT) != 0; }

// Asks the parent to scroll and waits for its answer. The bar does not move its own position here;
// the thumb moves once SetScrollPos is called.
void Request(HWND handle, const Window& window, WORD code)
{
    SendMessageW(GetParent(handle), Vertical(window) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, 0),
                 reinterpret_cast<LPARAM>(handle));
}

void PaintScrollBar(HWND handle, Window& window)
{
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(handle, &paint);
    RECT client{};
    GetClientRect(handle, &client);
    ControlColour(handle, dc, WM_CTLCOLORSCROLLBAR);
    FillSolid(dc, client, 0xE0E0E0);
    const bool vertical = Vertical(window);
    const bool enabled = IsWindowEnabled(handle);
    // The bar's thickness is also the side of the square arrow boxes and of the thumb.
    const int size = vertical ? client.right : client.bottom;
    const int length = vertical ? client.bottom : client.right;
    const RECT first = vertical ? RECT{0, 0, size, size} : RECT{0, 0, size, size};
    const RECT last = vertical ? RECT{0, length - size, size, length} : RECT{length - size, 0, length, size};
    for (const RECT& box : {first, last}) {
        FillSolid(dc, box, GetSysColor(COLOR_BTNFACE));
        DrawEdge3d(dc, box, false);
    }
    DrawArrow(dc, first, vertical ? 0 : 2, enabled);
    DrawArrow(dc, last, vertical ? 1 : 3, enabled);
    const ScrollState& s = ScrollBarStateOf(window);
    // What is left for the thumb to travel after two arrow boxes and the thumb itself. With length
    // 100 and size 10 that is 70: position 50 of 0 to 100 puts the thumb at 45, and position 100
    // at 80, where it just touches the last box.
    const int track = length - 3 * size;
    // Besides hiding the thumb on a short or disabled bar, this keeps an empty range from dividing
    // by zero.
    if (track > 0 && s.maximum > s.minimum && enabled) {
        const int offset = size + track * (s.position - s.minimum) / (s.maximum - s.minimum);
        const RECT thumb = vertical ? RECT{0, offset, size, offset + size} : RECT{offset, 0, offset + size, size};
        FillSolid(dc, thumb, GetSysColor(COLOR_BTNFACE));
        DrawEdge3d(dc, thumb, false);
    }
    EndPaint(handle, &paint);
}

// Turns a press into one scroll request and its end. Between the arrow boxes the middle of the bar
// decides, not the thumb: with length 100 and size 10, a press at 30 pages up and one at 60 pages
// down.
void Clicked(HWND handle, const Window& window, LPARAM point)
{
    RECT client{};
    GetClientRect(handle, &client);
    const bool vertical = Vertical(window);
    const int at = vertical ? GET_Y_LPARAM(point) : GET_X_LPARAM(point);
    const int size = vertical ? client.right : client.bottom;
    const int length = vertical ? client.bottom : client.right;
    if (at < size)
        Request(handle, window, SB_LINEUP);
    else if (at >= length - size)
        Request(handle, window, SB_LINEDOWN);
    else
        Request(handle, window, at < length / 2 ? SB_PAGEUP : SB_PAGEDOWN);
    Request(handle, window, SB_ENDSCROLL);
}

} // namespace

LRESULT ScrollBarProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto window = Find(handle);
    if (!window)
        return 0;
    LRESULT answered = 0;
    if (AnswerPaintMessages(handle, message, answered, [&] { PaintScrollBar(handle, *window); }))
        return answered;
    switch (message) {
    case WM_LBUTTONDOWN:
        // Takes the focus so that the arrow keys handled below reach the bar.
        SetFocus(handle);
        Clicked(handle, *window, lParam);
        return 0;
    case WM_KEYDOWN:
        // Both pairs of arrows work whichever way the bar lies.
        if (wParam == VK_UP || wParam == VK_LEFT)
            Request(handle, *window, SB_LINEUP);
        else if (wParam == VK_DOWN || wParam == VK_RIGHT)
            Request(handle, *window, SB_LINEDOWN);
        return 0;
    case WM_GETDLGCODE:
        // Tells the dialog to leave the arrow keys to the bar instead of moving the focus with
        // them.
        return DLGC_WANTARROWS;
    default:
        return DefWindowProcW(handle, message, wParam, lParam);
    }
}

} // namespace qx::window

using namespace qx::window;

namespace {

// The gate for the four functions below: null unless the handle is a scroll bar control and SB_CTL
// is asked for. Other bar codes therefore fail, even on a valid window.
ScrollState* Scroll(HWND handle, int bar)
{
    const auto window = Find(handle);
    if (!window || bar != SB_CTL || window->kind != Kind::ScrollBar)
        return nullptr;
    return &ScrollBarStateOf(*window);
}

} // namespace

extern "C" {

int SetScrollPos(HWND window, int bar, int position, BOOL redraw)
{
    ScrollState* s = Scroll(window, bar);
    if (!s)
        return 0;
    const int previous = s->position;
    // std::clamp needs its low end first, hence min and max: with a range of 100 to 0, position
    // 150 still becomes 100.
    s->position = std::clamp(position, std::min(s->minimum, s->maximum), std::max(s->minimum, s->maximum));
    if (redraw)
        InvalidateRect(window, nullptr, TRUE);
    // The result is the position before the call. A 0 may also mean failure, so callers cannot
    // tell the two apart.
    return previous;
}

int GetScrollPos(HWND window, int bar)
{
    const ScrollState* s = Scroll(window, bar);
    return s ? s->position : 0;
}

BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw)
{
    ScrollState* s = Scroll(window, bar);
    if (!s)
        return FALSE;
    s->minimum = minimum;
    s->maximum = maximum;
    // A narrower range pulls the position in with it, 80 becoming 50 under 0 to 50. The parent is
    // not told.
    s->position = std::clamp(s->position, std::min(minimum, maximum), std::max(minimum, maximum));
    if (redraw)
        InvalidateRect(window, nullptr, TRUE);
    return TRUE;
}

BOOL GetScrollRange(HWND window, int bar, int* minimum, int* maximum)
{
    const ScrollState* s = Scroll(window, bar);
    // Both results are required; on failure neither is written.
    if (!s || !minimum || !maximum)
        return FALSE;
    *minimum = s->minimum;
    *maximum = s->maximum;
    return TRUE;
}

} // extern "C"
