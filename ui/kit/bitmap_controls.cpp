// Bitmap, toggle, check-box, text and push-button controls.
#include "ui/kit/bitmap_controls.h"

#include "ui/kit/control_links.h"
#include "ui/kit/dialog_base.h"
#include "ui/kit/radio_group.h"

#include <algorithm>
#include <vector>

namespace {

// Implements image, toggle, check-box, text-button and push-button controls on top of one shared
// image table. The table must be filled before a control loads an image, because the image's row
// decides whether a bitmap or an icon is loaded and whether the key colour is replaced. Toggles
// keep their value in state_, and the check controls exchange it with the window through button
// messages. Clicks and focus changes can travel on to a radio group or to a focus link that pairs
// a check box with a text button; Init registers the control with either.
std::vector<IMAGEROW>& BitmapTable()
{
    // Built on first use, so a call made during static initialisation finds it constructed.
    static std::vector<IMAGEROW> table;
    return table;
}

// Copies the id's row; an id not in the table leaves the row as it was.
void FindRow(short imageId, IMAGEROW& row)
{
    // The first match wins if an id occurs twice.
    for (const IMAGEROW& candidate : BitmapTable())
        if (candidate.imageId == imageId) {
            row = candidate;
            return;
        }
}

} // namespace

void SetBitmapTable(const IMAGEROW* rows, size_t count)
{
    // The rows are copied, so the caller's array need not outlive the call. A null pointer empties
    // the table whatever the count.
    BitmapTable().assign(rows, rows + (rows ? count : 0));
}

CBitmapControl::~CBitmapControl()
{
    // The control owns the bitmap it loaded, and LoadBitmapW leaves deleting it to the caller.
    if (bitmap_)
        DeleteObject(bitmap_);
    if (icon_)
        DestroyIcon(icon_);
}

void CBitmapControl::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                          int visible, int enabled, short imageId)
{
    CControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled);
    // Cleared before LoadImage, which deletes whatever handles it finds in these fields.
    bitmap_ = nullptr;
    icon_ = nullptr;
    imageId_ = 0;
    LoadImage(imageId);
}

// Id 0 keeps the current picture. The result is 1 even when the resource could not be loaded, so
// callers cannot read success from it.
int CBitmapControl::LoadImage(short imageId)
{
    FindRow(imageId, row_);
    if (imageId == 0)
        return 1;
    if (bitmap_)
        DeleteObject(bitmap_);
    if (icon_)
        DestroyIcon(icon_);
    bitmap_ = nullptr;
    icon_ = nullptr;
    // With no owner the instance is null, which makes the loaders look among the system's
    // predefined images.
    const HINSTANCE instance = owner_ ? owner_->GetInstance() : nullptr;
    const auto name = MAKEINTRESOURCEW(static_cast<WORD>(imageId));
    // At most one of the two handles is set. Any other kind leaves both null, and OnDrawItem then
    // draws nothing.
    if (row_.kind == 0)
        bitmap_ = LoadBitmapW(instance, name);
    else if (row_.kind == 1)
        icon_ = LoadIconW(instance, name);
    return 1;
}

void CBitmapControl::SetImage(short imageId)
{
    // The same id again costs neither a reload nor a repaint.
    if (imageId == imageId_)
        return;
    LoadImage(imageId);
    UpdateDisplay();
    imageId_ = imageId;
}

void CBitmapControl::GetImageRow(IMAGEROW* out)
{
    if (out)
        *out = row_;
}

void CBitmapControl::UpdateDisplay()
{
    if (!Attached())
        return;
    // Done before the repaint so that the new pixels are the ones shown. The bitmap itself is
    // changed, so a repeated call finds no key colour left to replace.
    if (bitmap_ && row_.keyColor)
        ReplaceKeyColor();
    CWndObject::UpdateDisplay();
    InvalidateRect(window_, nullptr, TRUE);
}

int CBitmapControl::IsImageDrawn() { return 1; }

