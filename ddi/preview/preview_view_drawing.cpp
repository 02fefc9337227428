// Drawing the preview dialog: the off-screen large view, the thumbnail strip, the owner-drawn
// buttons, the banner and the progress bar, and the controls' colours.
#include <algorithm>

#include "ddi/dialogs/dialog_bitmaps.h"
#include "ddi/preview/preview_view.h"

namespace qx::preview {

namespace {

constexpr COLORREF kTooltipColour = RGB(255, 255, 225);
constexpr COLORREF kCurrentSheetFrame = RGB(0, 255, 0);

// Centres the icon by the system icon size, because DrawIcon draws at that size whatever the
// picture's own. A 40-pixel side with 32-pixel icons gives an offset of 4. A null icon draws
// nothing.
void DrawCentredIcon(HDC dc, HICON icon, const RECT& rect)
{
    if (icon == nullptr)
        return;
    DrawIcon(dc, rect.left + (rect.right - rect.left - GetSystemMetrics(SM_CXICON)) / 2,
             rect.top + (rect.bottom - rect.top - GetSystemMetrics(SM_CYICON)) / 2, icon);
}

void Edge(HDC dc, COLORREF colour, POINT from, POINT to)
{
    // Pen width 0 gives a one-pixel line. LineTo leaves out its end pixel, so a caller that needs
    // the last pixel must aim one past it or let the next edge cover it.
    const HPEN pen = CreatePen(PS_SOLID, 0, colour);
    const HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
    // The old pen goes back first, since a pen still selected into a context must not be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Top and left edges in one colour, bottom and right in another, `inset` pixels in.
void Bevel(HDC dc, const RECT& r, int inset, COLORREF topLeft, COLORREF bottomRight)
{
    // The right and bottom of a RECT lie outside it, hence the extra 1. A 20 × 20 rectangle at the
    // origin with inset 1 has its lines at 1 and 18.
    const LONG left = r.left + inset, top = r.top + inset, right = r.right - 1 - inset, bottom = r.bottom - 1 - inset;
    Edge(dc, topLeft, {left, bottom}, {left, top});
    Edge(dc, topLeft, {left, top}, {right, top});
    Edge(dc, bottomRight, {right, top}, {right, bottom});
    // Aims at left - 1 so that the pixel at left is painted too. The bottom-left corner therefore
    // ends in the bottom-right colour, over the start of the first edge.
    Edge(dc, bottomRight, {right, bottom}, {left - 1, bottom});
}

void FrameIn(HDC dc, const RECT& r, int inset, COLORREF colour)
{
    const HBRUSH brush = CreateSolidBrush(colour);
    const RECT frame{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
    FrameRect(dc, &frame, brush);
    DeleteObject(brush);
}

} // namespace

// Paints three one-pixel rings in either state, so a change of state leaves nothing of the other
// frame behind. Selected, the button looks sunken: black (0) at the top left, highlight at the
// bottom right. Unselected, the outer ring is raised and the two inner ones are blanked with the
// face colour.
void PreviewIconButton::DrawFrame(HDC dc, const RECT& rect, COLORREF face, COLORREF highlight, COLORREF shadow) const
{
    if (selected) {
        Bevel(dc, rect, 0, 0, highlight);
        Bevel(dc, rect, 1, 0, highlight);
        FrameIn(dc, rect, 2, shadow);
    } else {
        Bevel(dc, rect, 0, highlight, 0);
        FrameIn(dc, rect, 1, face);
        FrameIn(dc, rect, 2, face);
    }
}

// Creates the off-screen picture on first use, in the size the control has then. While
// bigViewContext_ is set, later calls return the same context and do not measure the control
// again.
HDC PreviewView::BigViewContext()
{
    if (bigViewContext_ == nullptr) {
        const RECT client = ClientOf(kIdBigView);
        HDC screen = GetDC(nullptr);
        bigViewContext_ = CreateCompatibleDC(screen);
        // Made from the screen context, not the new one: a fresh memory context holds a monochrome
        // bitmap, and one compatible with it would have no colours.
        bigViewBitmap_ = CreateCompatibleBitmap(screen, client.right, client.bottom);
        ReleaseDC(nullptr, screen);
        // The replaced bitmap is kept because it has to be selected back before the large one can
        // be deleted.
        bigViewOldBitmap_ = SelectObject(bigViewContext_, bigViewBitmap_);
    }
    return bigViewContext_;
}

void PreviewView::BlitBigView(HDC screen)
{
    const RECT client = ClientOf(kIdBigView);
    BitBlt(screen, 0, 0, client.right, client.bottom, BigViewContext(), 0, 0, SRCCOPY);
}

void PreviewView::FillBackground(HDC dc, const RECT& client) const
{
    const HBRUSH brush = CreateSolidBrush(shadowColour_);
    const HGDIOBJ old = SelectObject(dc, brush);
    // Rectangle also outlines with the context's current pen, so the area gets a one-pixel border
    // as well as the fill.
    Rectangle(dc, client.left, client.top, client.right, client.bottom);
    SelectObject(dc, old);
    DeleteObject(brush);
}

RECT PreviewView::PaperRect(const RECT& client, POINT paperSize) const
{
    // The qualified name is needed: inside the class the member hides the free function of the
    // same name.
    return qx::preview::PaperRect(client, paperSize.x, paperSize.y);
}

// Shrinks a page picture into the sheet's own bitmap, which is created on the first call and drawn
// over on later ones. Without a table, or with a sheet outside it, nothing happens.
void PreviewView::MakeThumbnail(int sheet, HDC source, const RECT& sourceRect)
{
    if (!hasSheetTable_ || sheet < 0 || static_cast<size_t>(sheet) >= sheetTable_.size())
        return;
    SheetThumb& thumb = sheetTable_[sheet];
    // The first left thumbnail control sets the size for every sheet, whichever column will show
    // it.
    HWND model = GetDlgItem(window_, static_cast<int>(kLeftThumbIds[0]));
    RECT size{};
    GetClientRect(model, &size);
    if (thumb.thumbContext == nullptr) {
        HDC modelContext = GetDC(model);
        thumb.thumbContext = CreateCompatibleDC(modelContext);
        thumb.thumbBitmap = CreateCompatibleBitmap(modelContext, size.right, size.bottom);
        ReleaseDC(model, modelContext);
        thumb.thumbOldBitmap = SelectObject(thumb.thumbContext, thumb.thumbBitmap);
        thumb.thumbSize = {size.right, size.bottom};
    }
    // The context's own black-on-white stretch keeps the paper's one-pixel edges.
    StretchBlt(thumb.thumbContext, 0, 0, size.right, size.bottom, source, 0, 0, sourceRect.right, sourceRect.bottom,
               SRCCOPY);
}

// Paints one thumbnail into the strip's memory picture; the control only supplies the place. The
// order matters: the picture or the not-ready icon first, the excluded icon over it, the current
// sheet's green frame last. For sheet -1 the background stays bare.
void PreviewView::DrawThumb(HDC strip, HWND control, int sheet, int currentSheet) const
{
    if (sheet < 0 || static_cast<size_t>(sheet) >= sheetTable_.size())
        return;
    HWND stripWindow = GetDlgItem(window_, kIdStrip);
    const RECT place = RectIn(control, stripWindow);
    const SheetThumb& thumb = sheetTable_[sheet];
    if (thumb.thumbContext)
        BitBlt(strip, place.left, place.top, thumb.thumbSize.cx, thumb.thumbSize.cy, thumb.thumbContext, 0, 0,
               SRCCOPY);
    else
        DrawCentredIcon(strip, notReadyIcon_, place);
    if (thumb.excluded)
        DrawCentredIcon(strip, excludedIcon_, place);
    if (sheet == currentSheet)
        FrameIn(strip, place, 2, kCurrentSheetFrame);
}

// Composes the whole strip in a memory bitmap and copies it to the screen in one step, so the
// cleared background never flickers through.
void PreviewView::DrawThumbnails(int currentSheet)
{
    HWND stripWindow = GetDlgItem(window_, kIdStrip);
    if (!hasSheetTable_ || !strip_ || stripWindow == nullptr)
        return;
    RECT client{};
    GetClientRect(stripWindow, &client);
    HDC screen = GetDC(stripWindow);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    const HBRUSH shadow = CreateSolidBrush(shadowColour_);
    FillRect(memory, &client, shadow);
    DeleteObject(shadow);
    const int total = strip_->Total();
    // The index starts at the scroll position while the row starts at 0. With First() 2 and a
    // total of 7, indexes 2 to 6 fill rows 0 to 4.
    for (int t = strip_->First(), row = 0; t < total && row < 5; ++t, ++row) {
        const int sheet = strip_->SheetOfIndex(t);
        DrawThumb(memory, leftThumbs_[row], sheet, currentSheet);
        if (twoSided_ && sheetCount_ > 1)
            DrawThumb(memory, rightThumbs_[row], strip_->RightSheetOf(sheet), currentSheet);
    }
    BitBlt(screen, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // The bitmap must leave the context before it is deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(stripWindow, screen);
}

// Null for ids other than the four icon buttons; DrawItem dereferences the result only after its
// switch has narrowed the id to those.
PreviewIconButton* PreviewView::ButtonOf(UINT id)
{
    switch (id) {
    case kIdPrintSheet:
        return &printSheetButton_;
    case kIdSkipSheet:
        return &skipSheetButton_;
    case kIdZoomIn:
        return &zoomInButton_;
    case kIdZoomOut:
        return &zoomOutButton_;
    default:
        return nullptr;
    }
}

// Makes the two buttons a pair in which one is down. A press takes effect here, while the pressed
// button is being painted, and the other button is invalidated so that it repaints as released.
void PreviewView::DrawSheetButtons(const DRAWITEMSTRUCT& item, int currentSheet)
{
    if (currentSheet < 0 || static_cast<size_t>(currentSheet) >= sheetTable_.size())
        return;
    // The strip shows the change; redrawn at every paint of the buttons it would paint for ever.
    if ((item.itemState & ODS_SELECTED) != 0) {
        sheetTable_[currentSheet].excluded = item.CtlID == kIdSkipSheet ? 1 : 0;
        InvalidateItem(item.CtlID == kIdSkipSheet ? kIdPrintSheet : kIdSkipSheet);
        InvalidateItem(kIdStrip);
    }
    // Both states come from the table entry, so they follow the current sheet even when no button
    // was pressed.
    skipSheetButton_.selected = sheetTable_[currentSheet].excluded;
    printSheetButton_.selected = sheetTable_[currentSheet].excluded ? 0 : 1;
}

// Changes the pair only when a pressed button is painted; any other paint keeps the last choice.
void PreviewView::DrawToolButtons(const DRAWITEMSTRUCT& item)
{
    if ((item.itemState & ODS_SELECTED) == 0)
        return;
    const bool zoomIn = item.CtlID == kIdZoomIn;
    zoomInButton_.selected = zoomIn ? 1 : 0;
    zoomOutButton_.selected = zoomIn ? 0 : 1;
    InvalidateItem(zoomIn ? kIdZoomOut : kIdZoomIn);
}

void PreviewView::DrawBanner(const DRAWITEMSTRUCT& item)
{
    if (banner_ == nullptr)
        return;
    DlgDrawTransparentBitmap(item.hwndItem, banner_);
    DlgDrawBitmap(item.hwndItem, banner_, item.hDC);
}

void PreviewView::DrawProgress(const DRAWITEMSTRUCT& item) const
{
    // Focus and selection changes alone draw nothing, and neither does a job without pages.
    if ((item.itemAction & ODA_DRAWENTIRE) == 0 || progress_.pageCount == 0)
        return;
    const RECT& r = item.rcItem;
    Edge(item.hDC, shadowColour_, {r.left, r.bottom - 1}, {r.left, r.top});
    Edge(item.hDC, shadowColour_, {r.left, r.top}, {r.right - 1, r.top});
    Edge(item.hDC, highlightColour_, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1});
    Edge(item.hDC, highlightColour_, {r.right - 1, r.bottom - 1}, {r.left - 1, r.bottom - 1});
    const RECT bar = ProgressBar(r, progress_.pagePercent, progress_.bandPercent, progress_.pageCount);
    const HBRUSH fill = CreateSolidBrush(captionColour_);
    FillRect(item.hDC, &bar, fill);
    DeleteObject(fill);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, highlightColour_);
}

// Updates the button state first, because DrawFrame reads it; face, icon and frame follow, each
// over the last. Every path returns true, also when nothing was drawn.
bool PreviewView::DrawItem(const DRAWITEMSTRUCT& item, int currentSheet)
{
    switch (item.CtlID) {
    case kIdPrintSheet:
    case kIdSkipSheet:
        if (currentSheet < 0)
            return true;
        DrawSheetButtons(item, currentSheet);
        break;
    case kIdZoomIn:
    case kIdZoomOut:
        DrawToolButtons(item);
        break;
    case kIdBanner:
        DrawBanner(item);
        return true;
    case kIdProgress:
        DrawProgress(item);
        return true;
    default:
        return true;
    }
    const PreviewIconButton& button = *ButtonOf(item.CtlID);
    const HBRUSH face = CreateSolidBrush(faceColour_);
    FillRect(item.hDC, &item.rcItem, face);
    DeleteObject(face);
    DrawCentredIcon(item.hDC, button.icon, item.rcItem);
    button.DrawFrame(item.hDC, item.rcItem, faceColour_, highlightColour_, shadowColour_);
    return true;
}

HBRUSH PreviewView::CtlColor(HDC dc, HWND control)
{
    const UINT id = control != nullptr ? static_cast<UINT>(GetDlgCtrlID(control)) : 0;
    // The sheet number keeps its opaque mode, so its text is painted on the background colour set
    // below.
    if (id != kIdSheetNumber)
        SetBkMode(dc, TRANSPARENT);
    if (id == kIdTooltip) {
        SetBkColor(dc, kTooltipColour);
        if (tooltipBrush_ == nullptr)
            tooltipBrush_ = CreateSolidBrush(kTooltipColour);
        return tooltipBrush_;
    }
    SetBkColor(dc, faceColour_);
    // Windows does not delete a brush returned for a colour message, so one is created and kept; a
    // new one per message would use up GDI handles.
    if (faceBrush_ == nullptr)
        faceBrush_ = CreateSolidBrush(faceColour_);
    return faceBrush_;
}

} // namespace qx::preview
