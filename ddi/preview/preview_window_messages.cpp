// The preview window's behaviour on the preview thread: its messages, the sheet it shows,
// zooming, the choices that close it, and drawing the large view.
#include <algorithm>
#include <utility>

#include "common/c32/csperprinter.h"
#include "common/c32/cswindow.h"
#include "ddi/ddi_job.h"
#include "ddi/preview/preview_window.h"
#include "ddi/preview/preview_zoom.h"
#include "engine/doc/document.h"
#include "inc/monitor.h"
#include "inc/vp_registry.h"
#include "platform/win/message_box.h"

namespace qx::preview {

namespace {

constexpr WORD kHelpLink = 32;
constexpr SHORT kHelpForWindow = 12;
constexpr SHORT kHelpForContextMenu = 10;
constexpr UINT kTooltipDelay = 100;
constexpr int kMonitorTextChars = 256;

// The right and bottom edges lie outside a rectangle, here and in Holds, as in Windows' own
// rectangles. One that ends at x = 100 and one that starts at 100 therefore do not meet, and an
// empty rectangle holds no point.
bool Meets(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Holds(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

RECT WindowRectOf(HWND window, int id)
{
    // The rectangle starts as zeros, so a control missing from the dialog yields an empty one, and
    // Holds finds no point in it.
    RECT rect{};
    if (HWND control = GetDlgItem(window, id))
        GetWindowRect(control, &rect);
    return rect;
}

// A control hidden from view (the left column of a one-sided strip, which the right one
// covers) is never the one under the mouse.
bool Shows(HWND window, int id, POINT screen)
{
    HWND control = GetDlgItem(window, id);
    return control != nullptr && IsWindowVisible(control) && Holds(WindowRectOf(window, id), screen);
}

RECT RectInDialog(HWND dialog, int id)
{
    return RectIn(GetDlgItem(dialog, id), dialog);
}

std::u16string LoadMonitorText(WORD id)
{
    // The buffer has one character more than the count passed on and starts as zeros, so a text
    // that fills all 256 characters still ends in a zero when it becomes the string.
    WCHAR text[kMonitorTextChars + 1] = {};
    Monitor::MonLoadString(id, text, kMonitorTextChars);
    return text;
}

bool IsThumbnail(DWORD id)
{
    return std::find(std::begin(kLeftThumbIds), std::end(kLeftThumbIds), id) != std::end(kLeftThumbIds) ||
           std::find(std::begin(kRightThumbIds), std::end(kRightThumbIds), id) != std::end(kRightThumbIds);
}

ScreenMetrics ReadScreenMetrics()
{
    HDC screen = GetDC(nullptr);
    const ScreenMetrics metrics{static_cast<WORD>(GetSystemMetrics(SM_CXSCREEN)),
                                static_cast<WORD>(GetSystemMetrics(SM_CYSCREEN)),
                                static_cast<WORD>(GetDeviceCaps(screen, LOGPIXELSX)),
                                static_cast<WORD>(GetDeviceCaps(screen, LOGPIXELSY))};
    ReleaseDC(nullptr, screen);
    return metrics;
}

} // namespace

LRESULT PreviewWindow::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(window);
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_CLOSE:
        Cancel();
        return 0;
    case WM_DESTROY:
        // The handle is cleared before the quit message is posted, so a thread that reads Window()
        // from here on gets null instead of a window being destroyed.
        window_ = nullptr;
        PostQuitMessage(1);
        return 1;
    case WM_SYSCOLORCHANGE:
        return 1;
    case WM_SETCURSOR:
        // Before the first sheet is shown currentSheet_ is -1, which SheetReady would cast to a
        // WORD and take for sheet 65535. Mouse clicks are held back below for the same reason.
        if (currentSheet_ < 0)
            return 0;
        OnSetCursor(reinterpret_cast<HWND>(wParam));
        return 1;
    case WM_DRAWITEM:
        OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return 1;
    case WM_HELP: {
        const auto& help = *reinterpret_cast<const HELPINFO*>(lParam);
        if (help.iContextType == HELPINFO_WINDOW)
            OnHelp(reinterpret_cast<HWND>(help.hItemHandle), static_cast<UINT>(help.iCtrlId), kHelpForWindow);
        return 0;
    }
    case WM_CONTEXTMENU: {
        auto control = reinterpret_cast<HWND>(wParam);
        OnHelp(control, static_cast<UINT>(GetDlgCtrlID(control)), kHelpForContextMenu);
        return 0;
    }
    case WM_COMMAND:
        // The high word is the notification code, and a button click has code 0. Other
        // notifications, such as a focus change, stop here and are not taken for a press of the
        // control.
        if (HIWORD(wParam) != 0)
            return 1;
        OnCommand(LOWORD(wParam));
        return 0;
    case WM_TIMER:
        OnTimer(static_cast<UINT>(wParam));
        return 0;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(view_.CtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_MOUSEMOVE:
        OnMouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONDOWN:
        if (currentSheet_ >= 0)
            OnClick({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case kBandDoneMessage:
        OnBandDone(static_cast<WORD>(wParam), reinterpret_cast<PreviewImage*>(lParam));
        return 1;
    case kPageDoneMessage:
        OnPageDone(static_cast<WORD>(wParam));
        return 1;
    case kBuildZoomMessage:
        // The slot is built here if no other slot is marked as building and its page picture is
        // complete. The mark stays set around BuildZoom because OnBandDone drops bands while it is
        // negative, and because SheetReady uses it to refuse another zoom on this sheet.
        if (buildingSlot_.load() < 0 && SlotBuilt(static_cast<int>(wParam))) {
            buildingSlot_ = static_cast<int16_t>(wParam);
            BuildZoom(static_cast<WORD>(wParam));
            buildingSlot_ = -1;
        }
        return 1;
    default:
        return 0;
    }
}

LRESULT PreviewWindow::OnInitDialog(HWND window)
{
    window_ = window;
    view_.Init(window, dc_);
    ShowWindow(window, SW_SHOW);
    touched_ = false;
    zoomLevel_ = 0;
    repaintPending_ = false;
    screen_ = ReadScreenMetrics();
    pixelsPerInchX_ = screen_.pixelsPerInchX;
    pixelsPerInchY_ = screen_.pixelsPerInchY;
    view_.Layout(screen_);
    const Document* document = document_;
    // Without a document the preview counts one copy, not collated.
    view_.SetCounts(layout_.slotCount, layout_.sheetCount, document != nullptr ? document->GetCopyCount() : WORD{1},
                    document != nullptr && document->IsCollated());
    view_.FitPageBox(screen_, dc_->adwBackEnd1583[0], dc_->adwBackEnd1583[1]);
    const PageBox box = view_.GetPageBox();
    // Elements 0 and 1 of pageBox_ and zoomBox_ keep their initial zeros; this method fills in
    // just the width and height.
    pageBox_[2] = box.width;
    pageBox_[3] = box.height;
    RECT zoom{};
    GetClientRect(GetDlgItem(window, kIdBigView), &zoom);
    zoomBox_[2] = static_cast<WORD>(zoom.right);
    zoomBox_[3] = static_cast<WORD>(zoom.bottom);
    CSBringToForeground(window);
    {
        // The flag is set under the lock so that a thread waiting on started_ cannot miss the
        // wake-up between testing ready_ and going to sleep. It comes after the boxes and counts
        // are filled in, so whoever sees ready_ as 1 finds them complete.
        std::lock_guard lock(startLock_);
        ready_ = 1;
    }
    started_.notify_all();
    return 1;
}

void PreviewWindow::OnPaint()
{
    HWND window = view_.Window();
    PAINTSTRUCT paint{};
    // BeginPaint also marks the window as painted, so it must run even when no sheet is shown yet;
    // otherwise Windows would keep sending WM_PAINT. The update rectangle it returns is in the
    // dialog's client coordinates, hence the use of RectInDialog for the tests below.
    BeginPaint(window, &paint);
    if (currentSheet_ >= 0) {
        if (Meets(RectInDialog(window, kIdStrip), paint.rcPaint))
            view_.DrawThumbnails(currentSheet_);
        if (Meets(RectInDialog(window, kIdBigView), paint.rcPaint)) {
            HWND big = GetDlgItem(window, kIdBigView);
            DrawBigView();
            HDC screen = GetDC(big);
            view_.BlitBigView(screen);
            ReleaseDC(big, screen);
        }
    }
    EndPaint(window, &paint);
    // The strip and the large view have just been drawn and may have covered the tooltip, so a
    // visible tooltip is asked to repaint last.
    if (HWND tooltip = GetDlgItem(window, kIdTooltip); tooltip != nullptr && IsWindowVisible(tooltip))
        InvalidateRect(tooltip, nullptr, FALSE);
}

// The large view and the strip also draw themselves, so a control before them in the
// template never covers them.
void PreviewWindow::OnDrawItem(const DRAWITEMSTRUCT& item)
{
    if (item.CtlID == kIdBigView && currentSheet_ >= 0) {
        DrawBigView();
        view_.BlitBigView(item.hDC);
    } else if (item.CtlID == kIdStrip && currentSheet_ >= 0) {
        view_.DrawThumbnails(currentSheet_);
    } else {
        view_.DrawItem(item, currentSheet_);
    }
}

void PreviewWindow::DrawBigView()
{
    // The large view lives in an off-screen context that keeps its last drawing. When the window
    // is merely uncovered the flag is false and the callers just copy that context to the screen;
    // a change of sheet, zoom or band must set repaintPending_ before it invalidates the control,
    // or the old picture is shown again.
    if (!repaintPending_)
        return;
    HWND big = GetDlgItem(view_.Window(), kIdBigView);
    if (zoomPage_ >= 0)
        DrawZoom(view_.BigViewContext(), big);
    else
        DrawSheet(currentSheet_, view_.BigViewContext(), big);
    repaintPending_ = false;
}

void PreviewWindow::OnCommand(UINT control)
{
    switch (control) {
    case kIdPrint:
        Print();
        break;
    case kIdCancel:
        Cancel();
        break;
    case kIdHelp: {
        WCHAR model[64] = {};
        WCHAR port[kMonitorTextChars] = {};
        dc_->pPrinter->GetStr(CSPerPrinterDriverName, model, std::size(model));
        dc_->pPrinter->GetStr(CSPerPrinterPortName, port, std::size(port));
        Monitor::MonDoLink(view_.Window(), kHelpLink, model, port);
        touched_ = true;
        break;
    }
    case kIdKeepPreview:
        // This is set before the message box opens, because the box runs its own message loop and
        // the auto-print timer can fire while it is up. OnTimer then finds touched_ set and does
        // not print.
        touched_ = true;
        if (view_.OnKeepPreviewToggle()) {
            std::u16string text = LoadMonitorText(kStringNoticeText);
            // The mark is two characters long and its first occurrence is replaced by the second
            // text. A notice without the mark is shown as loaded.
            if (const size_t at = text.find(u"%s"); at != std::u16string::npos)
                text.replace(at, 2, LoadMonitorText(kStringNoticeArgument));
            MessageBoxW(view_.Window(), text.c_str(), LoadMonitorText(kStringNoticeCaption).c_str(),
                        MB_OK | MB_ICONINFORMATION);
        }
        break;
    case kIdShowCopies:
        touched_ = true;
        view_.OnShowCopiesToggle();
        break;
    default:
        break;
    }
}

// The sheets left out keep their pages from printing; the loop stops by the stop flag, so the
// printer's cancel word, which other jobs of this printer share, is left alone.
void PreviewWindow::Print()
{
    // The choice is stored before the stop flag, so a page loop that sees the flag and ends finds
    // the choice already made. Cancel and the auto-print timer keep the same order.
    choice_ = kChoicePrint;
    stop_ = true;
    for (WORD sheet = 0; sheet < layout_.sheetCount; ++sheet) {
        if (!view_.Excluded(sheet))
            continue;
        // The range is not cut at slotCount here; the null test on PageRecord is what passes over
        // a slot without a record. The marks are set before the view closes, so they are in place
        // by the time the preview thread can end.
        for (WORD slot = FirstPageOfSheet(sheet); slot < FirstPageOfSheet(sheet) + layout_.pagesPerSheet; ++slot)
            if (PreviewImage* image = PageRecord(slot))
                image->SetPageSkip(1);
    }
    CloseView();
}

// WM_CLOSE leads here too, so closing the window counts as a cancel. Unlike Print, this also sets
// the printer's cancel state, under the job's own selector, and so reaches beyond the page loop.
void PreviewWindow::Cancel()
{
    choice_ = kChoiceCancel;
    stop_ = true;
    CloseView();
    JvxSetCancelState(dc_->pPrinter, static_cast<int32_t>(dc_->dwCancelSelector), 1);
}

void PreviewWindow::CloseView()
{
    // Both timers belong to the window, so they are stopped while its handle is still valid.
    KillTimer(view_.Window(), kAutoPrintTimer);
    KillTimer(view_.Window(), kTooltipTimer);
    view_.Close();
}

void PreviewWindow::OnTimer(UINT id)
{
    if (id == kAutoPrintTimer) {
        // After the dialog has opened touched_ does not go back to false, so a single click,
        // scroll, toggle or help request turns auto-print off for the rest of the preview, even if
        // the timer is already running.
        if (!touched_) {
            choice_ = kChoicePrint;
            stop_ = true;
            CloseView();
        }
        return;
    }
    if (id != kTooltipTimer)
        return;
    // Windows timers repeat, so this one is stopped at its first tick to show the tooltip once per
    // hover.
    KillTimer(view_.Window(), kTooltipTimer);
    // OnSetCursor also starts this timer for the zoom and sheet buttons, which get no tooltip
    // here.
    if (!IsThumbnail(view_.hoverId))
        return;
    const int sheet = view_.SheetOfThumbnail(view_.hoverId);
    // Sheets count from 0 inside and from 1 on screen, so sheet 0 is shown as 1. A thumbnail place
    // beyond the last sheet shows nothing, and neither does a two-sided strip.
    if (sheet >= 0 && sheet < layout_.sheetCount && !view_.TwoSided()) {
        view_.ShowTooltip(kStringSheetNumber, sheet + 1, 0, lastMouse_);
    }
}

// Each move onto another control starts the delay afresh, so sweeping the mouse across the strip
// shows no tooltip until it rests on one thumbnail for about 100 ms. hoverId records the control
// the next tick is for.
void PreviewWindow::RestartTooltipTimer(DWORD id)
{
    view_.HideTooltip();
    KillTimer(view_.Window(), kTooltipTimer);
    view_.StartTimer(kTooltipTimer, kTooltipDelay);
    view_.hoverId = id;
}

void PreviewWindow::OnMouseMove(POINT client)
{
    lastMouse_ = client;
    POINT screen = client;
    ClientToScreen(view_.Window(), &screen);
    for (int row = 0; row < 5; ++row)
        for (UINT id : {kLeftThumbIds[row], kRightThumbIds[row]}) {
            if (!Shows(view_.Window(), static_cast<int>(id), screen))
                continue;
            // While the mouse stays on one thumbnail its timer is left alone; restarting it at
            // each move would hide the tooltip again and again.
            if (id != view_.hoverId)
                RestartTooltipTimer(id);
            return;
        }
    view_.HideTooltip();
    KillTimer(view_.Window(), kTooltipTimer);
    // Forgetting the control lets its tooltip appear again when the mouse comes back to the same
    // thumbnail.
    view_.hoverId = 0;
}

// Tells whether the shown sheet can be zoomed: its last page is built, no slot of it is marked as
// building, and no zoom request is waiting. currentSheet_ must be 0 or more, which OnMessage
// checks before it passes on a click or a cursor message.
bool PreviewWindow::SheetReady() const
{
    const WORD first = FirstPageOfSheet(static_cast<WORD>(currentSheet_));
    // The last sheet may be only partly filled. With first at 8, four pages per sheet and 10
    // slots, last is min(12, 10) - 1 = 9, not 11.
    const int last = std::min<int>(first + layout_.pagesPerSheet, layout_.slotCount) - 1;
    const int building = buildingSlot_.load();
    return SlotBuilt(last) && (building < 0 || SheetOfPage(static_cast<WORD>(building)) != currentSheet_) &&
           requests_.page.load() < 0;
}

void PreviewWindow::OnSetCursor(HWND under)
{
    const auto id = static_cast<DWORD>(GetDlgCtrlID(under));
    if ((id == kIdPrintSheet || id == kIdSkipSheet || id == kIdZoomIn || id == kIdZoomOut) && id != view_.hoverId)
        RestartTooltipTimer(id);
    // The cursor message carries no position, so the place of the last move or click is used. The
    // wait cursor appears over the large view under the same condition that makes OnClick ignore a
    // zoom.
    POINT cursor = lastMouse_;
    ClientToScreen(view_.Window(), &cursor);
    if (!Holds(WindowRectOf(view_.Window(), kIdBigView), cursor))
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    else if (SheetReady())
        view_.SetZoomCursor(zoomLevel_);
    else
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

void PreviewWindow::OnVScroll(WORD code, WORD position, HWND bar)
{
    touched_ = true;
    if (bar != GetDlgItem(view_.Window(), kIdScrollBar))
        return;
    const int p = GetScrollPos(bar, SB_CTL);
    int minimum = 0, maximum = 0;
    GetScrollRange(bar, SB_CTL, &minimum, &maximum);
    // A value of -1 means no move. A line step and a page step both move by one, and neither goes
    // past the ends: at position 0 a step up leaves next at -1 and the strip is not redrawn. The
    // position argument is used just for the two thumb codes, the ones for which Windows fills it
    // in.
    int next = -1;
    if ((code == SB_LINEUP || code == SB_PAGEUP) && p > 0)
        next = p - 1;
    else if ((code == SB_LINEDOWN || code == SB_PAGEDOWN) && p < maximum)
        next = p + 1;
    else if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK)
        next = position;
    if (next < 0)
        return;
    view_.SetFirstThumb(static_cast<WORD>(next));
    view_.InvalidateItem(kIdStrip);
}

void PreviewWindow::OnClick(POINT client)
{
    touched_ = true;
    lastMouse_ = client;
    POINT screen = client;
    ClientToScreen(view_.Window(), &screen);
    if (const int sheet = view_.HitThumbnail(screen); sheet >= 0) {
        // Choosing a sheet withdraws a zoom request not yet taken up, and a negative zoomPage_
        // makes DrawBigView draw the whole sheet again.
        requests_.page = -1;
        zoomPage_ = -1;
        zoomLevel_ = 0;
        ShowSheet(sheet);
        return;
    }
    const int direction = view_.ZoomDirection();
    if (direction == 0 || !SheetReady())
        return;
    OnZoomClick(screen, direction);
}

// The point comes in screen coordinates, as OnClick passes it, and the direction is added to the
// level. Level 0 is the whole sheet, and 1 and 2 are the zoomed views.
void PreviewWindow::OnZoomClick(POINT screen, int direction)
{
    const int level = zoomLevel_ + direction;
    // A step past either end is ignored, except the one from 1 down to 0, which returns to the
    // whole sheet. There zoomPage_ is cleared before ShowSheet, so the large view no longer draws
    // from the zoom picture when that is freed, and the lock keeps other users of the picture out
    // meanwhile.
    if (level < 1 || level > 2) {
        if (direction < 0 && zoomLevel_ == 1) {
            zoomPage_ = -1;
            zoomLevel_ = 0;
            ShowSheet(currentSheet_);
            std::lock_guard lock(pictureLock_);
            zoomImage_.reset();
        }
        return;
    }
    HWND big = GetDlgItem(view_.Window(), kIdBigView);
    POINT q = screen;
    ScreenToClient(big, &q);
    RECT view{};
    GetClientRect(big, &view);
    // With this option DrawZoom flips the picture across the whole view, so the click is flipped
    // the same way: in a view 400 wide, x = 100 becomes 300.
    if ((ddi::OptionFlags(*dc_) & ddi::kOptionMirror) != 0)
        q.x = view.right - q.x;
    const WORD first = FirstPageOfSheet(static_cast<WORD>(currentSheet_));
    int target = -1;
    if (zoomLevel_ == 0) {
        const PageBox box = view_.GetPageBox();
        const RECT paper = view_.PaperRect(view, slots_[first].ToPaperUnits(box.width, box.height));
        // The click is matched against the rectangles in which DrawPageImage places the pages, so
        // PlaceImage must get the same paper rectangle as there. A click on the margin or on a
        // blank page hits no slot, leaves target at -1 and does nothing.
        for (WORD slot = first; slot < first + layout_.pagesPerSheet && slot < layout_.slotCount; ++slot) {
            RECT image{};
            if (slots_[slot].State() == ImageState::Blank || !slots_[slot].PlaceImage(paper, image) || !Holds(image, q))
                continue;
            target = slot;
            // PointToPageX gets the offset inside the page's picture and the picture's width. With
            // the picture from 50 to 250 and the click at 100, that is 50 of 200, a quarter of the
            // way across.
            zoomCentre_[0] = slots_[slot].PointToPageX(static_cast<WORD>(q.x - image.left),
                                                       static_cast<WORD>(image.right - image.left));
            zoomCentre_[1] = slots_[slot].PointToPageY(static_cast<WORD>(q.y - image.top),
                                                       static_cast<WORD>(image.bottom - image.top));
        }
    } else if (Holds(view, q)) {
        target = zoomPage_ >= 0 ? zoomPage_ : first;
        // The view on screen still has the old resolution, so the centre must be moved before
        // pixelsPerInchX_ and pixelsPerInchY_ take their new values below.
        MoveZoomCentre(zoomCentre_, q, view, pixelsPerInchX_, pixelsPerInchY_);
    }
    if (target < 0)
        return;
    const auto zoom = ZoomInto(slots_[target], zoomCentre_, level, view, screen_.pixelsPerInchX, screen_.pixelsPerInchY);
    if (!zoom)
        return;
    // The level, resolution, rectangle and page change together, and only once ZoomInto has given
    // a result. The rectangle is written before the request is posted, so a thread that reads the
    // request from the atomic also sees the rectangle that belongs to it.
    zoomLevel_ = level;
    pixelsPerInchX_ = zoom->pixelsPerInchX;
    pixelsPerInchY_ = zoom->pixelsPerInchY;
    std::copy(zoom->rect.begin(), zoom->rect.end(), zoomRect_);
    zoomPage_ = target;
    requests_.page = static_cast<int16_t>(target);
    // The page loop builds it while it runs; the one of the two that takes the request back
    // builds it, so it is never left pending.
    if (buildingSlot_.load() < 0 && requests_.page.exchange(-1) == target) {
        buildingSlot_ = static_cast<int16_t>(target);
        BuildZoom(static_cast<WORD>(target));
        buildingSlot_ = -1;
    }
    repaintPending_ = true;
    view_.InvalidateItem(kIdBigView);
}

void PreviewWindow::OnBandDone(WORD band, PreviewImage* image)
{
    // The message names a picture but no slot, so the slot is taken from the building mark. A band
    // handled after the mark was cleared is dropped.
    const int building = buildingSlot_.load();
    if (building < 0)
        return;
    const int sheet = SheetOfPage(static_cast<WORD>(building));
    bool zoom = false;
    {
        // The pointer is just compared here, to tell a zoom's bands from a page's. The lock is
        // needed because zoomImage_ can be replaced or freed under it.
        std::lock_guard lock(pictureLock_);
        zoom = image == zoomImage_.get();
    }
    if (!zoom) {
        if (band == 0) {
            view_.SetStatusText(kIdStatus, kStringBuilding, sheet + 1, layout_.sheetCount);
            // Until the user touches the window, the view follows the page being built. After that
            // the chosen sheet stays, but the first sheet is shown in any case, since without one
            // clicks and painting are held back.
            if (currentSheet_ < 0 || !touched_)
                ShowSheet(sheet);
        }
        // Bands count from 0, so when band 0 is done the progress shows 1 of BandCount. A zoom's
        // bands leave the progress and status as they are.
        view_.SetBandProgress(static_cast<WORD>(band + 1), image->BandCount());
    }
    if (sheet == currentSheet_) {
        repaintPending_ = true;
        view_.InvalidateItem(kIdBigView);
        // Messages are pumped here because a zoom may be built on this very thread, inside
        // OnZoomClick, where the repaint just asked for would otherwise wait until the whole zoom
        // was done. Other messages may be handled during this call, so the shown sheet may differ
        // afterwards.
        PumpMessages();
    }
}

// Draws the whole sheet at the size of the large view into a temporary bitmap and makes the
// thumbnail from that. On a sheet with several pages this runs again for each page, so the
// thumbnail fills up as they are finished.
void PreviewWindow::OnPageDone(WORD slot)
{
    view_.CountPageDone();
    const int sheet = SheetOfPage(slot);
    HWND big = GetDlgItem(view_.Window(), kIdBigView);
    RECT client{};
    GetClientRect(big, &client);
    HDC screen = GetDC(big);
    HDC memory = CreateCompatibleDC(screen);
    // The bitmap is made from the screen's context, not from the new memory context: that one
    // starts with a one-pixel monochrome bitmap, and a bitmap compatible with it would have no
    // colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(big, screen);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    DrawSheet(sheet, memory, big);
    view_.MakeThumbnail(sheet, memory, client);
    // A bitmap still selected into a context cannot be deleted, so the old one is put back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    view_.DrawThumbnails(currentSheet_);
    if (view_.PagesDone() != layout_.slotCount)
        return;
    view_.SetStatusText(kIdStatus, kStringAllBuilt, layout_.sheetCount, 0);
    // The countdown starts when the last page is done, not when the window opens, and not at all
    // if the options give no period or the user has already touched the window.
    if (const auto period = AutoPrintPeriod(dc_->dwOptions); period && !touched_)
        view_.StartTimer(kAutoPrintTimer, *period);
}

void PreviewWindow::OnHelp(HWND control, UINT id, SHORT command)
{
    touched_ = true;
    const DWORD topic = HelpIdOf(id);
    if (topic == 0)
        return;
    WCHAR name[257] = {};
    dc_->pPrinter->GetStr(CSPerPrinterFriendlyName, name, std::size(name));
    Monitor::MonDoContextLink(control, static_cast<WORD>(id), static_cast<WORD>(topic), command, name, u"");
}

void PreviewWindow::ShowSheet(int sheet)
{
    if (sheet < 0 || sheet >= layout_.sheetCount)
        return;
    const WORD first = FirstPageOfSheet(static_cast<WORD>(sheet));
    // The first slot stands for the whole sheet. If nothing of it has been built, the sheet is
    // left as a request for the page loop and the status says so; otherwise an earlier request is
    // withdrawn.
    if (slots_[first].State() == ImageState::Empty) {
        requests_.sheet = static_cast<int16_t>(sheet);
        view_.SetStatusText(kIdStatus, kStringNotBuilt, sheet + 1, 0);
    } else {
        requests_.sheet = -1;
        // The loop marks its last page building until it returns, after that page was drawn:
        // once every page is done the status stays the one that says so.
        const int building = buildingSlot_.load();
        if (building >= 0 && view_.PagesDone() != layout_.slotCount)
            view_.SetStatusText(kIdStatus, kStringBuilding, SheetOfPage(static_cast<WORD>(building)) + 1,
                                layout_.sheetCount);
    }
    SetCurrentSheet(sheet);
    repaintPending_ = true;
    view_.InvalidateItem(kIdBigView);
    view_.SetStatusText(kIdSheetNumber, kStringSheetNumber, sheet + 1, 0);
    view_.InvalidateItem(kIdSkipSheet);
    view_.InvalidateItem(kIdPrintSheet);
    view_.DrawThumbnails(currentSheet_);
}

// Makes the new sheet's pictures available before it lets go of the old ones. If one cannot be
// read back from disk it returns 0 with currentSheet_ unchanged and the old sheet's pixels still
// in memory.
int PreviewWindow::SetCurrentSheet(int sheet)
{
    std::lock_guard lock(pictureLock_);
    const auto slotsOf = [&](int s) {
        const WORD first = FirstPageOfSheet(static_cast<WORD>(s));
        return std::pair<WORD, WORD>{first, std::min<WORD>(first + layout_.pagesPerSheet, layout_.slotCount)};
    };
    for (auto [slot, end] = slotsOf(sheet); slot < end; ++slot) {
        PreviewImage& image = slots_[slot];
        if (image.State() == ImageState::Building)
            image.MarkKeep();
        else if (image.State() == ImageState::OnDisk && image.Reload() == 0)
            return 0;
    }
    const int old = std::exchange(currentSheet_, sheet);
    // At the first sheet there is nothing to release. When the same sheet is shown again,
    // releasing would drop the pixels that were just loaded for it.
    if (old < 0 || old == sheet)
        return 1;
    // A picture that could not be written keeps its pixels: they are its only copy.
    for (auto [slot, end] = slotsOf(old); slot < end; ++slot) {
        PreviewImage& image = slots_[slot];
        if (image.State() == ImageState::InMemory && image.TempFileOf() != nullptr) {
            image.ClearKeep();
            image.ReleaseBits();
        }
    }
    return 1;
}

// The callers hold pictureLock_ during this, so the pixels cannot be released while they are
// drawn. A picture without pixels or header, or without a place on the paper, is passed over.
void PreviewWindow::DrawPageImage(HDC context, PreviewImage& image, const RECT& paper)
{
    RECT place{};
    if (image.Bits() == nullptr || image.Header() == nullptr || image.PlaceImage(paper, place) == 0)
        return;
    // This stays a reference on purpose: the cast below makes Windows read any colour table from
    // the memory right behind the header, and a copy of the header alone would not have it there.
    const BITMAPINFOHEADER& header = *image.Header();
    const bool mirror = (ddi::OptionFlags(*dc_) & ddi::kOptionMirror) != 0;
    const LONG width = place.right - place.left;
    // A negative width makes Windows mirror the picture, and it must then start at the right edge:
    // a place from 10 to 110 is drawn from x = 110 with width -100.
    StretchDIBits(context, mirror ? place.right : place.left, place.top, mirror ? -width : width,
                  place.bottom - place.top, 0, 0, header.biWidth, header.biHeight, image.Bits(),
                  reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, SRCCOPY);
}

void PreviewWindow::DrawSheet(int sheet, HDC context, HWND control)
{
    RECT client{};
    GetClientRect(control, &client);
    const HGDIOBJ oldPen = SelectObject(context, StockObjectAs<HPEN>(BLACK_PEN));
    view_.FillBackground(context, client);
    SetStretchBltMode(context, COLORONCOLOR);
    const PageBox box = view_.GetPageBox();
    // The white paper is drawn once, at the first slot with a picture, and its rectangle is kept
    // for the other pages of the sheet. Drawn again for each slot it would wipe out the pages
    // before it. A sheet with no picture yet shows just the background.
    std::optional<RECT> paper;
    std::lock_guard lock(pictureLock_);
    const WORD first = FirstPageOfSheet(static_cast<WORD>(sheet));
    for (WORD slot = first; slot < first + layout_.pagesPerSheet && slot < layout_.slotCount; ++slot) {
        PreviewImage& image = slots_[slot];
        const ImageState state = image.State();
        // The state was read before the reload, so a picture that could not be read back still
        // goes on below and gets its paper.
        const bool readBack = state == ImageState::OnDisk && image.Reload() != 0;
        if (state == ImageState::Building || state == ImageState::InMemory || state == ImageState::OnDisk) {
            if (!paper) {
                paper = view_.PaperRect(client, image.ToPaperUnits(box.width, box.height));
                const HGDIOBJ oldBrush = SelectObject(context, StockObjectAs<HBRUSH>(WHITE_BRUSH));
                Rectangle(context, paper->left, paper->top, paper->right, paper->bottom);
                SelectObject(context, oldBrush);
            }
            DrawPageImage(context, image, *paper);
        }
        // Pixels read back just for this drawing are let go again, so making thumbnails does not
        // fill memory with sheets that are not shown. Those already in memory are left as they
        // were.
        if (readBack) {
            image.ClearKeep();
            image.ReleaseBits();
        }
    }
    SelectObject(context, oldPen);
}

void PreviewWindow::DrawZoom(HDC context, HWND control)
{
    RECT client{};
    GetClientRect(control, &client);
    view_.FillBackground(context, client);
    std::lock_guard lock(pictureLock_);
    // The background is drawn before this test, so a zoom whose picture does not exist yet or has
    // no pixels shows an empty view, not the previous drawing.
    if (!zoomImage_)
        return;
    const ImageState state = zoomImage_->State();
    if (state != ImageState::Building && state != ImageState::InMemory && state != ImageState::OnDisk)
        return;
    if (zoomImage_->Bits() == nullptr || zoomImage_->Header() == nullptr)
        return;
    const BITMAPINFOHEADER& header = *zoomImage_->Header();
    const bool mirror = (ddi::OptionFlags(*dc_) & ddi::kOptionMirror) != 0;
    // The picture is stretched over the whole control, without paper or margin. When mirrored it
    // starts at the right edge with a negative width, which is what the flip of the click in
    // OnZoomClick matches.
    StretchDIBits(context, mirror ? client.right : 0, 0, mirror ? -client.right : client.right, client.bottom, 0, 0,
                  header.biWidth, header.biHeight, zoomImage_->Bits(), reinterpret_cast<const BITMAPINFO*>(&header),
                  DIB_RGB_COLORS, SRCCOPY);
}

} // namespace qx::preview
