/*
 * Draws a service page into one plane per ink and turns the planes into printer raster commands.
 * DrawPattern picks a pattern by name, the pattern places bars, patches and glyphs, and all of
 * these end in InkPage::Fill, which clips to the page, dithers and sets dots. Raster then walks
 * the page from top to bottom, has Row pack each plane's row into bits and compresses them. Dots
 * are set and not cleared, so the drawing order does not matter and overlapping inks both stay.
 */
#include "services/gen/pages.h"

#include <string_view>

#include "engine/raster/raster_compress.h"

namespace qx::svcgen {
namespace {

// 5 x 7 glyphs, one string of five '#'/'.' per row.
struct GlyphRows {
    char c;
    std::array<std::string_view, 7> rows;
};

// Glyph looks characters up here; one that is not listed, such as '6' or 'J', draws nothing and
// raises no error, so a page with more set or patch letters needs more rows here.
constexpr GlyphRows kGlyphs[] = {
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
};

// Dither thresholds, each of 0 to 15 once, so that a percentage sets about that share of a 4 x 4
// cell.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

Ink InkNamed(const std::string& name, const SourceLine& line)
{
    // The position in this string becomes the Ink value, so its order has to match the enum: "M"
    // is found at 2, which is kMagenta.
    constexpr std::string_view kNames = "KCMY";
    const size_t at = name.size() == 1 ? kNames.find(name[0]) : std::string_view::npos;
    if (at == std::string_view::npos)
        Fail(line, "an ink is K, C, M or Y: " + name);
    return static_cast<Ink>(at);
}

// Alignment: each set a row of five patterns numbered 1 to 5. A pattern is lines of the
// set's first ink above lines of its second, the lower lines shifted by -2 to 2 steps of
// two dots: in pattern 3 they line up when the heads are aligned.
constexpr int kSetHeight = 150;
constexpr int kPatternWidth = 300;
constexpr int kPatternGap = 120;
constexpr int kLabelWidth = 200;

void AlignmentPattern(InkPage& page, int x, int y, Ink upper, Ink lower, int shift)
{
    // Twenty lines, 3 dots wide and 15 apart. A shift of 2 moves the lower ones by 4 dots, less
    // than half the pitch, so each stays nearest to its own upper line.
    for (int line = 0; line + 3 <= kPatternWidth; line += 15) {
        page.Fill(x + line, y, 3, 50, upper);
        page.Fill(x + line + 2 * shift, y + 50, 3, 50, lower);
    }
}

void SetLabel(InkPage& page, int y, char letter) { page.Glyph(40, y + 20, letter, 8, kBlack); }

void Alignment(InkPage& page, const std::vector<PageItem>& items, const SourceLine& line, bool check)
{
    int y = 30;
    for (const PageItem& set : items) {
        if (set.values.size() != 2)
            Fail(line, "set <letter> <upper ink> <lower ink>");
        const Ink upper = InkNamed(set.values[0], line), lower = InkNamed(set.values[1], line);
        SetLabel(page, y, set.letter);
        // The check page draws only k = 2, the unshifted middle pattern, where it stands in the
        // full row (x = 200 + 2 * 420 = 1040), and without its number.
        for (int k = check ? 2 : 0; k < (check ? 3 : 5); ++k) {
            const int x = kLabelWidth + k * (kPatternWidth + kPatternGap);
            AlignmentPattern(page, x, y, upper, lower, k - 2);
            if (!check)
                page.Glyph(x + kPatternWidth / 2 - 10, y + 108, static_cast<char>('1' + k), 4, kBlack);
        }
        y += kSetHeight;
    }
}

// Calibration: patches in rows of three, each the three colour inks at the given
// percentages, its letter below it.
void Calibration(InkPage& page, const std::vector<PageItem>& items, const SourceLine& line)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const PageItem& patch = items[i];
        if (patch.values.size() != 3)
            Fail(line, "patch <letter> <cyan %> <magenta %> <yellow %>");
        // The fifth patch (i = 4) is in column 1 of row 1, at x = 900 and y = 620. The row pitch
        // of 560 leaves 140 dots below a patch for its letter.
        const int x = 150 + int(i % 3) * 750, y = 60 + int(i / 3) * 560;
        for (int ink = kCyan; ink <= kYellow; ++ink) {
            const uint32_t percent = Number(patch.values[size_t(ink - kCyan)], line);
            if (percent > 100)
                Fail(line, "a percentage above 100");
            // The inks share one dither cell, so the dots of a lower percentage lie on those of a
            // higher one: at 40 0 60, the 7 cyan dots of a cell fall on 7 of its 10 yellow dots.
            page.Fill(x, y, 600, 420, static_cast<Ink>(ink), int(percent));
        }
        page.Glyph(x + 280, y + 450, patch.letter, 6, kBlack);
    }
}

