#pragma once
// The watermark as the print lays it on the previewed page: the settings' paper as it lies,
// and the font size, angle and place of each character that the back end would print on it,
// in the page's units. The preview draws this at its own scale.
#include <string>
#include <vector>

#include "platform/window/wingdi.h"

class CDialogBase;
struct WATERMARKPREVIEW;

// The page's units: dots at the resolution the settings measure papers in.
inline constexpr WORD kPreviewPageResolution = 300;

struct PreviewPaper {
    double paperWidth = 0;
    double paperHeight = 0;
    double left = 0; // the printable area within the paper
    double top = 0;
    double width = 0;
    double height = 0;
};

// The paper of the owner's settings at `orientation` (1 portrait, 2 landscape); a Letter page
// without margins when the model cannot describe it.
PreviewPaper PaperForPreview(CDialogBase& owner, int orientation);

struct PreviewCharacter {
    WCHAR c;
    double x; // of the character's origin, within the printable area
    double y;
};

struct PreviewText {
    LOGFONTW font{};  // its height in the page's units
    std::vector<PreviewCharacter> characters;
};

// Fits the text to its line as the print does, measuring with fonts on `dc`.
PreviewText LayOutPreviewText(HDC dc, const WATERMARKPREVIEW& values, const PreviewPaper& paper, BYTE charset);
