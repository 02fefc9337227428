#pragma once
// The pictures and texts the dispatcher draws into the items.
#include <string>

#include "ui/preview/preview_settings.h"

// Pictures into a memory DC already filled with the background colour.
void DrawDocumentPicture(HWND item, HDC dc, CPreviewSettings* settings);
void DrawLayoutPicture(HWND item, HDC dc, CPreviewSettings* settings);

// The numbered texts of the resource library, at most `capacity` - 1 characters.
std::u16string LoadText(WORD id, int capacity = 256);

// Paper measurements in 300-dpi dots as text; unit 1 inches, any other millimetres.
std::u16string FormatPaperMeasure(uint16_t dots, uint16_t unit);
std::u16string FormatPaperSize(uint16_t paperCode, uint16_t first, uint16_t second, uint16_t unit);
// The paper's name; a separator (not 0) goes before its "(", and the custom size is appended.
std::u16string LoadPaperName(WORD id, const CPreviewSettings* settings, WCHAR separator);
uint16_t PaperUnitsForCode(uint16_t paperCode);
bool LayoutTextId(int32_t kind, WORD* id, int32_t duplexView, int32_t mirror);
WORD QualityTextId(int32_t level);
// The two values of the poster's size in the output box and the layout text.
void PosterSize(const CPreviewSettings* settings, uint32_t* first, uint32_t* second);

// The texts of the document and output paper-size boxes.
std::u16string DocumentBoxText(const CPreviewSettings* settings);
std::u16string OutputBoxText(const CPreviewSettings* settings);

void DrawPaperNameText(HWND item, const CPreviewSettings* settings);
void DrawLayoutText(HWND item, const CPreviewSettings* settings);
void DrawSummaryPanel(HWND panel, const CPreviewSettings* settings, HWND fontWindow, const PREVIEWTARGETS* targets);
void DrawPreviewIcon(HWND item, HDC dc);

// The module's own resources and the panel bitmaps it holds during a call.
HINSTANCE PreviewInstance();
void SetPreviewInstance(HINSTANCE instance);
void DeletePanelBitmaps();
