// The slider: geometry of its track and thumb, its drawing, and mouse and key input.
#include "ui/kit/slider.h"

#include "ui/kit/dialog_base.h"
#include "ui/kit/radio_group.h"

#include <algorithm>

namespace {

// The thumb reaches 5 pixels before its centre and 6 after it, so an inset of 7 leaves room for it
// at both ends of the track.
constexpr int kTrackInset = 7;
constexpr int kTrackHalf = 12;
constexpr int kTickLength = 4;

// Takes the rectangle by value so callers can pass braced coordinates. FillRect leaves out the
// right and bottom edges, so a one pixel line needs a right or bottom one greater than its start.
void Fill(HDC dc, RECT r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

} // namespace

CSliderControl::~CSliderControl()
{
    if (thumbBitmap_)
        DeleteObject(thumbBitmap_);
    if (workBitmap_)
        DeleteObject(workBitmap_);
}

// Shared by both Init variants, which differ only in how they register the slider afterwards.
void CSliderControl::InitSlider(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                                int visible, int enabled, short minimum, short maximum, short thumbId,
                                short orientation)
{
    CControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled);
    instance_ = owner ? owner->GetInstance() : nullptr;
    minimum_ = minimum;
    maximum_ = maximum;
    // Counts both ends, so 0 to 8 gives 9 positions. The floor of 1 covers a reversed range, and
    // the geometry methods treat a count of 1 as a track without steps.
    count_ = static_cast<short>(std::max(1, maximum - minimum + 1));
    dragging_ = 0;
    thumbBitmap_ = LoadBitmapW(instance_, MAKEINTRESOURCEW(static_cast<WORD>(thumbId)));
    if (thumbBitmap_) {
        BITMAP info{};
        GetObjectW(thumbBitmap_, sizeof info, &info);
        // With null bits CreateBitmapIndirect makes a bitmap of the thumb's size and format
        // without copying its pixels.
        info.bmBits = nullptr;
        workBitmap_ = CreateBitmapIndirect(&info);
    }
    orientation_ = orientation;
}

// The slider becomes the group's linked control here, not one of its list members; a null group
// leaves it independent.
void CSliderControl::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                          int visible, int enabled, short minimum, short maximum, short thumbId, short orientation,
                          CRadioGroupList* linkedGroup)
{
    InitSlider(owner, page, keyId, itemId, textId, helpId, visible, enabled, minimum, maximum, thumbId, orientation);
    if (linkedGroup)
        linkedGroup->SetLinkedControl(this);
}

// Must run before the pixel conversions, which read track_. A horizontal client of 200 by 40 gives
// a track from 7 to 193 across and from 8 to 32 down.
void CSliderControl::ComputeTrack(const RECT& client)
{
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;
    if (Horizontal())
        track_ = {client.left + kTrackInset, h / 2 - kTrackHalf, client.right - kTrackInset, h / 2 + kTrackHalf};
    else
        track_ = {w / 2 - kTrackHalf, client.top + kTrackInset, w / 2 + kTrackHalf, client.bottom - kTrackInset};
}

// Multiplies before dividing so the last position lands exactly on the track's end. With a track
// from 7 to 193 and 9 positions, position 4 gives 7 + 186 * 4 / 8 = 100 and position 8 gives 193.
int CSliderControl::PositionToPixel(int position) const
{
    const int start = Horizontal() ? track_.left : track_.top;
    const int length = Horizontal() ? track_.right - track_.left : track_.bottom - track_.top;
    if (count_ <= 1)
        return start;
    return start + length * position / (count_ - 1);
}

// Adds half a step before dividing, so a pixel goes to the nearest position instead of the one
// before it. With a track from 7 to 193 and 9 positions the half step is 11: pixel 88 gives 736 /
// 186 = 3, and pixel 89 gives 744 / 186 = 4.
int CSliderControl::PixelToPosition(int pixel) const
{
    const int start = Horizontal() ? track_.left : track_.top;
    const int end = Horizontal() ? track_.right : track_.bottom;
    const int length = end - start;
    if (count_ <= 1 || length <= 0)
        return 0;
    // A captured mouse can be released far outside the track; clamping turns that into the first
    // or last position.
    pixel = std::clamp(pixel, start, end);
    return (count_ - 1) * (pixel + (length / (count_ - 1)) / 2 - start) / length;
}

// The macros keep the sign, so a captured mouse left of or above the window gives a negative
// coordinate.
int CSliderControl::Coordinate(LPARAM point) const { return Horizontal() ? GET_X_LPARAM(point) : GET_Y_LPARAM(point); }