void CBitmapControl::ReplaceKeyColor()
{
    // The face colour comes from the owner, so a control without one keeps the key colour in its
    // bitmap.
    if (owner_ && window_ && bitmap_)
        ReplaceKeyColour(window_, bitmap_, owner_->GetColors()->face);
}

// Changes the bitmap in place. It is selected into a device context here, so the caller must not
// have it selected in another one.
void ReplaceKeyColour(HWND window, HBITMAP bitmap, COLORREF face)
{
    BITMAP info{};
    // When the face equals the key colour there is nothing to change, and the blits are skipped.
    if (face == kKeyColor || !bitmap || !GetObjectW(bitmap, sizeof info, &info))
        return;
    const HDC windowDc = GetDC(window);
    if (!windowDc)
        return;
    const HDC bitmapDc = CreateCompatibleDC(windowDc);
    const HDC maskDc = CreateCompatibleDC(windowDc);
    const HDC workDc = CreateCompatibleDC(windowDc);
    // Some of the three may exist when another failed, so all are passed to DeleteDC; a null one
    // merely makes that call fail.
    if (!bitmapDc || !maskDc || !workDc) {
        DeleteDC(bitmapDc);
        DeleteDC(maskDc);
        DeleteDC(workDc);
        ReleaseDC(window, windowDc);
        return;
    }
    // One bit per pixel: a colour blit into it sets a bit where the source matches the source
    // context's background colour, so SetBkColor has to come before that blit.
    const HBITMAP mask = CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, nullptr);
    const HBITMAP work = CreateCompatibleBitmap(windowDc, info.bmWidth, info.bmHeight);
    const HGDIOBJ oldBitmap = SelectObject(bitmapDc, bitmap);
    const HGDIOBJ oldMask = SelectObject(maskDc, mask);
    const HGDIOBJ oldWork = SelectObject(workDc, work);
    const HBRUSH faceBrush = CreateSolidBrush(face);
    const HGDIOBJ oldBrush = SelectObject(workDc, faceBrush);
    PatBlt(workDc, 0, 0, info.bmWidth, info.bmHeight, PATCOPY);
    // The mask is white where the bitmap has the key colour; image ^ face, cleared outside
    // the mask, ^ image leaves the face under the mask and the image elsewhere.
    SetBkColor(bitmapDc, kKeyColor);
    BitBlt(maskDc, 0, 0, info.bmWidth, info.bmHeight, bitmapDc, 0, 0, SRCCOPY);
    // With face C0C0C0, a key pixel 000080 becomes C0C040 here, is kept by the mask, and the
    // second XOR turns it into C0C0C0. A pixel 00C800 becomes C008C0, is cleared to 0 by the mask,
    // and the second XOR restores 00C800.
    BitBlt(workDc, 0, 0, info.bmWidth, info.bmHeight, bitmapDc, 0, 0, SRCINVERT);
    // The one-bit mask is expanded with workDc's default black text and white background, so the
    // AND clears or keeps whole pixels. Changing those colours would break it.
    BitBlt(workDc, 0, 0, info.bmWidth, info.bmHeight, maskDc, 0, 0, SRCAND);
    BitBlt(workDc, 0, 0, info.bmWidth, info.bmHeight, bitmapDc, 0, 0, SRCINVERT);
    BitBlt(bitmapDc, 0, 0, info.bmWidth, info.bmHeight, workDc, 0, 0, SRCCOPY);
    // The previous objects go back first, because GDI does not delete a bitmap or brush properly
    // while it is selected.
    SelectObject(workDc, oldBrush);
    SelectObject(workDc, oldWork);
    SelectObject(maskDc, oldMask);
    SelectObject(bitmapDc, oldBitmap);
    DeleteObject(faceBrush);
    DeleteObject(work);
    DeleteObject(mask);
    DeleteDC(workDc);
    DeleteDC(maskDc);
    DeleteDC(bitmapDc);
    ReleaseDC(window, windowDc);
}

