#pragma once
// The state of a picture while its bands arrive: per render plane the vertical step through
// the source rows and the source pixels of each picture column; the column sums of the row
// being made.
#include <vector>

#include "ddi/preview/preview_pixel.h"
#include "platform/win/types.h"

namespace qx::preview {

struct ScalerPlane {
    bool present = false;
    WORD sourceWidth = 0, sourceHeight = 0;
    WORD format = 0;
    // Source rows the picture row being made still takes.
    DWORD owed = 0;
    DWORD rowStep = 0, rowError = 0, rowRemainder = 0, rowDenominator = 0;
    // Source pixels summed into each picture column: sourceWidth / imageWidth, one more where
    // the column error carries.
    std::vector<WORD> columnCount;
};

struct PreviewScaler {
    WORD bandCount = 0;
    WORD bandsDone = 0;
    WORD rowsLeft = 0;
    DWORD rowBytes = 0;
    DWORD imageBytes = 0;
    BYTE* rowPointer = nullptr;
    ScalerPlane planes[2]; // colour, black
    PixelSettings pixel;
    const BYTE* palette = nullptr;
    std::vector<DWORD> sumRed, sumGreen, sumBlue;
};

} // namespace qx::preview