// Repaints the whole client area, then the groove, the ticks and the focus frame. The ticks come
// from track_, so ComputeTrack has to run first.
void CSliderControl::DrawTrack(HDC dc, const RECT& client)
{
    Fill(dc, client, owner_ ? owner_->GetColors()->face : GetSysColor(COLOR_BTNFACE));
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;
    const RECT groove = Horizontal() ? RECT{client.left + 2, h / 2 - 1, client.right - 2, h / 2 + 2}
                                     : RECT{w / 2 - 1, client.top + 2, w / 2 + 2, client.bottom - 2};
    // The order shapes the sunken edge: grey on the top and left, then black inside, then white on
    // the bottom and right, which overwrites the shared corners.
    Fill(dc, {groove.left, groove.top, groove.right, groove.top + 1}, 0x7F7F7F);
    Fill(dc, {groove.left, groove.top, groove.left + 1, groove.bottom}, 0x7F7F7F);
    Fill(dc, {groove.left + 1, groove.top + 1, groove.left + 2, groove.bottom - 1}, 0);
    Fill(dc, {groove.left, groove.bottom - 1, groove.right, groove.bottom}, 0xFFFFFF);
    Fill(dc, {groove.right - 1, groove.top, groove.right, groove.bottom}, 0xFFFFFF);
    for (int position = 0; position < count_; ++position) {
        const int p = PositionToPixel(position);
        if (Horizontal()) {
            Fill(dc, {p, track_.top, p + 1, track_.top + kTickLength}, 0);
            Fill(dc, {p, track_.bottom - kTickLength, p + 1, track_.bottom}, 0);
        } else {
            Fill(dc, {track_.left, p, track_.left + kTickLength, p + 1}, 0);
            Fill(dc, {track_.right - kTickLength, p, track_.right, p + 1}, 0);
        }
    }
    // DrawFocusRect inverts pixels, so a second call would erase the frame. The fill at the start
    // of this method makes one call per repaint enough.
    if (focused_) {
        RECT focus = client;
        DrawFocusRect(dc, &focus);
    }
}

// Centres the thumb on a pixel and leaves position_ alone, so a drag can show it between two
// ticks. Everything is composed in a memory bitmap and copied once, which avoids flicker.
void CSliderControl::DrawThumbAt(int pixel)
{
    if (!Attached())
        return;
    RECT client{};
    GetClientRect(window_, &client);
    ComputeTrack(client);
    thumb_ = Horizontal() ? RECT{pixel - 5, track_.top + 10, pixel + 6, track_.bottom - 10}
                          : RECT{track_.left + 10, pixel - 5, track_.right - 10, pixel + 6};
    const HDC windowDc = GetDC(window_);
    const HDC memory = CreateCompatibleDC(windowDc);
    // Made from the window's DC because a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would lose the colours.
    const HBITMAP picture = CreateCompatibleBitmap(windowDc, client.right, client.bottom);
    const HGDIOBJ old = SelectObject(memory, picture);
    DrawTrack(memory, client);
    if (thumbBitmap_) {
        BITMAP info{};
        GetObjectW(thumbBitmap_, sizeof info, &info);
        const HDC thumbDc = CreateCompatibleDC(windowDc);
        const HGDIOBJ oldThumb = SelectObject(thumbDc, thumbBitmap_);
        // Centres the picture on the thumb rectangle: at pixel 100 the edges are 95 and 106, so a
        // picture 11 wide starts at (201 - 11) / 2 = 95.
        const int x = (thumb_.left + thumb_.right - info.bmWidth) / 2;
        const int y = (thumb_.top + thumb_.bottom - info.bmHeight) / 2;
        // The thumb's key colour takes the face colour.
        const COLORREF face = owner_ ? owner_->GetColors()->face : GetSysColor(COLOR_BTNFACE);
        for (int row = 0; row < info.bmHeight; ++row)
            for (int column = 0; column < info.bmWidth; ++column) {
                const COLORREF c = GetPixel(thumbDc, column, row);
                SetPixel(memory, x + column, y + row, c == kKeyColor ? face : c);
            }
        SelectObject(thumbDc, oldThumb);
        DeleteDC(thumbDc);
    }
    BitBlt(windowDc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(memory, old);
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(window_, windowDc);
}

void CSliderControl::OnDrawItem(DRAWITEMSTRUCT* item)
{
    if (!item)
        return;
    ComputeTrack(item->rcItem);
    // Focus and selection actions are skipped, as SubclassProc redraws on focus changes itself.
    // The track was computed just above because PositionToPixel depends on it.
    if (item->itemAction == ODA_DRAWENTIRE)
        DrawThumbAt(PositionToPixel(position_));
}

LRESULT CSliderControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        // The arrows move the thumb, not the focus.
        return DLGC_WANTARROWS;
    // Steps on key release, so holding an arrow down moves the thumb once. Keys other than the
    // arrows end here and do not reach the base class.
    case WM_KEYUP: {
        const bool less = wParam == VK_LEFT || wParam == VK_UP;
        const bool more = wParam == VK_RIGHT || wParam == VK_DOWN;
        if (!less && !more)
            return 0;
        // At either end the position stays put, but the redraw and both notifications still
        // follow.
        if (less && position_ > minimum_)
            --position_;
        else if (more && position_ < maximum_)
            ++position_;
        DrawThumbAt(PositionToPixel(position_));
        NotifyModified();
        NotifyChanged();
        break;
    }
    case WM_MOUSEMOVE:
        OnDrag(lParam);
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(lParam);
        break;
    case WM_LBUTTONUP:
        OnLButtonUp(lParam);
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Set before the redraw, because DrawTrack reads it to decide whether to paint the focus
        // frame.
        focused_ = message == WM_SETFOCUS;
        DrawThumbAt(PositionToPixel(position_));
        break;
    default:
        break;
    }
    return CControl::SubclassProc(window, message, wParam, lParam);
}

