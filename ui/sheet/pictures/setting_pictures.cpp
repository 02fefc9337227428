/*
 * Draws the picture controls of a page and answers clicks on them. Configure gives a picture its
 * draw flag, click action and cursor policy; drawing then goes through the owning sheet to the
 * preview function, with a null item when Redraw asks outside a paint request. A click changes the
 * radio group or the strip, neither of which the picture owns. CPicture9806 takes another path
 * while it holds an image id: it paints a bitmap resource itself, from a recoloured copy of the
 * colour table.
 */
#include "ui/sheet/pictures/setting_pictures.h"

#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "inc/monitor.h"
#include "platform/module/resource.h"

#include "ui/kit/dialog_base.h"
#include "ui/sheet/pictures/picture_strip.h"
#include "ui/sheet/settings_sheet.h"

namespace {

constexpr int kPreviewBaseItem = 4070;
constexpr short kPortraitItem = 3716;
constexpr short kLandscapeItem = 3717;
constexpr int kSepiaMode = 3;
constexpr WORD kPictureCursor = 2502;

// The pointing hand of the resource library.
HANDLE LoadPictureCursor()
{
    return Monitor::hRes ? LoadCursorW(Monitor::hRes, MAKEINTRESOURCEW(kPictureCursor)) : nullptr;
}

} // namespace

CSettingPicture::~CSettingPicture()
{
    if (cursor_)
        DestroyCursor(cursor_);
}

void CSettingPicture::Configure(WORD drawFlag, PictureClick click, PictureCursor cursor)
{
    drawFlag_ = drawFlag;
    click_ = click;
    cursorLoad_ = cursor;
    // With OnEachMove the handle stays null until the first mouse move; a repeated call keeps a
    // cursor that is already loaded.
    if (cursor == PictureCursor::AtInit && !cursor_)
        cursor_ = LoadPictureCursor();
}

void CSettingPicture::OnMouseMove()
{
    if (cursorLoad_ == PictureCursor::OnEachMove) {
        if (cursor_)
            DestroyCursor(cursor_);
        cursor_ = LoadPictureCursor();
    }
    // SetCursor with null would take the pointer off the screen, so a picture without a cursor
    // leaves it alone.
    if (cursor_)
        SetCursor(cursor_);
}

void CSettingPicture::DrawThroughSheet(const DRAWITEMSTRUCT* item)
{
    auto* sheet = dynamic_cast<CSettingsSheet*>(owner_);
    if (!sheet || !IsBound() || !GetParentHwnd())
        return;
    // The sheet fills the first pointer only; the preview draws into the item the flag chooses.
    const PREVIEWTARGETS targets{GetSysColor(COLOR_BTNFACE), item, nullptr, nullptr, nullptr, nullptr, nullptr};
    sheet->DrawPicture(GetParentHwnd(), kPreviewBaseItem, static_cast<short>(drawFlag_), &targets);
}

void CSettingPicture::OnDrawItem(DRAWITEMSTRUCT* item) { DrawThroughSheet(item); }
void CSettingPicture::Redraw() { DrawThroughSheet(nullptr); }

void CSettingPicture::OnClick(int activate)
{
    if (activate != 1)
        return;
    if (click_ == PictureClick::Orientation && orientation_) {
        // Acts as a click on the other button of the pair: with 3716 selected, 3717 is looked up
        // and handed to the group. No selection gives item 0, which matches neither, so nothing
        // happens.
        CControl* selected = orientation_->GetSelected();
        const short item = selected ? selected->GetItemId() : 0;
        if (item == kPortraitItem || item == kLandscapeItem)
            if (CControl* other = orientation_->FindMemberById(item == kPortraitItem ? kLandscapeItem : kPortraitItem))
                orientation_->OnMemberClicked(other);
    } else if (click_ == PictureClick::Unit && strip_) {
        // Unit 1 becomes 0 and any other value becomes 1; the pictures are renewed afterwards so
        // that they see the new unit.
        strip_->SetUnits(strip_->GetUnits() == 1 ? 0 : 1);
        strip_->UpdatePictureVisibility();
    }
}

// The photograph is painted by its own page's drawing; the preview library draws the rest.
void CPicture9806::OnDrawItem(DRAWITEMSTRUCT* item)
{
    if (photograph_ == 0)
        CSettingPicture::OnDrawItem(item);
    else if (item)
        PaintPhotograph(item->hDC, 0);
}

