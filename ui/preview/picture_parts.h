#pragma once
// The steps of the page pictures, shared between the layout of the sheets and the content of
// each page.
#include <optional>

#include "ui/preview/preview_draw.h"
#include "ui/preview/preview_settings.h"

// Sheet layout.
int StackDepthDocument(CPreviewSettings* s);
int StackDepthLayout(CPreviewSettings* s);
void DrawSheetStack(HDC dc, CPreviewSettings* s, RECT sheet, int margin, int column, int row);
void DrawSheetCells(HDC dc, CPreviewSettings* s, RECT sheet, int margin, int column, int row);
bool IsEnvelopeCode(uint16_t paperCode);

// The folded corner of a booklet sheet or the back of a two-sided sheet. The part of the
// corner that is folded away keeps what lay beneath the sheet while its content is drawn.
class FoldedCorner {
public:
    FoldedCorner(HDC dc, CPreviewSettings* s, RECT sheet);
    // The sheet filled white, less the folded-away corner.
    void Clip();
    // Puts back what the content drew over the folded-away corner and outlines the sheet.
    void Outline();

private:
    bool CutAway(int x, int y) const;
    // The sheet's outline less the corner; right and bottom edges moved in by `inset`.
    void DrawOutline(int inset, HGDIOBJ pen, HGDIOBJ brush) const;

    HDC dc_;
    CPreviewSettings* s_;
    RECT sheet_;
    bool folded_;
    bool left_;
    int side_;
    std::optional<OffscreenPicture> saved_;
};
bool HasFoldedCorner(const CPreviewSettings* s);
bool FoldOnLeft(const CPreviewSettings* s);
void DrawCornerFlap(HDC dc, CPreviewSettings* s, RECT sheet, int margin);
void DrawBindingMarks(HDC dc, CPreviewSettings* s, RECT sheet, int margin, int gap);

// Page content, in the page rectangle of the record, kept inside `clip`.
void DrawFirstPage(RECT clip, CPreviewSettings* s, HDC dc);
void DrawFollowingPage(RECT clip, CPreviewSettings* s, HDC dc);
enum class ChartForm { kFirstPage, kFollowingPage, kBanner };
void DrawBarChart(RECT clip, CPreviewSettings* s, HDC dc, ChartForm form);
void DrawPosterLetter(RECT clip, CPreviewSettings* s, HDC dc);
enum class NumberPlace { kTopLeft, kTopRight, kCentre };
void DrawPageNumber(RECT clip, CPreviewSettings* s, int number, NumberPlace place, HDC dc);
void DrawPageFrame(RECT rect, CPreviewSettings* s, HDC dc, bool posterForm);
void DrawEnvelope(CPreviewSettings* s, HDC dc);
void DrawWatermark(RECT clip, CPreviewSettings* s, HDC dc, bool rotated);
