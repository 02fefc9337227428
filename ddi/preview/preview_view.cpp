// The preview dialog's set-up, layout, strip, texts and progress, and its end.
#include "ddi/preview/preview_view.h"

#include <algorithm>
#include <utility>

#include "common/c32/cspath.h"
#include "common/c32/csperprinter.h"
#include "common/c32/cswindow.h"
#include "common/c32/percis.h"
#include "inc/monitor.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/win/wsprintf.h"

namespace qx::preview {

namespace {

// Any other duplex request is shown as one-sided.
constexpr WORD kDuplexLong = 2, kDuplexShort = 3;
constexpr DWORD kOptionsDialogOption = 0x20000;
constexpr UINT kHiddenAtStart = 1438;
constexpr WORD kBannerBitmap = 2768;
constexpr int kTitleChars = 80;
constexpr int kTextChars = 256;
constexpr int kDocumentNameChars = 63;

// The buffer starts zeroed and is one character longer than the limit passed on, and the text is
// then cut at its first terminator. If nothing is loaded, the result is empty.
std::u16string LoadText(WORD id, int characters)
{
    std::u16string text(static_cast<size_t>(characters) + 1, u'\0');
    Monitor::MonLoadString(id, text.data(), static_cast<SHORT>(characters));
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
}

// The string resource is itself the format, so its placeholders must match two int arguments in
// this order.
std::u16string FormatNumbers(WORD id, int a, int b)
{
    WCHAR text[kWsprintfLimit] = {};
    wsprintfW(text, LoadText(id, kTextChars).c_str(), a, b);
    return text;
}

void ShowControl(HWND dialog, UINT id, bool shown)
{
    if (HWND control = GetDlgItem(dialog, static_cast<int>(id)))
        ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
}

} // namespace

// Both corners are converted from screen to client coordinates. With the window's client origin at
// (100, 50), a control at (110, 70)-(160, 90) gives (10, 20)-(60, 40).
RECT RectIn(HWND control, HWND window)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ScreenToClient(window, &corners[0]);
    ScreenToClient(window, &corners[1]);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// Measures with the default GUI font when none is given. The previous font goes back into the
// context before it is released, so the caller's font is not left selected there.
SIZE TextExtent(HWND window, HFONT font, const std::u16string& text)
{
    HDC context = GetDC(window);
    const HGDIOBJ old = SelectObject(context, font != nullptr ? font : StockObjectAs<HFONT>(DEFAULT_GUI_FONT));
    SIZE extent{};
    GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(context, old);
    ReleaseDC(window, context);
    return extent;
}

// Frees the drawing objects but leaves the window alone; destroying that is the work of Close().
// After Close() the handles are already cleared, so nothing is freed twice.
PreviewView::~PreviewView()
{
    ReleaseObjects();
}

// Must run before Layout() and SetCounts(), which rely on the window, the device context and the
// two-sided choice stored here.
void PreviewView::Init(HWND window, DeviceContext* dc)
{
    window_ = window;
    dc_ = dc;
    progress_ = {};
    shadowColour_ = GetSysColor(COLOR_BTNSHADOW);
    highlightColour_ = GetSysColor(COLOR_BTNHIGHLIGHT);
    faceColour_ = GetSysColor(COLOR_BTNFACE);
    captionColour_ = GetSysColor(COLOR_ACTIVECAPTION);
    SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
    dc->pPrinter->GetStr(CSPerPrinterFriendlyName, friendlyName_, std::size(friendlyName_));
    keepPreview_ = 1;
    CheckDlgButton(window, kIdKeepPreview, BST_CHECKED);
    // The same option bit also stops Close() from storing the choice, so a hidden box has no
    // lasting effect.
    ShowControl(window, kIdKeepPreview, (dc->dwOptions & kOptionsDialogOption) == 0);
    CheckDlgButton(window, kIdShowCopies, BST_UNCHECKED);
    WCHAR port[kTextChars + 1] = {};
    dc->pPrinter->GetStr(CSPerPrinterPortName, port, kTextChars);
    WCHAR title[kWsprintfLimit] = {};
    wsprintfW(title, LoadText(kStringTitle, kTitleChars).c_str(), friendlyName_, port);
    SetWindowTextW(window, title);
    ShowControl(window, kIdTooltip, false);
    ShowControl(window, kHiddenAtStart, false);
    twoSided_ = dc->wDuplexRequest == kDuplexLong || dc->wDuplexRequest == kDuplexShort;
    LoadResources();
    // On a one-sided job the right-hand controls are stored in leftThumbs_ and the left-hand ones
    // are hidden. Code that walks the rows can therefore start from leftThumbs_ in both modes, and
    // must expect null in rightThumbs_.
    for (int row = 0; row < 5; ++row) {
        const UINT left = twoSided_ ? kLeftThumbIds[row] : kRightThumbIds[row];
        leftThumbs_[row] = GetDlgItem(window, static_cast<int>(left));
        rightThumbs_[row] = twoSided_ ? GetDlgItem(window, static_cast<int>(kRightThumbIds[row])) : nullptr;
        if (!twoSided_)
            ShowControl(window, kLeftThumbIds[row], false);
    }
    if (twoSided_) {
        ShowControl(window, kIdPrintSheet, false);
        ShowControl(window, kIdSkipSheet, false);
    }
}

void PreviewView::LoadResources()
{
    const auto icon = [](WORD id) { return LoadIconW(Monitor::hRes, MAKEINTRESOURCEW(id)); };
    printSheetButton_ = {icon(kIconPrintSheet), 1};
    skipSheetButton_ = {icon(kIconSkipSheet), 0};
    zoomInButton_ = {icon(kIconZoomIn), 0};
    zoomOutButton_ = {icon(kIconZoomOut), 0};
    excludedIcon_ = icon(kIconExcluded);
    notReadyIcon_ = icon(kIconNotReady);
    zoomInCursor_ = LoadCursorW(Monitor::hRes, MAKEINTRESOURCEW(kCursorZoomIn));
    zoomOutCursor_ = LoadCursorW(Monitor::hRes, MAKEINTRESOURCEW(kCursorZoomOut));
    // The library is needed only while the bitmap is loaded, since LoadBitmapW creates a separate
    // GDI object that outlives the module. Without the library banner_ stays null.
    if (HMODULE gui = LoadLibraryW(u"QELTAGUI.DLL")) {
        banner_ = LoadBitmapW(gui, MAKEINTRESOURCEW(kBannerBitmap));
        FreeLibrary(gui);
    }
}

// The steps depend on their order. The template rectangles are read before the window is resized,
// the children are placed against the new client area, and the document name is fitted last
// because it is measured against its control's final width.
void PreviewView::Layout(const ScreenMetrics& screen)
{
    GetWindowRect(window_, &templateWindowRect_);
    GetClientRect(window_, &templateClientRect_);
    const DialogPlacement placement = PlaceDialog(screen.width, screen.height, templateWindowRect_);
    newWidth_ = static_cast<WORD>(placement.width);
    newHeight_ = static_cast<WORD>(placement.height);
    LOGFONTW logical{};
    const auto cancelFont = reinterpret_cast<HFONT>(SendDlgItemMessageW(window_, kIdCancel, WM_GETFONT, 0, 0));
    // The dialog font is a normal-weight copy of the Cancel button's font. If that button reports
    // none, font_ stays null, the controls keep their own fonts and text is measured with the
    // default GUI font.
    if (cancelFont != nullptr && GetObjectW(cancelFont, sizeof logical, &logical) != 0) {
        logical.lfWeight = FW_NORMAL;
        font_ = CreateFontIndirectW(&logical);
        SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
    SetWindowPos(window_, HWND_TOP, placement.x, placement.y, placement.width, placement.height, SWP_NOZORDER);
    ShowWindow(window_, SW_SHOW);
    PlaceChildren();
    FitDocumentName();
}

void PreviewView::PlaceChildren()
{
    RECT client{};
    GetClientRect(window_, &client);
    ChildPlacer placer({templateClientRect_, client.right, client.bottom}, twoSided_);
    for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (font_ != nullptr)
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        // Resizing the parent leaves children where they were in client coordinates, so the
        // rectangle read here is still the template position. MoveWindow does not change the
        // sibling order, so the walk can go on from the moved child.
        const RECT placed = placer.Place(static_cast<UINT>(GetDlgCtrlID(child)), RectIn(child, window_));
        MoveWindow(child, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top, FALSE);
    }
}

void PreviewView::FitDocumentName()
{
    // Takes at most 63 characters and stops earlier at a terminator, so a name that fills the
    // field without one is not read past that limit.
    std::u16string name(dc_->szDocName, std::find(dc_->szDocName, dc_->szDocName + kDocumentNameChars, u'\0'));
    if (name.empty())
        return;
    HWND control = GetDlgItem(window_, kIdDocumentName);
    const SIZE extent = TextExtent(control, font_, name);
    const WORD fits = NameCharsThatFit(static_cast<WORD>(name.size()), extent.cx, ClientOf(kIdDocumentName).right);
    if (fits < name.size()) {
        // The buffer has four characters more than the whole name. Assigning from c_str()
        // afterwards drops the unused zeros behind the shortened text.
        std::u16string cut(name.size() + 4, u'\0');
        CSTruncateString(fits, name.c_str(), cut.data());
        name = cut.c_str();
    }
    SetWindowTextW(control, name.c_str());
}

// Needs Init() first for the two-sided choice, and has to come before thumbnails are made, because
// assigning the table replaces its entries without freeing the contexts they hold.
void PreviewView::SetCounts(WORD pageCount, WORD sheetCount, WORD copies, bool collated)
{
    progress_.pageCount = pageCount;
    sheetCount_ = sheetCount;
    copies_ = copies;
    collated_ = collated;
    // The strip must exist before the toggle handler is called, which returns at once without one.
    // That call then sets the scroll range and the first position.
    strip_.emplace(twoSided_, dc_->wPageCount, sheetCount, copies, collated);
    OnShowCopiesToggle();
    if (copies == 1 || twoSided_)
        ShowControl(window_, kIdShowCopies, false);
    SetStatusText(kIdStatus, kStringBuilding, 1, sheetCount_);
    sheetTable_.assign(sheetCount, SheetThumb{});
    hasSheetTable_ = true;
}

// Also serves as the initial set-up of the scroll bar. The range is set before SetFirstThumb(),
// which reads it back to decide whether the bar is shown.
void PreviewView::OnShowCopiesToggle()
{
    if (!strip_)
        return;
    strip_->ShowCopies(IsDlgButtonChecked(window_, kIdShowCopies) == BST_CHECKED);
    HWND bar = GetDlgItem(window_, kIdScrollBar);
    SetScrollRange(bar, SB_CTL, 0, strip_->ScrollMax(), TRUE);
    SetFirstThumb(0);
    InvalidateItem(kIdStrip);
}

// Only records the choice; Close() acts on it, so the user can change it back until then.
bool PreviewView::OnKeepPreviewToggle()
{
    keepPreview_ = IsDlgButtonChecked(window_, kIdKeepPreview) == BST_CHECKED ? 1 : 0;
    return keepPreview_ == 0;
}

void PreviewView::SetFirstThumb(WORD position)
{
    // Without a strip, or when the strip reports false for the position, the scroll bar is left
    // untouched.
    if (!strip_ || !strip_->SetFirst(position))
        return;
    HWND bar = GetDlgItem(window_, kIdScrollBar);
    SetScrollPos(bar, SB_CTL, position, TRUE);
    int minimum = 0, maximum = 0;
    GetScrollRange(bar, SB_CTL, &minimum, &maximum);
    // A range of 0 to 0 leaves nothing to scroll, so the bar is hidden.
    ShowWindow(bar, minimum == maximum ? SW_HIDE : SW_SHOW);
}

void PreviewView::FitPageBox(const ScreenMetrics& screen, DWORD paperWidth, DWORD paperHeight)
{
    const RECT room = ClientOf(kIdBigView);
    // The namespace is spelled out because the member of the same name would otherwise hide the
    // free function.
    pageBox_ = qx::preview::FitPageBox(room.right, room.bottom, screen.pixelsPerInchX, screen.pixelsPerInchY,
                                       paperWidth, paperHeight);
}

int PreviewView::SheetOfThumbnail(UINT id) const
{
    return strip_ ? strip_->SheetOfThumbnail(id) : -1;
}

// Compares in screen coordinates, as GetWindowRect gives them. Right and bottom edges are
// excluded, so controls that touch do not both claim a point on their shared edge.
int PreviewView::HitThumbnail(POINT screen) const
{
    if (!strip_)
        return -1;
    // Rows beyond the strip's total are not tested: with a total of 3 only rows 0 to 2 can be hit.
    const int count = std::min<int>(5, strip_->Total());
    const auto hit = [&](HWND control) {
        RECT rect{};
        return control != nullptr && GetWindowRect(control, &rect) && screen.x >= rect.left && screen.x < rect.right &&
               screen.y >= rect.top && screen.y < rect.bottom;
    };
    for (int row = 0; row < count; ++row) {
        if (hit(leftThumbs_[row]))
            return strip_->SheetOfThumbnail(static_cast<UINT>(GetDlgCtrlID(leftThumbs_[row])));
        if (twoSided_ && hit(rightThumbs_[row]))
            return strip_->SheetOfThumbnail(static_cast<UINT>(GetDlgCtrlID(rightThumbs_[row])));
    }
    return -1;
}

int PreviewView::ZoomDirection() const
{
    return zoomInButton_.selected ? 1 : zoomOutButton_.selected ? -1 : 0;
}

// The zoom cursor appears only while a further step is possible. At level 2 a selected zoom-in
// button gives the plain arrow, as does zoom-out at level 0.
void PreviewView::SetZoomCursor(int zoomLevel) const
{
    if (zoomInButton_.selected && zoomLevel < 2)
        SetCursor(zoomInCursor_);
    else if (zoomOutButton_.selected && zoomLevel > 0)
        SetCursor(zoomOutCursor_);
    else
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

// The lower bound is tested before the cast, so the -1 that the thumbnail lookups return for no
// sheet gives false instead of a huge index.
bool PreviewView::Excluded(int sheet) const
{
    return sheet >= 0 && static_cast<size_t>(sheet) < sheetTable_.size() && sheetTable_[sheet].excluded != 0;
}

HDC PreviewView::ThumbContextOf(int sheet) const
{
    return sheet >= 0 && static_cast<size_t>(sheet) < sheetTable_.size() ? sheetTable_[sheet].thumbContext : nullptr;
}

// A finished page repaints the bar with its background erased, whereas SetBandProgress() repaints
// without erasing and only when the progress object returns true.
void PreviewView::CountPageDone()
{
    progress_.CountPageDone();
    if (HWND bar = GetDlgItem(window_, kIdProgress))
        InvalidateRect(bar, nullptr, TRUE);
}

void PreviewView::SetBandProgress(WORD band, WORD bands)
{
    if (progress_.SetBandProgress(band, bands))
        if (HWND bar = GetDlgItem(window_, kIdProgress))
            InvalidateRect(bar, nullptr, FALSE);
}

void PreviewView::SetStatusText(UINT control, WORD stringId, int a, int b) const
{
    SetDlgItemTextW(window_, static_cast<int>(control), FormatNumbers(stringId, a, b).c_str());
}

// The mouse position must be in the dialog's client coordinates, since the tooltip is moved as its
// child. With a cursor 32 high, a text of 60 by 13 at (100, 200) gives a 62 by 15 box at (100,
// 232).
void PreviewView::ShowTooltip(WORD stringId, int a, int b, POINT mouse)
{
    HWND tooltip = GetDlgItem(window_, kIdTooltip);
    const std::u16string text = FormatNumbers(stringId, a, b);
    SetWindowTextW(tooltip, text.c_str());
    const SIZE extent = TextExtent(tooltip, font_, text);
    MoveWindow(tooltip, mouse.x, mouse.y + GetSystemMetrics(SM_CYCURSOR), extent.cx + 2, extent.cy + 2, TRUE);
    ShowWindow(tooltip, SW_SHOW);
    // The tooltip is a sibling of the other controls and has to be raised above those it overlaps.
    BringWindowToTop(tooltip);
}

void PreviewView::HideTooltip() const
{
    HWND tooltip = GetDlgItem(window_, kIdTooltip);
    // Returning early when nothing is visible spares a repaint on repeated calls.
    if (tooltip == nullptr || !IsWindowVisible(tooltip))
        return;
    ShowWindow(tooltip, SW_HIDE);
    InvalidateItem(kIdTooltip);
}

// Marks both the dialog's area and the control itself. A hidden control, such as the tooltip after
// HideTooltip(), paints nothing, so the dialog has to redraw what it covered.
void PreviewView::InvalidateItem(UINT id) const
{
    HWND control = GetDlgItem(window_, static_cast<int>(id));
    if (control == nullptr)
        return;
    const RECT area = RectIn(control, window_);
    InvalidateRect(window_, &area, FALSE);
    InvalidateRect(control, nullptr, FALSE);
}

// With no callback the timer arrives as WM_TIMER at the dialog. Starting an id that is already
// running replaces that timer.
void PreviewView::StartTimer(UINT id, UINT milliseconds) const
{
    SetTimer(window_, id, milliseconds, nullptr);
}

// A client rectangle starts at 0, 0, so right and bottom are the width and height; a missing
// control gives an empty rectangle.
RECT PreviewView::ClientOf(UINT id) const
{
    RECT rect{};
    if (HWND control = GetDlgItem(window_, static_cast<int>(id)))
        GetClientRect(control, &rect);
    return rect;
}

void PreviewView::ReleaseObjects()
{
    for (HGDIOBJ object : {reinterpret_cast<HGDIOBJ>(font_), reinterpret_cast<HGDIOBJ>(tooltipBrush_),
                           reinterpret_cast<HGDIOBJ>(faceBrush_), reinterpret_cast<HGDIOBJ>(banner_)})
        if (object != nullptr)
            DeleteObject(object);
    font_ = nullptr, tooltipBrush_ = nullptr, faceBrush_ = nullptr, banner_ = nullptr;
    if (bigViewContext_ != nullptr) {
        // The context's original bitmap is put back first, because GDI does not delete a bitmap
        // that is still selected into a context.
        SelectObject(bigViewContext_, bigViewOldBitmap_);
        DeleteObject(bigViewBitmap_);
        DeleteDC(bigViewContext_);
        bigViewContext_ = nullptr;
    }
    for (PreviewIconButton* button : {&printSheetButton_, &skipSheetButton_, &zoomInButton_, &zoomOutButton_})
        if (button->icon != nullptr)
            DestroyIcon(std::exchange(button->icon, nullptr));
    // Sheets without a picture have no context and are skipped. Once the table is cleared,
    // Excluded() gives false and ThumbContextOf() null for any sheet.
    for (SheetThumb& thumb : sheetTable_) {
        if (thumb.thumbContext == nullptr)
            continue;
        SelectObject(thumb.thumbContext, thumb.thumbOldBitmap);
        DeleteObject(thumb.thumbBitmap);
        DeleteDC(thumb.thumbContext);
    }
    sheetTable_.clear();
    hasSheetTable_ = false;
    for (HICON* icon : {&excludedIcon_, &notReadyIcon_})
        if (*icon != nullptr)
            DestroyIcon(std::exchange(*icon, nullptr));
}

// Does nothing before Init() or on a second call, as the window handle is null then.
void PreviewView::Close()
{
    if (window_ == nullptr)
        return;
    ReleaseObjects();
    // The member is cleared before DestroyWindow runs, so a Close() reached from a message sent
    // during destruction returns at the check above.
    DestroyWindow(std::exchange(window_, nullptr));
    // Uses the recorded choice rather than the check box, which no longer exists once the window
    // is destroyed.
    if (keepPreview_ == 0 && (dc_->dwOptions & kOptionsDialogOption) == 0) {
        PerPrinterErr error = PerPrinterOK;
        PerMachine store(error);
        store.StoreWord(u"Options", 1);
    }
}

} // namespace qx::preview