namespace {

// Colours of a palette bitmap; none for deeper ones.
size_t PaletteColours(const BITMAPINFOHEADER& header)
{
    if (header.biBitCount > 8)
        return 0;
    // A zero biClrUsed stands for the full table: 4 bits per pixel give 1 << 4 = 16 colours, 8
    // bits give 256.
    return header.biClrUsed != 0 ? header.biClrUsed : size_t{1} << header.biBitCount;
}

struct PaletteDeleter {
    void operator()(HPALETTE palette) const { DeleteObject(palette); }
};
using PalettePtr = std::unique_ptr<std::remove_pointer_t<HPALETTE>, PaletteDeleter>;

} // namespace

void CPicture9806::PaintPhotograph(HDC dc, int stretch)
{
    if (!owner_ || !dc || photograph_ == 0 || !GetHwnd())
        return;
    const HINSTANCE module = owner_->GetInstance();
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(static_cast<WORD>(photograph_)), RT_BITMAP);
    const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* bytes = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
    const size_t size = found ? SizeofResource(module, found) : 0;
    BITMAPINFOHEADER header{};
    if (!bytes || size < sizeof header)
        return;
    std::memcpy(&header, bytes, sizeof header);
    const size_t colours = PaletteColours(header);
    const size_t tableBytes = header.biSize + 4 * colours;
    // Bitmap rows are padded to 32 bits: 101 pixels of 8 bits are 808 bits, which round up to 104
    // bytes.
    const size_t stride = (static_cast<size_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    const size_t height = static_cast<size_t>(header.biHeight < 0 ? -header.biHeight : header.biHeight);
    // The table is compared with the resource size before the subtraction, which would otherwise
    // wrap round for a short resource.
    if (header.biSize < sizeof header || header.biWidth <= 0 || colours > 256 || tableBytes > size ||
        stride * height > size - tableBytes)
        return;
    // The header and colour table are copied: the slider colours go into the copy.
    std::unique_ptr<BYTE[]> info(new (std::nothrow) BYTE[tableBytes]);
    if (!info)
        return;
    std::memcpy(info.get(), bytes, tableBytes);
    auto* table = reinterpret_cast<RGBQUAD*>(info.get() + header.biSize);
    PalettePtr palette;
    HPALETTE previous = nullptr;
    if (colours != 0) {
        std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[sizeof(LOGPALETTE) + colours * sizeof(PALETTEENTRY)]);
        if (!block)
            return;
        auto* logical = reinterpret_cast<LOGPALETTE*>(block.get());
        logical->palVersion = 0x300;
        logical->palNumEntries = static_cast<WORD>(colours);
        for (size_t i = 0; i < colours; ++i) {
            BYTE red = table[i].rgbRed, green = table[i].rgbGreen, blue = table[i].rgbBlue;
            // Sepia comes before the sliders, so the sliders work on the toned colour.
            if (Strip() && Strip()->GetColorMode() == kSepiaMode)
                MapColorToSepia(red, green, blue);
            if (Strip())
                Strip()->TransformColor(red, green, blue);
            logical->palPalEntry[i] = {red, green, blue, 0};
            // The bitmap's table and the palette must hold the same colours, but RGBQUAD starts
            // with blue and PALETTEENTRY with red.
            table[i] = {blue, green, red, 0};
        }
        palette.reset(CreatePalette(logical));
        if (!palette)
            return;
        previous = SelectPalette(dc, palette.get(), FALSE);
        RealizePalette(dc);
    }
    RECT client{};
    GetClientRect(GetHwnd(), &client);
    const int width = header.biWidth;
    const int rows = static_cast<int>(height);
    const auto* dib = reinterpret_cast<const BITMAPINFO*>(info.get());
    // A nonzero stretch fills the client area whatever the proportions. Otherwise the bitmap is
    // centred: 120 pixels in a width of 200 start at 100 - 60 = 40, and a wider bitmap starts at a
    // negative position.
    if (stretch)
        StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, width, rows, bytes + tableBytes, dib,
                      DIB_RGB_COLORS, SRCCOPY);
    else
        StretchDIBits(dc, client.right / 2 - width / 2, client.bottom / 2 - rows / 2, width, rows, 0, 0, width, rows,
                      bytes + tableBytes, dib, DIB_RGB_COLORS, SRCCOPY);
    // A palette cannot be deleted while a device context holds it, so the old one goes back before
    // the owning pointer ends.
    if (palette)
        SelectPalette(dc, previous, FALSE);
}

void CPicture9806::Redraw()
{
    if (photograph_ != 0) {
        // There is no device context here, so the window is invalidated and the photograph appears
        // with the next OnDrawItem.
        if (GetHwnd())
            InvalidateRect(GetHwnd(), nullptr, TRUE);
        return;
    }
    CSettingPicture::Redraw();
}