void CBitmapControl::OnDrawItem(DRAWITEMSTRUCT* item)
{
    if (!Attached() || !item)
        return;
    const RECT& r = item->rcItem;
    // In an item from 10 to 50, a width of 16 starts at 10 + 24 / 2 = 22. A width of 80 would
    // start at -10 and is held at 0, which is the context's edge and not the item's.
    auto centred = [&](LONG width, LONG height) {
        return POINT{std::max<LONG>(0, r.left + (r.right - r.left - width) / 2),
                     std::max<LONG>(0, r.top + (r.bottom - r.top - height) / 2)};
    };
    if (bitmap_) {
        BITMAP info{};
        GetObjectW(bitmap_, sizeof info, &info);
        const POINT at = centred(info.bmWidth, info.bmHeight);
        const HDC memory = CreateCompatibleDC(item->hDC);
        const HGDIOBJ old = SelectObject(memory, bitmap_);
        BitBlt(item->hDC, at.x, at.y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    } else if (icon_) {
        // DrawIcon draws at the system icon size, so that size is what has to be centred.
        const POINT at = centred(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
        DrawIcon(item->hDC, at.x, at.y, icon_);
    }
}

CTextButton::~CTextButton()
{
    // This font is the copy made in SubclassProc, so deleting it leaves the window's own font
    // alone.
    if (font_)
        DeleteObject(font_);
}

void CTextButton::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                       int visible, int enabled, short imageId, CFocusLink* link)
{
    CBitmapControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, imageId);
    focusDrawn_ = 0;
    captureCount_ = 0;
    link_ = link;
    // The button is the link's second control and CLinkedCheckBox the first, so ClickFirst from
    // here reaches the check box.
    if (link_)
        link_->SetSecond(this);
}

LRESULT CTextButton::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETTEXT:
        // The normal-weight copy of the window's font is made once and reused. If the window
        // reports no font, font_ stays null, drawing uses the context's font, and the next
        // WM_GETTEXT tries again.
        if (!font_) {
            LOGFONTW font{};
            const auto current = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
            if (current && GetObjectW(current, sizeof font, &font)) {
                font.lfWeight = FW_NORMAL;
                font_ = CreateFontIndirectW(&font);
            }
        }
        break;
    case WM_CHAR:
        OnChar(static_cast<WCHAR>(wParam));
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown();
        break;
    case WM_LBUTTONUP:
        OnLButtonUp();
        break;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk();
        break;
    default:
        break;
    }
    // The handlers above add to the normal processing: each message still goes on to the base
    // class.
    return CControl::SubclassProc(window, message, wParam, lParam);
}

void CTextButton::OnLButtonDown()
{
    // With the capture held, the button release arrives here even if the pointer has left the
    // window.
    SetCapture(window_);
    ++captureCount_;
}

// Windows sends this message in place of the second button-down of a double click. Counting it as
// a press keeps the counter in step: down 1, up 0, double click 1, up 0, and the linked control is
// clicked twice.
void CTextButton::OnLButtonDblClk() { OnLButtonDown(); }

void CTextButton::OnLButtonUp()
{
    // A release without a press that began here is no click.
    if (captureCount_ == 0)
        return;
    if (link_)
        link_->ClickFirst();
    if (--captureCount_ == 0)
        ReleaseCapture();
}

void CTextButton::OnChar(WCHAR character)
{
    // The space bar acts as a click on the linked control, as it would on an ordinary button.
    if (character == u' ' && link_)
        link_->ClickFirst();
}

void CTextButton::OnSetFocus()
{
    // This just records the focus; OnDrawItem draws the rectangle during the repaint requested
    // below.
    focusDrawn_ = 1;
    if (Attached())
        InvalidateRect(window_, nullptr, TRUE);
}

void CTextButton::OnKillFocus()
{
    focusDrawn_ = 0;
    if (Attached())
        InvalidateRect(window_, nullptr, TRUE);
}

