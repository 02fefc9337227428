#pragma once
// The pages of the service jobs: a 300-dpi picture of four one-bit ink planes (black, cyan,
// magenta, yellow) drawn from the named pattern of the job source, and its raster commands.
#include <array>
#include <string>
#include <vector>

#include "services/gen/source_text.h"

namespace qx::svcgen {

enum Ink { kBlack, kCyan, kMagenta, kYellow, kInkCount };

class InkPage {
public:
    InkPage(int width, int height);

    // Covers the dots of the box with `ink` wherever the 4 x 4 ordered dither of `percent`
    // sets a dot (100: every dot).
    void Fill(int x, int y, int w, int h, Ink ink, int percent = 100);
    // A letter or digit of the 5 x 7 glyph set, each glyph dot `scale` dots square.
    void Glyph(int x, int y, char c, int scale, Ink ink);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The page's raster rows: compression method 2, one row per plane, blank rows skipped.
    Bytes Raster() const;

private:
    bool Row(int y, Ink ink, std::vector<uint8_t>& bits) const;

    int width_;
    int height_;
    std::array<std::vector<uint8_t>, kInkCount> planes_;
};

// One parameter line of a page: a letter and its values ("set A K C", "patch B 40 0 60").
struct PageItem {
    char letter = 0;
    std::vector<std::string> values;
};

// Draws the named pattern; throws SourceError for an unknown one or bad items.
void DrawPattern(InkPage& page, const std::string& pattern, const std::vector<PageItem>& items,
                 const SourceLine& line);

} // namespace qx::svcgen
