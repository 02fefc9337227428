#pragma once
// The one record every preview export fills from its source and every picture and text of the
// preview reads: what to show (entry fields) and where the renderer is (working fields).
#include <cstdint>

#include "inc/preview_targets.h"
#include "platform/window/wingdi.h"
#include "platform/window/winuser.h"

enum PictureKind : int32_t {
    PK_NORMAL = 0,
    PK_FIT = 1,
    PK_SCALE = 2,
    PK_BANNER = 3,
    PK_POSTER = 4,
    PK_NUP = 5,
    PK_BOOKLET = 6,
};

inline constexpr int kGridSide = 5;
inline constexpr int kGridCells = kGridSide * kGridSide;
inline constexpr int kFaceNameChars = 128;
inline constexpr int kWatermarkTextChars = 255;

struct CPreviewSettings {
    int32_t sheetOrientation; // 0 portrait, 1 landscape
    int32_t sheetColumns;
    int32_t sheetRows;
    int32_t sheetGapDivisor;
    int32_t pageOrientation;
    int32_t cellColumns;
    int32_t cellRows;
    int32_t cellGapDivisor;
    int32_t qualityLevel;
    int32_t colorMode; // 0 colour, 1 greyscale, 3 sepia
    int32_t pictureKind;
    uint16_t scalePercent;
    int32_t posterIndex;
    int32_t nupIndex;
    int32_t pageOrder;
    int16_t pageNumbers[kGridCells];
    int32_t bookletBinding;
    int32_t mirror;
    int32_t pageBorders;
    int32_t duplexView;
    int32_t clientWidth;
    int32_t clientHeight;
    uint32_t tileMask;
    uint16_t units; // 1 inches, else millimetres
    int32_t pictureMode; // 0 document picture, 1 layout picture
    float relativeScale;
    uint16_t mediaType;
    uint16_t copies;
    int32_t savedDuplexView;
    int32_t savedPictureKind;
    int32_t savedDocumentWidth;
    int32_t savedDocumentHeight;
    int32_t savedNupIndex;
    int32_t savedSheetOrientation;
    int32_t stackDrawn;
    int32_t singlePrintableArea;
    int16_t sheetCounter;
    LOGFONTW pageNumberFont;
    int32_t contentRotated;
    COLORREF background;
    int32_t watermarkOn;
    int32_t watermarkDiagonal;
    uint16_t watermarkAngle;
    int32_t watermarkFirstPageOnly;
    COLORREF watermarkColor;
    int16_t watermarkSize;
    int16_t watermarkStyle;
    WCHAR watermarkFace[kFaceNameChars];
    WCHAR watermarkText[kWatermarkTextChars];
    int32_t layoutPicture;
    int32_t cornerClip;
    uint32_t documentWidth;
    uint32_t documentHeight;
    uint16_t documentPaperCode;
    uint16_t documentNameId;
    uint32_t cellWidth;
    uint32_t cellHeight;
    uint32_t cellGap;
    uint32_t outputWidth;
    uint32_t outputHeight;
    uint16_t outputPaperCode;
    uint16_t outputNameId;
    uint32_t layoutTotalWidth;
    uint32_t layoutTotalHeight;
    uint32_t sheetGap;
    uint32_t printableWidth;
    uint32_t printableHeight;
    RECT printable;
    uint32_t printableRectWidth;
    uint32_t printableRectHeight;
    int32_t sheetFlags[kGridCells];
    int32_t pageLeft;
    int32_t pageTop;
    int32_t pageRight;
    int32_t pageBottom;
    int32_t pageWidth;
    int32_t pageHeight;
    int32_t pageMargin;
    int32_t cellFlags[kGridCells];
};

// Every sheet and cell shown, no corner clip.
void InitPreviewFlags(CPreviewSettings* settings);

// The item dispatcher: draws the items the mask names into the dialog's items base + n.
void DrawPreviewItems(HWND dialog, WORD base, WORD mask, const PREVIEWTARGETS* targets, CPreviewSettings* settings);
