/*
 * Gives the service dialogs their common behaviour, set up by a DialogLook. DialogProc receives
 * the window messages and passes them to handlers, several of which derived dialogs override.
 * Start-up publishes the window handle, applies the font and centres the dialog; owner-drawn
 * controls are painted by their id; ending commands and a close go through EndDialog, which
 * withdraws the handle. Font, picture and logo are made when first needed and stay with the object
 * for later runs, until the destructor deletes them or ReleaseGdiObjects lets them go.
 */
#include "services/dialogs/toolbox_dlg.h"

#include <algorithm>

#include "platform/module/resource.h"
#include "services/dialogs/dialog_registry.h"
#include "services/module/svb_module.h"

namespace qx::services {
namespace {

const HWND kNotTopmost = reinterpret_cast<HWND>(static_cast<intptr_t>(-2));

SIZE BitmapSize(HBITMAP bitmap)
{
    // Zeroed first, so a bitmap that cannot be queried reports 0 by 0, which DrawCentred refuses
    // to draw.
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    return {info.bmWidth, info.bmHeight};
}

void Blit(HDC dc, HBITMAP bitmap, int x, int y, int width, int height)
{
    const SIZE size = BitmapSize(bitmap);
    const HDC source = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(source, bitmap);
    if (width == size.cx && height == size.cy)
        BitBlt(dc, x, y, width, height, source, 0, 0, SRCCOPY);
    else
        StretchBlt(dc, x, y, width, height, source, 0, 0, size.cx, size.cy, SRCCOPY);
    // A bitmap still selected into a device context cannot be deleted, and some callers delete
    // theirs right after this.
    SelectObject(source, old);
    DeleteDC(source);
}

// Centres the window over the box, never left of or above the screen's origin.
void CentreOver(HWND window, const RECT& box)
{
    RECT own{};
    GetWindowRect(window, &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    // For a box from 100 to 500 and a window 700 wide, 100 + (400 - 700) / 2 = -50, which is
    // raised to 0.
    const int x = std::max<LONG>(0, box.left + (box.right - box.left - width) / 2);
    const int y = std::max<LONG>(0, box.top + (box.bottom - box.top - height) / 2);
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

} // namespace

CToolboxDlg::CToolboxDlg(DialogLook look)
    : picture_(look.picture), topmost_(look.topmost), fontItems_(std::move(look.fontItems)),
      endCommands_(std::move(look.endCommands))
{
}

CToolboxDlg::~CToolboxDlg()
{
    // ownsFont_ is set only when CreateDialogFont made a font.
    if (ownsFont_)
        DeleteObject(font_);
    if (pictureBitmap_)
        DeleteObject(pictureBitmap_);
    if (logo_)
        DeleteObject(logo_);
}

// Forgets the handles without deleting them, so that the destructor finds nothing to delete;
// DestroyDialogRegistry relies on this.
void CToolboxDlg::ReleaseGdiObjects()
{
    font_ = nullptr;
    ownsFont_ = false;
    pictureBitmap_ = nullptr;
    logo_ = nullptr;
}

INT_PTR CToolboxDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(window, reinterpret_cast<HWND>(wParam), lParam);
    case WM_COMMAND:
        OnCommand(window, LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        return 0;
    case WM_SYSCOMMAND:
        // A close the dialog ignores is answered here, so that the default does not cancel.
        return OnSysCommand(window, wParam, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case WM_DRAWITEM:
        OnDrawItem(window, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return 0;
    default:
        // The WM_CTLCOLOR messages have consecutive numbers, so one range test covers them all.
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
            return OnCtlColor(window, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message);
        return 0;
    }
}

INT_PTR CToolboxDlg::OnInitDialog(HWND window, HWND, LPARAM param)
{
    const auto* given = reinterpret_cast<const ToolboxParam*>(param);
    // The slot belongs to the caller and holds the window handle while the dialog is open; it must
    // stay valid until EndDialog clears it.
    handleSlot_ = given ? given->handleSlot : nullptr;
    if (handleSlot_)
        *handleSlot_ = window;
    // Made from the first window's font and reused in later runs; after a failure font_ is still
    // null and the next run tries again.
    if (!font_)
        font_ = CreateDialogFont(window, FW_NORMAL);
    SetControlsFont(window, fontItems_, font_);
    const HWND parent = GetParent(window);
    RECT box{};
    // With no usable parent the dialog is centred on the desktop.
    GetWindowRect(parent && IsWindow(parent) ? parent : GetDesktopWindow(), &box);
    CentreOver(window, box);
    SetForegroundWindow(window);
    return TRUE;
}

INT_PTR CToolboxDlg::OnCommand(HWND window, int id, HWND, UINT)
{
    if (std::ranges::find(endCommands_, id) != endCommands_.end())
        EndDialog(window, id);
    return TRUE;
}

INT_PTR CToolboxDlg::OnCtlColor(HWND, HDC dc, HWND, UINT message)
{
    // Answering 0 leaves edit and list boxes with their default colours.
    if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX)
        return 0;
    // Without this, text would be drawn on a block of the context's background colour instead of
    // on the brush. The brush is shared by the dialogs, so it must not be deleted here.
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<INT_PTR>(DialogBackgroundBrush());
}

void CToolboxDlg::OnDrawItem(HWND window, const DRAWITEMSTRUCT* item)
{
    if (!item)
        return;
    const RECT& r = item->rcItem;
    switch (item->CtlID) {
    // A shadow line with a highlight line one pixel below it looks like a groove cut into the
    // dialog.
    case kEtchedLineItem: {
        const HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        const HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        const HGDIOBJ old = SelectObject(item->hDC, shadow);
        MoveToEx(item->hDC, r.left, r.top, nullptr);
        LineTo(item->hDC, r.right, r.top);
        SelectObject(item->hDC, light);
        MoveToEx(item->hDC, r.left, r.top + 1, nullptr);
        LineTo(item->hDC, r.right, r.top + 1);
        // The pens can be deleted only once neither is selected.
        SelectObject(item->hDC, old);
        DeleteObject(shadow);
        DeleteObject(light);
        break;
    }
    case kLogoItem:
        if (!logo_)
            logo_ = LoadRecoloured(kLogoBitmap);
        if (logo_) {
            const SIZE size = BitmapSize(logo_);
            Blit(item->hDC, logo_, r.left, r.top, size.cx, size.cy);
        }
        break;
    // For these controls the id is also the bitmap's resource id. The bitmap is not cached, so
    // each paint loads and deletes it.
    case 1664:
    case 1667:
    case 1668:
        if (const HBITMAP bitmap = LoadRecoloured(static_cast<WORD>(item->CtlID))) {
            const SIZE size = BitmapSize(bitmap);
            Blit(item->hDC, bitmap, r.left, r.top, size.cx, size.cy);
            DeleteObject(bitmap);
        }
        break;
    case kIconButtonItem:
        if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS))
            DrawItemIcon(window, kIconItem, icon_, item->hDC);
        break;
    case kPictureItem:
        DrawPicture(*item);
        break;
    default:
        break;
    }
}

void CToolboxDlg::DrawPicture(const DRAWITEMSTRUCT& item)
{
    // A picture number of 0 means none; a failed load is tried again at the next paint.
    if (!pictureBitmap_ && picture_)
        pictureBitmap_ = LoadRecoloured(picture_);
    if (pictureBitmap_)
        DrawCentred(item.hDC, pictureBitmap_, item.rcItem);
}

void CToolboxDlg::SetNotTopmost(HWND window)
{
    if (topmost_)
        SetWindowPos(window, kNotTopmost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

INT_PTR CToolboxDlg::OnSysCommand(HWND window, WPARAM command, int, int)
{
    // The system uses the low four bits of the command itself, so they are masked off: 0xF063
    // still counts as SC_CLOSE, 0xF060. Other commands get 0 and so their default handling.
    if ((command & 0xFFF0) != SC_CLOSE)
        return 0;
    EndDialog(window, kCancelCommand);
    return TRUE;
}

void CToolboxDlg::DrawItemIcon(HWND window, int itemId, HICON icon, HDC dc)
{
    const HWND item = GetDlgItem(window, itemId);
    if (!icon || !item)
        return;
    RECT r{};
    GetWindowRect(item, &r);
    POINT corner{r.left, r.top};
    ScreenToClient(window, &corner);
    DrawIcon(dc, corner.x, corner.y, icon);
}

// Clears the caller's handle before the window goes, so that it never refers to a closed dialog.
// Dropping the slot as well means a second call cannot write to storage the caller may have given
// up. Dialogs should end through here, not through the system call directly.
void CToolboxDlg::EndDialog(HWND window, INT_PTR result)
{
    if (handleSlot_)
        *handleSlot_ = nullptr;
    handleSlot_ = nullptr;
    ::EndDialog(window, result);
}

// Copies the window's current font with another weight. Null means there was no font to copy or
// creation failed, and SetControlsFont then leaves the controls alone. The result must be kept in
// font_, since ownsFont_ speaks for that field.
HFONT CToolboxDlg::CreateDialogFont(HWND window, LONG weight)
{
    LOGFONTW face{};
    const auto current = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    if (!current || GetObjectW(current, sizeof face, &face) == 0)
        return nullptr;
    face.lfWeight = weight;
    const HFONT font = CreateFontIndirectW(&face);
    ownsFont_ = font != nullptr;
    return font;
}

void CToolboxDlg::SetControlsFont(HWND window, const std::vector<int>& items, HFONT font)
{
    if (!font)
        return;
    // A control does not take ownership of the font it is given, so the font must outlive the
    // window. Ids that the template lacks are skipped.
    for (const int id : items)
        if (const HWND item = GetDlgItem(window, id))
            SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

// Replaces each pixel of the key colour with the button face colour, so the picture's background
// merges with the dialog. The caller owns the result. A cached bitmap keeps the face colour that
// was current when it was loaded.
HBITMAP CToolboxDlg::LoadRecoloured(WORD id)
{
    const HBITMAP bitmap = LoadBitmapW(ResourceModule(), MAKEINTRESOURCEW(id));
    if (!bitmap)
        return nullptr;
    const SIZE size = BitmapSize(bitmap);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            if (GetPixel(dc, x, y) == kPictureKeyColour)
                SetPixel(dc, x, y, face);
    // Has to come before the context is deleted, so that the bitmap is free for the caller to
    // select and delete.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

void CToolboxDlg::DrawCentred(HDC dc, HBITMAP bitmap, const RECT& box)
{
    const SIZE size = BitmapSize(bitmap);
    const LONG roomX = box.right - box.left, roomY = box.bottom - box.top;
    if (size.cx <= 0 || size.cy <= 0)
        return;
    LONG width = size.cx, height = size.cy;
    // A bitmap that leaves less than 3 pixels spare either way is shrunk by a whole percentage to
    // leave about 4, never enlarged. In a 100 by 50 box, a 200 by 80 bitmap gets min(48, 57) = 48
    // percent, so it is drawn 96 by 38, at 2 from the left and 6 from the top.
    if (roomX - width < 3 || roomY - height < 3) {
        const LONG percent = std::min((roomX - 4) * 100 / size.cx, (roomY - 4) * 100 / size.cy);
        // A box of 4 pixels or less in either direction has no room, so nothing is drawn.
        if (percent <= 0)
            return;
        width = size.cx * percent / 100;
        height = size.cy * percent / 100;
        if (width <= 0 || height <= 0)
            return;
    }
    Blit(dc, bitmap, box.left + (roomX - width) / 2, box.top + (roomY - height) / 2, width, height);
}

} // namespace qx::services