void CTextButton::OnDrawItem(DRAWITEMSTRUCT* item)
{
    if (!item || !Attached())
        return;
    const HDC dc = item->hDC;
    const HGDIOBJ oldFont = font_ ? SelectObject(dc, font_) : nullptr;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    SetBkColor(dc, face);
    WCHAR text[250] = {};
    GetWindowTextW(window_, text, 250);
    RECT client{};
    GetClientRect(window_, &client);
    // DT_CALCRECT draws nothing. It wraps the text at the client width and replaces this
    // rectangle's size with the size needed, which the focus rectangle uses later.
    RECT measured{0, 0, client.right, 1};
    DrawTextW(dc, text, -1, &measured, DT_CALCRECT | DT_WORDBREAK);
    RECT drawing = client;
    drawing.left = 1;
    drawing.top = 1;
    COLORREF colour = GetSysColor(COLOR_BTNTEXT);
    if (!IsEnabled()) {
        colour = GetSysColor(COLOR_GRAYTEXT);
        // Grey text on a face of the same colour could not be seen, so it is darkened: C0C0C0
        // becomes 808080. Values too small to subtract from turn black.
        if (colour == face)
            colour = colour < 0x404041 ? 0 : colour - 0x404040;
    }
    SetTextColor(dc, colour);
    DrawTextW(dc, text, -1, &drawing, DT_WORDBREAK);
    if (focusDrawn_ && IsEnabled()) {
        // The text starts one pixel in, so two extra pixels leave a margin on both sides: text of
        // 60 by 13 gets a frame of 62 by 15.
        RECT focus{0, 0, measured.right + 2, measured.bottom + 2};
        DrawFocusRect(dc, &focus);
    }
    // The device context belongs to the caller, so its own font is put back.
    if (oldFont)
        SelectObject(dc, oldFont);
}

void CToggleControl::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                          int visible, int enabled, short imageId)
{
    CBitmapControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, imageId);
    state_ = 0;
    defaultState_ = 0;
}

void CToggleControl::OnSetFocus()
{
    if (Attached())
        InvalidateRect(window_, nullptr, TRUE);
}

void CToggleControl::OnKillFocus()
{
    if (Attached())
        InvalidateRect(window_, nullptr, TRUE);
}

void CToggleControl::OnClick(int activate)
{
    if (!Attached() || activate != 1 || !IsEnabled())
        return;
    // Flipped before the notification, so whoever reacts to it already reads the new value.
    state_ = state_ ? 0 : 1;
    NotifyModified();
    UpdateDisplay();
}

// Stores the value, cut to 16 bits, without redrawing; the window follows at the next
// UpdateDisplay.
void CToggleControl::SetValue(int value) { state_ = static_cast<short>(value); }
int CToggleControl::GetValue() { return state_; }
void CToggleControl::SetDefault(int value) { defaultState_ = static_cast<short>(value); }
int CToggleControl::GetDefault() { return defaultState_; }

void CToggleControl::ResetToDefault()
{
    // Redraws but reports no modification, unlike OnClick.
    state_ = defaultState_;
    UpdateDisplay();
}

void CToggleButton::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                         int visible, int enabled, short imageId, CRadioGroup* group)
{
    CToggleControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, imageId);
    group_ = group;
    if (group_)
        group_->AddMember(this);
}

void CToggleButton::Attach()
{
    CControl::Attach();
    // The group is told only when the base class really found a window.
    if (Attached() && group_)
        group_->OnMemberAttached(this);
}

void CToggleButton::OnClick(int activate)
{
    // A click merely moves the focus here. OnSetFocus then tells the group, so mouse and keyboard
    // select a member by the same path.
    if (Attached() && activate == 1 && IsEnabled())
        ::SetFocus(window_);
}

void CToggleButton::OnSetFocus()
{
    SetHasFocus(1);
    if (Attached() && group_)
        group_->OnMemberClicked(this);
}

void CToggleButton::OnKillFocus() { SetHasFocus(0); }

void CToggleButton::ResetToDefault()
{
    state_ = defaultState_;
    UpdateDisplay();
    if (group_)
        group_->Select(this);
}

