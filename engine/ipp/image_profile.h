#pragma once
// Diagnostic dumps of the render pipeline: when the per-machine settings switch them on, the
// raster of each page is recorded at up to four points (front end, before and after
// halftoning, before the encapsulator) and written at the page end as ".ipp" images named
// directory + stage + page number + ".ipp". Printing never depends on them: every failure
// only drops that recording.
#include <array>
#include <memory>
#include <string>

#include "engine/ipp/ipp_capture.h"

class BITMAP_OBJ;

enum ImageProfileStage : WORD {
    kProfileFrontEnd = 0x1,
    kProfilePreHalftone = 0x2,
    kProfilePostHalftone = 0x4,
    kProfilePreEncapsulate = 0x8,
};

class ImageProfile {
public:
    // Reads the settings; nothing but "ImageProfile" when that is absent or 0.
    void SetUp();
    bool Enabled() const { return enabled != 0; }

    // At the page's graphics set-up: counts the page and starts its captures.
    void StartPage(const BITMAP_OBJ* colour, const BITMAP_OBJ* black, const BITMAP_OBJ* blackMask,
                   const DWORD* palette);
    void CaptureFrontEnd(const BITMAP_OBJ* colour, const BITMAP_OBJ* black);
    void CapturePreHalftone(const BITMAP_OBJ* colour, const BITMAP_OBJ* black, const BITMAP_OBJ* blackMask);
    void CapturePostHalftone(const KVRaster& raster);
    void CapturePreEncapsulate(const KVRaster& raster);
    // Writes every capture that holds rows, then deletes them all.
    void EndPage();

private:
    enum Band { kFrontColour, kFrontBlack, kHalftoneColour, kHalftoneBlack, kHalftoneMask, kBandCount };
    enum Raster { kPostHalftone, kPreEncapsulate, kRasterCount };

    bool Records(WORD stage) const { return enabled != 0 && (stages & stage) != 0; }
    std::string DumpPath(const char16_t* stage) const;
    void DropCaptures();

    SHORT enabled = 0;
    std::u16string directory;
    WORD pageCounter = 0;
    WORD stages = 0;
    std::array<std::unique_ptr<IPPCapture>, kBandCount> bands;
    std::array<std::unique_ptr<IPPRasterCapture>, kRasterCount> rasters;
};
