#pragma once
// What each export reads from its own input (settings image, job record or device context),
// gathered so that one set of steps turns any of them into the preview record.
#include <cstdint>

#include "ui/preview/preview_settings.h"

class VPCapabilities;

struct PreviewSource {
    uint16_t orientation; // 2 landscape
    uint32_t tileMask;
    uint16_t units;
    uint16_t mediaType;
    uint16_t copies;
    uint16_t paperCode;
    uint16_t targetPaper;
    uint16_t customWidth;
    uint16_t customHeight;
    // The paper's own size, used when the capabilities cannot give it.
    uint32_t paperWidth;
    uint32_t paperLength;
    uint16_t quality;
    uint16_t colorMode;
    uint16_t layout;
    uint16_t scale;
    uint16_t posterSize;
    uint8_t nup;
    uint16_t pageOrder;
    uint16_t flags;
    uint16_t duplex;
    bool withWatermark; // the source carries watermark fields
    uint16_t watermarkFlags;
    uint32_t watermarkColor;
    uint16_t watermarkSize;
    uint16_t watermarkStyle;
    // Unaligned UTF-16 text inside the source, at most so many characters, maybe unterminated.
    const void* watermarkFace;
    int watermarkFaceChars;
    const void* watermarkText;
    int watermarkTextChars;
    bool twoTilesForHalfLayouts; // the device context shows layouts 256 and 512 as two tiles
    bool fillPaperNames;
};

// Steps shared by the exports: the record from the source, with paper sizes from the model's
// capabilities when there are any.
void FillPreviewSettings(const PreviewSource& source, VPCapabilities* capabilities, CPreviewSettings* settings);