// Nozzle check: per ink a band of short dashes stepping down in eight rows, one dash per
// nozzle group, so a missing dash shows a blocked group.
void NozzleCheck(InkPage& page)
{
    for (int ink = kBlack; ink < kInkCount; ++ink) {
        // A band is 7 * 8 + 12 = 68 dots high and so fits the pitch of 90; the last one ends at
        // row 378, and a lower page would clip it.
        const int top = 40 + ink * 90;
        for (int i = 0; i * 24 + 40 < page.Width() - 40; ++i)
            page.Fill(40 + i * 24, top + (i % 8) * 8, 4, 12, static_cast<Ink>(ink));
    }
}

} // namespace

// A plane holds one byte per dot, 0 or 1, at y * width + x.
InkPage::InkPage(int width, int height) : width_(width), height_(height)
{
    for (auto& plane : planes_)
        plane.assign(size_t(width) * height, 0);
}

// Thresholds follow page coordinates, not the corner of the box, so adjoining boxes of one
// percentage meet without a seam. At 50 percent the thresholds below 8 pass, 8 dots of 16; at 0
// none does, and at 100 even 15 does (1500 < 1600).
void InkPage::Fill(int x, int y, int w, int h, Ink ink, int percent)
{
    // The bounds are clipped before the loops, so a box partly or wholly off the page is allowed,
    // and row and column stay valid as indexes.
    for (int row = std::max(y, 0); row < std::min(y + h, height_); ++row)
        for (int column = std::max(x, 0); column < std::min(x + w, width_); ++column)
            if (kBayer[row % 4][column % 4] * 100 < percent * 16)
                planes_[ink][size_t(row) * width_ + column] = 1;
}

void InkPage::Glyph(int x, int y, char c, int scale, Ink ink)
{
    for (const GlyphRows& glyph : kGlyphs) {
        if (glyph.c != c)
            continue;
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (glyph.rows[size_t(row)][size_t(column)] == '#')
                    Fill(x + column * scale, y + row * scale, scale, scale, ink);
    }
}

bool InkPage::Row(int y, Ink ink, std::vector<uint8_t>& bits) const
{
    // Cleared first because Raster reuses the vector. Dots fill a byte from its high bit: x = 9
    // sets 0x40 in byte 1, and a width of 10 takes 2 bytes.
    bits.assign(size_t(width_ + 7) / 8, 0);
    bool any = false;
    for (int x = 0; x < width_; ++x) {
        if (planes_[ink][size_t(y) * width_ + x]) {
            bits[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
            any = true;
        }
    }
    return any;
}

Bytes InkPage::Raster() const
{
    Bytes out;
    const auto text = [&](const std::string& s) { out.insert(out.end(), s.begin(), s.end()); };
    std::array<std::vector<uint8_t>, kInkCount> rows;
    std::vector<uint8_t> packed;
    int blank = 0;
    for (int y = 0; y < height_; ++y) {
        bool any = false;
        // Row stands before `any` so that it runs for each ink; the other way round, the short
        // circuit would leave an earlier row's bits in the later planes.
        for (int ink = 0; ink < kInkCount; ++ink)
            any = Row(y, static_cast<Ink>(ink), rows[size_t(ink)]) || any;
        if (!any) {
            ++blank;
            continue;
        }
        // Blank rows are gathered into one skip, sent before the next inked row so that this row
        // lands at its own height.
        if (blank > 0)
            text("\033*b" + std::to_string(blank) + "Y");
        blank = 0;
        // A row with ink in one plane still sends all four, since the planes are told apart by
        // their order: V passes a plane on, and W passes the last one and ends the row.
        for (int ink = 0; ink < kInkCount; ++ink) {
            packed.resize(CompressMode2Bound(rows[size_t(ink)].size()));
            const int32_t size = CompressMode2(rows[size_t(ink)], packed);
            text("\033*b" + std::to_string(size) + (ink + 1 == kInkCount ? "W" : "V"));
            out.insert(out.end(), packed.begin(), packed.begin() + size);
        }
    }
    if (blank > 0)
        text("\033*b" + std::to_string(blank) + "Y"); // the page keeps its whole height
    return out;
}

void DrawPattern(InkPage& page, const std::string& pattern, const std::vector<PageItem>& items,
                 const SourceLine& line)
{
    if (pattern == "nozzle-check")
        NozzleCheck(page);
    else if (pattern == "alignment" || pattern == "alignment-check")
        Alignment(page, items, line, pattern == "alignment-check");
    else if (pattern == "calibration")
        Calibration(page, items, line);
    else
        Fail(line, "unknown page pattern " + pattern);
}

} // namespace qx::svcgen