void CSliderControl::OnDrag(LPARAM point)
{
    if (!dragging_)
        return;
    ::SetFocus(window_);
    const int start = Horizontal() ? track_.left : track_.top;
    const int end = Horizontal() ? track_.right : track_.bottom;
    // Only the picture follows the cursor; position_ keeps its old value until Release.
    DrawThumbAt(std::clamp(Coordinate(point), start, end));
}

void CSliderControl::OnLButtonDown(LPARAM point)
{
    ::SetFocus(window_);
    const POINT p{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    if (p.x >= track_.left && p.x < track_.right && p.y >= track_.top && p.y < track_.bottom) {
        dragging_ = 1;
        // Capture keeps the moves and the button release coming here when the cursor leaves the
        // window.
        SetCapture(window_);
        DrawThumbAt(Coordinate(point));
    } else {
        dragging_ = 0;
    }
    NotifyChanged();
}

// Ends a drag by snapping to the nearest position and redrawing there. With a track from 7 to 193
// and 9 positions, a release at 95 gives position 4, drawn at 100. Without a drag the position
// stays as it was.
void CSliderControl::Release(LPARAM point)
{
    ::SetFocus(window_);
    if (!dragging_)
        return;
    dragging_ = 0;
    ReleaseCapture();
    position_ = static_cast<short>(PixelToPosition(Coordinate(point)));
    DrawThumbAt(PositionToPixel(position_));
}

void CSliderControl::OnLButtonUp(LPARAM point)
{
    Release(point);
    NotifyModified();
    NotifyChanged();
}

void CSliderControl::OnPartnerChanged(int) {}
short CSliderControl::GetMin() { return minimum_; }
short CSliderControl::GetMax() { return maximum_; }
void CSliderControl::ReadWindowState() {}
// Stores the position without a range check or a redraw; the new place shows at the next drawing.
void CSliderControl::SetValue(int value) { position_ = static_cast<short>(value); }
int CSliderControl::GetValue() { return position_; }
void CSliderControl::SetDefault(int value) { defaultPosition_ = static_cast<short>(value); }
int CSliderControl::GetDefault() { return 0; }

void CSliderControl::ResetToDefault()
{
    position_ = defaultPosition_;
    // Unlike SetValue this redraws at once, but only for a default within the range.
    if (defaultPosition_ >= minimum_ && defaultPosition_ <= maximum_)
        DrawThumbAt(PositionToPixel(position_));
}

void CSliderControlEx::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                            int visible, int enabled, short minimum, short maximum, short thumbId, short orientation,
                            CColorPartner* partner, CRadioGroupList* listGroup)
{
    // Calls InitSlider and not the base Init, because this slider joins the group as a list member
    // and not as its linked control.
    InitSlider(owner, page, keyId, itemId, textId, helpId, visible, enabled, minimum, maximum, thumbId, orientation);
    partner_ = partner;
    if (partner_)
        partner_->RegisterSlider(this);
    if (listGroup)
        listGroup->AddListMember(this);
}

void CSliderControlEx::OnLButtonUp(LPARAM point)
{
    // Release has to come first so the partner finds the new position when it re-reads the
    // sliders. Calling the base handler instead would tell the owner before the partner.
    Release(point);
    if (partner_)
        partner_->UpdateColorSliders();
    NotifyModified();
    NotifyChanged();
}

// Ignores the value and makes the partner re-read its sliders. The owner hears of a modification,
// without the change notification a mouse release sends.
void CSliderControlEx::OnPartnerChanged(int)
{
    if (partner_)
        partner_->UpdateColorSliders();
    NotifyModified();
}
