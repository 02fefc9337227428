// The item dispatcher: each requested item is drawn off screen and copied into the item,
// through the caller's owner-draw DC or the item's own window DC.
#include <string>

#include "platform/win/mul_div.h"
#include "ui/preview/preview_draw.h"
#include "ui/preview/preview_items.h"

namespace {

// The values index the array in TargetOf, so both lists must keep the same order.
enum Group { kDocumentPicture, kDocumentBox, kIcon, kLayoutPicture, kOutputBox, kSummary };

const DRAWITEMSTRUCT* TargetOf(const PREVIEWTARGETS* targets, Group group)
{
    if (!targets)
        return nullptr;
    const DRAWITEMSTRUCT* const all[] = {targets->documentPicture, targets->documentBox, targets->icon,
                                   targets->layoutPicture,   targets->outputBox,   targets->summary};
    // An entry may be null even when targets are given; that item is then drawn through its own
    // window DC.
    return all[group];
}

// The item's target DC for one drawing: the caller's, else the item's window DC, released after.
class ItemDc {
public:
    ItemDc(HWND item, const DRAWITEMSTRUCT* given)
        : item_(item), dc_(given ? given->hDC : GetDC(item)), owned_(!given)
    {
    }
    ~ItemDc()
    {
        // Only a DC fetched here is released. One that came with the owner-draw request belongs to
        // the caller.
        if (owned_ && dc_)
            ReleaseDC(item_, dc_);
    }
    ItemDc(const ItemDc&) = delete;
    ItemDc& operator=(const ItemDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND item_;
    HDC dc_;
    bool owned_;
};

// The item, with its client size stored in the record it is drawn from; null when the dialog
// lacks it.
HWND PrepareItem(HWND dialog, WORD id, CPreviewSettings* settings)
{
    const HWND item = GetDlgItem(dialog, id);
    if (!item)
        return nullptr;
    RECT client{};
    GetClientRect(item, &client);
    settings->clientWidth = client.right - client.left;
    settings->clientHeight = client.bottom - client.top;
    return item;
}

// Draws the whole picture off screen and copies it once at the end, which avoids flicker. If no DC
// or off-screen picture is available, the item is left as it was.
void DrawPicture(HWND item, const DRAWITEMSTRUCT* given, CPreviewSettings* settings, bool layout)
{
    const ItemDc target(item, given);
    if (!target.Get())
        return;
    const OffscreenPicture picture(target.Get(), settings->clientWidth, settings->clientHeight);
    if (!picture.Valid())
        return;
    FillBox(picture.Dc(), {0, 0, settings->clientWidth, settings->clientHeight}, settings->background);
    if (layout)
        DrawLayoutPicture(item, picture.Dc(), settings);
    else
        DrawDocumentPicture(item, picture.Dc(), settings);
    picture.CopyTo(target.Get());
}

// The dialog's font at 7 points, regular weight; null when the dialog has none.
HFONT BoxFont(HWND dialog, HDC dc)
{
    const auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    LOGFONTW face{};
    if (!font || !GetObjectW(font, sizeof face, &face))
        return nullptr;
    face.lfWeight = FW_NORMAL;
    // Converts 7 points to device pixels: at 96 dpi, 7 * 96 / 72 rounds to 9. The minus sign asks
    // for character height instead of cell height.
    face.lfHeight = -MulDiv(7, GetDeviceCaps(dc, LOGPIXELSY), 72);
    return CreateFontIndirectW(&face);
}

// Draws a framed box with one centred line of text; text that is too wide ends in an ellipsis.
void DrawPaperBox(HWND dialog, HWND item, const DRAWITEMSTRUCT* given, const CPreviewSettings* settings,
                  const std::u16string& text)
{
    const ItemDc target(item, given);
    if (!target.Get())
        return;
    const int width = settings->clientWidth;
    const int height = settings->clientHeight;
    const OffscreenPicture box(target.Get(), width, height);
    if (!box.Valid())
        return;
    const HDC dc = box.Dc();
    const SelectedObject font(dc, BoxFont(dialog, dc), true);
    // A stock object is not ours to delete, hence the different flag from the font and brush,
    // which are created here.
    const SelectedObject pen(dc, GetStockObject(BLACK_PEN), false);
    // COLORREF keeps blue in the high byte, so this is red 255, green 255, blue 180: a pale
    // yellow.
    const SelectedObject brush(dc, CreateSolidBrush(0xB4FFFF), true);
    Rectangle(dc, 0, 0, width, height);
    RECT inside{2, 2, width - 2, height - 2};
    // Without this the text would paint its own background over the yellow.
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inside,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    box.CopyTo(target.Get());
}

void DrawIconItem(HWND item, const DRAWITEMSTRUCT* given)
{
    const ItemDc target(item, given);
    if (target.Get())
        DrawPreviewIcon(item, target.Get());
}

} // namespace

std::u16string DocumentBoxText(const CPreviewSettings* s)
{
    const auto width = static_cast<uint16_t>(s->documentWidth);
    const auto height = static_cast<uint16_t>(s->documentHeight);
    // The stored size is upright, so any orientation but 0 swaps the sides: 2100 by 2970 is shown
    // as 2970 by 2100.
    return s->sheetOrientation == 0 ? FormatPaperSize(s->documentPaperCode, width, height, s->units)
                                    : FormatPaperSize(s->documentPaperCode, height, width, s->units);
}

std::u16string OutputBoxText(const CPreviewSettings* s)
{
    auto first = static_cast<uint16_t>(s->sheetOrientation == 0 ? s->outputWidth : s->outputHeight);
    auto second = static_cast<uint16_t>(s->sheetOrientation == 0 ? s->outputHeight : s->outputWidth);
    // These N-up layouts swap the sides once more, after the orientation has been applied. A sheet
    // of 2100 by 2970 reads 2970 by 2100 when the orientation is 0, and 2100 by 2970 otherwise.
    if (s->pictureKind == PK_NUP && (s->nupIndex == 0 || s->nupIndex == 4 || s->nupIndex == 2))
        std::swap(first, second);
    // A poster with an index from 0 to 4 shows the size from PosterSize instead, replacing both
    // sides and any swap above. Other indexes keep the sheet's size.
    if (s->pictureKind == PK_POSTER && s->posterIndex >= 0 && s->posterIndex <= 4) {
        uint32_t across = 0;
        uint32_t down = 0;
        PosterSize(s, &across, &down);
        first = static_cast<uint16_t>(across);
        second = static_cast<uint16_t>(down);
    }
    return FormatPaperSize(s->outputPaperCode, first, second, s->units);
}

// Each mask bit asks for one item, whose control id is an offset from base. Items the dialog lacks
// are skipped. The order matters because some bits share a control and the record is changed on
// the way.
void DrawPreviewItems(HWND dialog, WORD base, WORD mask, const PREVIEWTARGETS* targets, CPreviewSettings* settings)
{
    const int32_t kind = settings->pictureKind;
    // Written to the caller's record, so the cleared duplex view remains after the call.
    if (kind == PK_BANNER || kind == PK_POSTER || kind == PK_BOOKLET || (kind == PK_NORMAL && settings->mirror))
        settings->duplexView = 0;
    settings->background = targets ? targets->background : GetSysColor(COLOR_BTNFACE);
    // Taken after the two adjustments above, so both records agree on them, and before the
    // document picture, which receives the caller's record and may write to it. The other items
    // work from this copy.
    CPreviewSettings unchanged = *settings;

    // The one item drawn from the caller's own record, which therefore keeps this item's client
    // size and whatever the drawing stores.
    if (mask & 0x01) {
        if (const HWND item = PrepareItem(dialog, base + 1, settings))
            DrawPicture(item, TargetOf(targets, kDocumentPicture), settings, false);
    }
    if (mask & 0x40) {
        if (const HWND item = PrepareItem(dialog, base + 2, &unchanged))
            DrawPaperBox(dialog, item, TargetOf(targets, kDocumentBox), &unchanged, DocumentBoxText(&unchanged));
    }
    // Uses the same control as bit 0x40. If both are set, the text is drawn after the box.
    if (mask & 0x02) {
        if (const HWND item = PrepareItem(dialog, base + 2, &unchanged))
            DrawPaperNameText(item, &unchanged);
    }
    if (mask & 0x04) {
        if (const HWND item = PrepareItem(dialog, base + 3, &unchanged))
            DrawIconItem(item, TargetOf(targets, kIcon));
    }
    if (mask & 0x10) {
        if (const HWND item = PrepareItem(dialog, base + 5, &unchanged))
            DrawLayoutText(item, &unchanged);
    }
    if (mask & 0x20) {
        // The control at base + 5 is passed along as well; it may be null if the dialog has none.
        if (const HWND item = PrepareItem(dialog, base + 6, &unchanged))
            DrawSummaryPanel(item, &unchanged, GetDlgItem(dialog, base + 5), targets);
    }
    if (mask & (0x08 | 0x100)) {
        // Bit 0x08 wins when both are set, so at most one layout picture is drawn per call.
        const WORD id = (mask & 0x08) ? base + 4 : base + 6;
        // A further copy, so nothing the layout drawing writes can reach the output box below.
        CPreviewSettings layout = unchanged;
        if (const HWND item = PrepareItem(dialog, id, &layout))
            DrawPicture(item, TargetOf(targets, kLayoutPicture), &layout, true);
    }
    if (mask & (0x80 | 0x200)) {
        // Same rule as for the layout: 0x80 wins over 0x200. Its control, base + 5, is also the
        // one used for the layout text.
        const WORD id = (mask & 0x80) ? base + 5 : base + 7;
        if (const HWND item = PrepareItem(dialog, id, &unchanged))
            DrawPaperBox(dialog, item, TargetOf(targets, kOutputBox), &unchanged, OutputBoxText(&unchanged));
    }
}