void CCheckBox::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                     int visible, int enabled, CRadioGroup* group)
{
    // Image id 0 makes LoadImage return early, so no picture is loaded.
    CToggleButton::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, 0, group);
}

void CCheckBox::UpdateDisplay()
{
    // Calls CWndObject directly and so passes over the key-colour work and the invalidation in
    // CBitmapControl; the check mark goes to the window as a message.
    CWndObject::UpdateDisplay();
    if (Attached())
        SendMessageW(window_, BM_SETCHECK, static_cast<WPARAM>(state_), 0);
}

void CCheckBox::ReadWindowState()
{
    if (Attached())
        state_ = static_cast<short>(SendMessageW(window_, BM_GETCHECK, 0, 0));
}

void CCheckBox::OnSetFocus()
{
    // Read first, so that state_ matches the window's mark by the time the group hears of the
    // focus.
    ReadWindowState();
    CToggleButton::OnSetFocus();
}

void CCheckBox::OnKillFocus() { Refresh(); }
void CCheckBox::OnClick(int) {}
void CCheckBox::OnDrawItem(DRAWITEMSTRUCT*) {}

void CLinkedCheckBox::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                           int visible, int enabled, CRadioGroup* group, CFocusLink* link)
{
    CCheckBox::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, group);
    link_ = link;
    // The check box takes the link's first place, the one that CTextButton clicks.
    if (link_)
        link_->SetFirst(this);
}

// The box changes first and the flag then goes through the link, so the pair is enabled or
// disabled together.
void CLinkedCheckBox::SetEnabled(int flag)
{
    CCheckBox::SetEnabled(flag);
    if (link_)
        link_->ForwardEnable(flag);
}

void CLinkedCheckBox::OnSetFocus()
{
    CCheckBox::OnSetFocus();
    if (link_)
        link_->ForwardSetFocus();
}

void CLinkedCheckBox::OnKillFocus()
{
    CCheckBox::OnKillFocus();
    if (link_)
        link_->ForwardKillFocus();
}

void CLinkedCheckBox::OnClick(int activate)
{
    // The base handler is empty, so a click here amounts to forwarding the focus.
    CCheckBox::OnClick(activate);
    if (link_)
        link_->ForwardSetFocus();
}

void CCheckButton::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                        int visible, int enabled)
{
    CToggleControl::Init(owner, page, keyId, itemId, textId, helpId, visible, enabled, 0);
}

void CCheckButton::UpdateDisplay()
{
    CWndObject::UpdateDisplay();
    if (Attached())
        SendMessageW(window_, BM_SETCHECK, static_cast<WPARAM>(state_), 0);
}

void CCheckButton::ReadWindowState()
{
    if (!Attached())
        return;
    const auto checked = static_cast<short>(SendMessageW(window_, BM_GETCHECK, 0, 0));
    // Notifies on a real change alone, so repeated clicks that leave the mark as it was stay
    // silent.
    if (checked == state_)
        return;
    // The modified flag and the new state are both set before the notification goes out.
    SetModified(1);
    state_ = checked;
    NotifyModified();
}

int CCheckButton::IsImageDrawn() { return 0; }
void CCheckButton::OnSetFocus() {}
void CCheckButton::OnKillFocus() {}

void CCheckButton::OnClick(int activate)
{
    // The window's mark is read after the click instead of flipping state_ here, so the window
    // decides the value.
    if (activate == 1)
        ReadWindowState();
}

void CCheckButton::OnDrawItem(DRAWITEMSTRUCT*) {}

void CPushButton::Init(CDialogBase* owner, short page, short keyId, short itemId, short textId, short helpId,
                       int visible, int enabled)
{
    InitPlain(owner, page, keyId, itemId, textId, helpId, visible, enabled);
}

// Reporting no drawn image goes with the empty OnDrawItem below: this class paints nothing itself.
int CPushButton::IsImageDrawn() { return 0; }
void CPushButton::OnDrawItem(DRAWITEMSTRUCT*) {}
