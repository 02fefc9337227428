#pragma once
// Recordings of one page's raster at one point of the render pipeline: band captures take
// whole band bitmaps, raster captures one halftoned output row at a time. Each fills an IPP
// image of 8400 rows (14 inches at 600 dpi) and is saved at the page end with the rows it got.
#include <memory>
#include <string>
#include <vector>

#include "engine/ipp/ipp_file.h"
#include "inc/halftone_contract.h"

class BITMAP_OBJ;

inline constexpr int32_t kCaptureEmpty = 0;
inline constexpr int32_t kCaptureRecording = 2;

struct IPPCapture {
    int32_t state = kCaptureEmpty;
    IPPImageFile file;
    int32_t rows = 0;
};

struct IPPRasterCapture {
    int32_t state = kCaptureEmpty;
    IPPImageFile file;
    int32_t rows = 0;
    // Per channel: for each sub-row, each bit plane, the raster row that carries it.
    std::vector<std::vector<WORD>> rowMap;
};

namespace qx::ipp {

inline constexpr DWORD kCaptureHeight = 8400;

// A band of several planes becomes an RGB image, one plane of one bit a black image, one
// plane of more bits a palette index image holding the 256 entries of `palette` (zeros
// when null). Null when there is no band or the image cannot be made.
std::unique_ptr<IPPCapture> StartBandCapture(const BITMAP_OBJ* band, const DWORD* palette);
// Appends the whole band unless it would fill the image; `invert` stores a black band with
// 1 for ink. A capture that cannot take its rows is dropped.
void AppendBand(std::unique_ptr<IPPCapture>& capture, const BITMAP_OBJ* band, bool invert);

// The first row lays the image out from the raster's planes; every row is appended until
// the image is full. A capture that cannot be laid out or paged is dropped.
void AppendRasterRow(std::unique_ptr<IPPRasterCapture>& capture, const KVRaster& raster);

// Saves the recorded rows under `path`; nothing when none were recorded. Failures are silent.
void WriteCapture(IPPCapture* capture, const std::string& path);
void WriteCapture(IPPRasterCapture* capture, const std::string& path);

} // namespace qx::ipp
