#pragma once
// The dialog side of the print preview: it sets the dialog up, sizes it to the screen and
// moves every control by the anchor flags in its id, and draws the large view, the thumbnail
// strip, the owner-drawn buttons, the progress bar, the tooltip and the banner. Everything
// here runs on the preview thread.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ddi/preview/preview_view_layout.h"
#include "inc/device_context.h"
#include "platform/window/wingdi.h"
#include "platform/window/winuser.h"

namespace qx::preview {

// Screen width and height in pixels, and pixels per inch across and down.
struct ScreenMetrics {
    WORD width = 0, height = 0, pixelsPerInchX = 0, pixelsPerInchY = 0;
};

struct SheetThumb {
    DWORD excluded = 0;
    HDC thumbContext = nullptr;
    HGDIOBJ thumbOldBitmap = nullptr;
    HBITMAP thumbBitmap = nullptr;
    // The size the thumbnail was made at: the first row's control, which rows below may not
    // match to the pixel.
    SIZE thumbSize{};
};

struct PreviewIconButton {
    HICON icon = nullptr;
    DWORD selected = 0;

    // The raised frame, or the pressed one when selected, over the control's own rectangle.
    void DrawFrame(HDC dc, const RECT& rect, COLORREF face, COLORREF highlight, COLORREF shadow) const;
};

// A window's rectangle in the client coordinates of another window.
RECT RectIn(HWND control, HWND window);
// The size of a text in a font on a window's context.
SIZE TextExtent(HWND window, HFONT font, const std::u16string& text);

class PreviewView {
public:
    PreviewView() = default;
    PreviewView(const PreviewView&) = delete;
    PreviewView& operator=(const PreviewView&) = delete;
    ~PreviewView();

    void Init(HWND window, DeviceContext* dc);
    void Layout(const ScreenMetrics& screen);
    void SetCounts(WORD pageCount, WORD sheetCount, WORD copies, bool collated);
    void OnShowCopiesToggle();
    // True when the box has just been cleared: the caller shows the notice.
    bool OnKeepPreviewToggle();
    void SetFirstThumb(WORD position);
    void FitPageBox(const ScreenMetrics& screen, DWORD paperWidth, DWORD paperHeight);
    PageBox GetPageBox() const { return pageBox_; }

    int SheetOfThumbnail(UINT id) const;
    // The sheet of the thumbnail under a screen point; -1 when none.
    int HitThumbnail(POINT screen) const;
    int ZoomDirection() const;
    void SetZoomCursor(int zoomLevel) const;

    // Drawing targets.
    HDC BigViewContext();
    void BlitBigView(HDC screen);
    void FillBackground(HDC dc, const RECT& client) const;
    RECT PaperRect(const RECT& client, POINT paperSize) const;
    void DrawThumbnails(int currentSheet);
    void MakeThumbnail(int sheet, HDC source, const RECT& sourceRect);
    bool DrawItem(const DRAWITEMSTRUCT& item, int currentSheet);
    HBRUSH CtlColor(HDC dc, HWND control);

    // Progress and texts.
    void CountPageDone();
    void SetBandProgress(WORD band, WORD bands);
    void SetStatusText(UINT control, WORD stringId, int a, int b) const;
    void ShowTooltip(WORD stringId, int a, int b, POINT mouse);
    void HideTooltip() const;
    void InvalidateItem(UINT id) const;
    void StartTimer(UINT id, UINT milliseconds) const;

    // Frees every drawing object, destroys the window and, unless the user kept the preview
    // on or the print-time options dialog asks, stores that later jobs print at once.
    void Close();

    HWND Window() const { return window_; }
    WORD SheetCount() const { return sheetCount_; }
    WORD PagesDone() const { return progress_.pagesDone; }
    bool TwoSided() const { return twoSided_; }
    bool Excluded(int sheet) const;
    // The strip's picture of a sheet; null until its first page is built.
    HDC ThumbContextOf(int sheet) const;
    DWORD hoverId = 0;

private:
    void LoadResources();
    void ReleaseObjects();
    void PlaceChildren();
    void FitDocumentName();
    void DrawSheetButtons(const DRAWITEMSTRUCT& item, int currentSheet);
    void DrawToolButtons(const DRAWITEMSTRUCT& item);
    void DrawBanner(const DRAWITEMSTRUCT& item);
    void DrawProgress(const DRAWITEMSTRUCT& item) const;
    void DrawThumb(HDC strip, HWND control, int sheet, int currentSheet) const;
    RECT ClientOf(UINT id) const;
    PreviewIconButton* ButtonOf(UINT id);

    HWND window_ = nullptr;
    DeviceContext* dc_ = nullptr;
    bool twoSided_ = false;
    DWORD keepPreview_ = 1;
    COLORREF shadowColour_ = 0, highlightColour_ = 0, faceColour_ = 0, captionColour_ = 0;
    HBRUSH tooltipBrush_ = nullptr;
    HBRUSH faceBrush_ = nullptr;
    HFONT font_ = nullptr;
    HDC bigViewContext_ = nullptr;
    HGDIOBJ bigViewOldBitmap_ = nullptr;
    HBITMAP bigViewBitmap_ = nullptr;
    RECT templateWindowRect_{}, templateClientRect_{};
    WORD newWidth_ = 0, newHeight_ = 0;
    PageBox pageBox_{0, 0};
    WORD sheetCount_ = 0;
    WORD copies_ = 1;
    bool collated_ = false;
    std::optional<ThumbnailStrip> strip_;
    std::vector<SheetThumb> sheetTable_;
    bool hasSheetTable_ = false;
    std::array<HWND, 5> leftThumbs_{};
    std::array<HWND, 5> rightThumbs_{};
    WCHAR friendlyName_[257]{};
    HICON excludedIcon_ = nullptr;
    HICON notReadyIcon_ = nullptr;
    HANDLE zoomInCursor_ = nullptr;
    HANDLE zoomOutCursor_ = nullptr;
    HBITMAP banner_ = nullptr;
    PreviewProgress progress_;
    PreviewIconButton printSheetButton_, skipSheetButton_, zoomInButton_, zoomOutButton_;
};

} // namespace qx::preview
