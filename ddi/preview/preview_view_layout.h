#pragma once
// The geometry of the preview dialog: its size on the screen, where each control goes when the
// dialog is resized (by the anchor flags in the low six bits of its id), the thumbnail strip's
// index-to-sheet mapping, the page box of the large view, the progress bar and how much of a
// long document name fits.
#include <optional>

#include "ddi/preview/preview_controls.h"
#include "platform/win/types.h"

namespace qx::preview {

struct DialogPlacement {
    LONG x, y;
    LONG width, height;
    bool operator==(const DialogPlacement&) const = default;
};

// Three quarters of the screen's height (nine tenths on a screen of 480 lines or fewer), the
// template's shape, at most 1000 wide, centred.
DialogPlacement PlaceDialog(LONG screenWidth, LONG screenHeight, const RECT& templateWindow);

// The template's client rectangle and the dialog's new client size.
struct ResizeFrame {
    RECT templateClient;
    LONG newWidth, newHeight;
};

// Moves the controls one by one, in the template's order: on a one-sided job the strip narrows
// to one column in its middle and its thumbnails and scroll bar follow it.
class ChildPlacer {
public:
    ChildPlacer(const ResizeFrame& frame, bool twoSided) : frame_(frame), twoSided_(twoSided) {}
    // The control's new rectangle (client coordinates) from its template rectangle.
    RECT Place(UINT id, const RECT& rect);

private:
    ResizeFrame frame_;
    bool twoSided_;
    LONG stripLeft_ = 0, stripRight_ = 0;
};

// The rectangle the anchor flags alone give: bits 0-3 keep the left edge, the right gap, the
// top and the bottom gap; bits 4 and 5 keep the width and the height.
RECT AnchorRect(UINT id, const RECT& rect, const ResizeFrame& frame);

// The thumbnail strip: five rows, one column on a one-sided job, fronts left and backs right on
// a two-sided one; with copies shown every sheet appears once per copy.
class ThumbnailStrip {
public:
    ThumbnailStrip(bool twoSided, WORD pageCount, WORD sheetCount, WORD copies, bool collated);
    void ShowCopies(bool shown) { copiesShown_ = shown ? copies_ : WORD{1}; }
    WORD CopiesShown() const { return copiesShown_; }
    WORD Total() const;
    // The scroll range's top: 0 when everything fits in five rows.
    WORD ScrollMax() const;
    // False (nothing changes) for a position past the thumbnails.
    bool SetFirst(WORD position);
    WORD First() const { return first_; }
    // -1 when no sheet of the table is there.
    int SheetOfIndex(int index) const;
    int SheetOfThumbnail(UINT id) const;
    // The sheet the right column shows beside a left-column sheet; -1 when none.
    int RightSheetOf(int leftSheet) const;

private:
    int Checked(int sheet) const { return sheet >= 0 && sheet < sheetCount_ ? sheet : -1; }
    bool twoSided_;
    WORD evenPageCount_;
    WORD sheetCount_;
    WORD copies_;
    bool collated_;
    WORD copiesShown_ = 1;
    WORD first_ = 0;
};

// Pages built and the bands of the page being built, in percent.
struct PreviewProgress {
    WORD pageCount = 0;
    WORD pagesDone = 0;
    WORD pagePercent = 0;
    WORD bandPercent = 0;

    void CountPageDone();
    // True while the page is not complete: the bar is redrawn without erasing.
    bool SetBandProgress(WORD band, WORD bands);
};

struct PageBox {
    WORD width, height;
    bool operator==(const PageBox&) const = default;
};

// The job's largest paper (1/2400 inch) fitted into the large view's room, keeping its shape on
// a screen whose pixels are not square.
PageBox FitPageBox(LONG roomWidth, LONG roomHeight, DWORD pixelsPerInchX, DWORD pixelsPerInchY, DWORD paperWidth,
                   DWORD paperHeight);

// The paper of a page of the page box's scale (w × h), centred in the control's client area.
RECT PaperRect(const RECT& client, LONG paperWidth, LONG paperHeight);

// The filled part of the progress bar inside its sunken edge; empty once every page is built.
RECT ProgressBar(const RECT& client, WORD pagePercent, WORD bandPercent, WORD pageCount);

// Characters of a name of `length` measuring `textWidth` that fit in three quarters of `room`.
WORD NameCharsThatFit(WORD length, LONG textWidth, LONG room);

} // namespace qx::preview
