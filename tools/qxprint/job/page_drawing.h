#pragma once
// Pages drawn the way an application draws them, with drawing calls on the job, inside the
// page's printable area.
#include <memory>

#include "platform/host/job.h"
#include "tools/qxprint/document/images/rgb_image.h"
#include "tools/qxprint/document/text/text_layout.h"

namespace qx::print {

// The printable area of a page in device pixels, and the device resolution.
struct PageArea {
    LONG width = 0;
    LONG height = 0;
    SIZE resolution{300, 300};

    static PageArea Of(const qx::host::Job& job);
    // An em height of `points` at the vertical resolution.
    LONG Points(double points) const;
};

// The image as a bottom-up-free 24-bit source bitmap (blue, green, red), rows padded to 4 bytes.
qx::host::Image SourceBitmap(const RgbImage& image);

// The largest rectangle of the image's shape that fits the area, centred.
RECTL FittedRect(const PageArea& area, uint32_t width, uint32_t height);

// Draws the bitmap fitted to the area; the page holds on to it until the page is played.
void DrawImagePage(qx::host::Job& job, const PageArea& area, std::shared_ptr<const qx::host::Image> image);

struct TextStyle {
    qx::host::FontSpec font;
    LONG lineHeight = 0;
    RECTL block{}; // where the lines go, in the printable area
};

// The face and size of text files: Liberation Mono (the stand-in for Courier New), 10 points,
// in a block centred on the printable area with margins of its own (three quarters of an
// inch, less on small papers).
TextStyle TextFileStyle(const PageArea& area);
size_t LinesPerPage(const TextStyle& style);
void DrawTextPage(qx::host::Job& job, const std::vector<DrawnLine>& lines, const TextStyle& style);

} // namespace qx::print
