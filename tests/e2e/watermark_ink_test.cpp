// The watermark as it prints: blank pages through the graphics back end with only a
// watermark on them, read back from the job's bytes. Every character's ink is the glyph
// FreeType draws for it at the same size and angle, whole: the glyph's pixels are inked and
// no ink lies away from the glyphs.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_test_support.h"
#include "kmd/default_record.h"
#include "platform/gdi/font_files.h"
#include "tests/e2e/backend_job.h"
#include "tests/support/ink_levels.h"

namespace {

constexpr char16_t kPrinter[] = u"QX7 watermark";
constexpr SHORT kCardPaper = 267;
constexpr WORD kHorizontal = 0x1000;
constexpr WORD kCustomAngle = 0x2000;
constexpr WORD kFirstPageOnly = 0x400;
constexpr char16_t kText[] = u"HEX";
constexpr WORD kPoints = 36;

// Glyph pixels may land this far from where FreeType puts them (the edges of a glyph round
// differently in the driver's cell and in the reference).
constexpr int kSlack = 2;
constexpr double kLeastCovered = 0.9;

struct Mask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> on;

    Mask(int w, int h) : width(w), height(h), on(size_t(w) * size_t(h), 0) {}
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && on[size_t(y) * width + x]; }
    void Set(int x, int y)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            on[size_t(y) * width + x] = 1;
    }
    size_t Count() const { return size_t(std::count(on.begin(), on.end(), 1)); }
};

// Where any ink lies on a page, at the colour resolution.
Mask InkMask(const qx::test::InkLevels& page)
{
    Mask mask(int(page.Width()), int(page.Height()));
    // A row of each ink at a time, only its blocks of eight dots with ink looked at, through
    // pointers: the sanitizers' build keeps every call a call.
    const uint32_t width = page.Width();
    std::vector<unsigned> levels(width);
    const uint32_t blocks = (width + 7) / 8;
    std::vector<uint8_t> inkedBlocks(blocks);
    const unsigned* level = levels.data();
    uint8_t* inked = inkedBlocks.data();
    for (uint32_t y = 0; y < page.Height(); ++y) {
        uint8_t* on = mask.on.data() + size_t{y} * width;
        for (int ink = 0; ink < 4; ++ink) {
            std::fill(inkedBlocks.begin(), inkedBlocks.end(), uint8_t{0});
            page.LevelRow(ink, y, levels.data(), width, inked);
            for (uint32_t block = 0; block < blocks; ++block)
                if (inked[block] != 0)
                    for (uint32_t x = block * 8; x < width && x < block * 8 + 8; ++x)
                        on[x] |= level[x] > 0 ? 1 : 0;
        }
    }
    return mask;
}

// A character as FreeType draws it, turned `degrees` anticlockwise: the pixels at least half
// covered, with their centre of mass.
struct Glyph {
    std::vector<std::pair<int, int>> pixels;
    double cx = 0, cy = 0;
};

class Reference {
public:
    Reference(int emPixels, double degrees)
    {
        const auto file = qx::gdi::FindFontFile(u"Arial", false, false);
        if (!file || FT_Init_FreeType(&library_) != 0 || FT_New_Face(library_, file->path.c_str(), 0, &face_) != 0)
            return;
        FT_Set_Pixel_Sizes(face_, 0, FT_UInt(emPixels));
        const double a = degrees * std::numbers::pi / 180.0;
        FT_Matrix turn{FT_Fixed(std::lround(std::cos(a) * 65536)), FT_Fixed(std::lround(-std::sin(a) * 65536)),
                       FT_Fixed(std::lround(std::sin(a) * 65536)), FT_Fixed(std::lround(std::cos(a) * 65536))};
        FT_Set_Transform(face_, &turn, nullptr);
    }
    ~Reference()
    {
        if (face_ != nullptr)
            FT_Done_Face(face_);
        if (library_ != nullptr)
            FT_Done_FreeType(library_);
    }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    bool Loaded() const { return face_ != nullptr; }

    Glyph Of(char16_t c) const
    {
        Glyph glyph;
        if (FT_Load_Char(face_, c, FT_LOAD_RENDER) != 0)
            return glyph;
        const FT_Bitmap& bitmap = face_->glyph->bitmap;
        for (unsigned y = 0; y < bitmap.rows; ++y)
            for (unsigned x = 0; x < bitmap.width; ++x)
                if (bitmap.buffer[y * unsigned(bitmap.pitch) + x] >= 128) {
                    glyph.pixels.emplace_back(int(x), int(y));
                    glyph.cx += x;
                    glyph.cy += y;
                }
        if (!glyph.pixels.empty()) {
            glyph.cx /= double(glyph.pixels.size());
            glyph.cy /= double(glyph.pixels.size());
        }
        return glyph;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// The groups of ink no further than 2 * kSlack apart: one per character of a well spaced
// text. Each with its pixels' centre of mass, in order along a line at `degrees`.
struct Group {
    double cx = 0, cy = 0;
    size_t pixels = 0;
};

std::vector<Group> InkGroups(const Mask& ink, double degrees)
{
    std::vector<int> label(ink.on.size(), -1);
    std::vector<Group> groups;
    for (int start = 0; start < int(ink.on.size()); ++start) {
        if (!ink.on[size_t(start)] || label[size_t(start)] >= 0)
            continue;
        Group& group = groups.emplace_back();
        std::vector<int> pending{start};
        label[size_t(start)] = int(groups.size() - 1);
        while (!pending.empty()) {
            const int at = pending.back();
            pending.pop_back();
            const int x = at % ink.width, y = at / ink.width;
            group.cx += x;
            group.cy += y;
            ++group.pixels;
            for (int dy = -2 * kSlack; dy <= 2 * kSlack; ++dy)
                for (int dx = -2 * kSlack; dx <= 2 * kSlack; ++dx) {
                    if (!ink.At(x + dx, y + dy))
                        continue;
                    const size_t next = size_t(y + dy) * size_t(ink.width) + size_t(x + dx);
                    if (label[next] < 0) {
                        label[next] = label[size_t(start)];
                        pending.push_back(int(next));
                    }
                }
        }
        group.cx /= double(group.pixels);
        group.cy /= double(group.pixels);
    }
    const double a = degrees * std::numbers::pi / 180.0;
    std::ranges::sort(groups, {}, [&](const Group& g) { return g.cx * std::cos(a) - g.cy * std::sin(a); });
    return groups;
}

// A glyph laid where it best meets the ink, near the centre of its group.
struct Placed {
    int x = 0, y = 0;
    size_t inked = 0;
};

Placed Place(const Glyph& glyph, const Group& group, const Mask& ink)
{
    Placed best;
    const int x0 = int(std::lround(group.cx - glyph.cx)), y0 = int(std::lround(group.cy - glyph.cy));
    for (int dy = -kSlack; dy <= kSlack; ++dy)
        for (int dx = -kSlack; dx <= kSlack; ++dx) {
            size_t inked = 0;
            for (const auto& [x, y] : glyph.pixels)
                inked += ink.At(x0 + dx + x, y0 + dy + y) ? 1 : 0;
            if (inked > best.inked || (inked == best.inked && dx == 0 && dy == 0))
                best = {x0 + dx, y0 + dy, inked};
        }
    return best;
}

// The distance from the first character's ink to the last's, on the first text of a sheet.
double TextLength(const Mask& ink, double degrees)
{
    const std::vector<Group> groups = InkGroups(ink, degrees);
    const size_t last = std::u16string_view(kText).size() - 1;
    return groups.size() > last ? std::hypot(groups[last].cx - groups[0].cx, groups[last].cy - groups[0].cy) : 0;
}

// Checks each character of `copies` texts against the page's ink; returns the ink left away
// from every glyph (widened by kSlack).
size_t StrayInk(const Mask& ink, const Reference& reference, double degrees, size_t copies)
{
    const std::vector<Group> groups = InkGroups(ink, degrees);
    std::u16string text;
    for (size_t i = 0; i < copies; ++i)
        text += kText;
    EXPECT_EQ(groups.size(), text.size()) << "ink groups, one per character";
    Mask near(ink.width, ink.height);
    for (size_t i = 0; i < std::min(groups.size(), text.size()); ++i) {
        SCOPED_TRACE(testing::Message() << "character " << i);
        const Glyph glyph = reference.Of(text[i]);
        const Placed placed = Place(glyph, groups[i], ink);
        EXPECT_GE(double(placed.inked), kLeastCovered * double(glyph.pixels.size()))
            << "of " << glyph.pixels.size() << " glyph pixels";
        for (const auto& [x, y] : glyph.pixels)
            for (int dy = -kSlack; dy <= kSlack; ++dy)
                for (int dx = -kSlack; dx <= kSlack; ++dx)
                    near.Set(placed.x + x + dx, placed.y + y + dy);
    }
    size_t stray = 0;
    for (size_t at = 0; at < ink.on.size(); ++at)
        stray += ink.on[at] && !near.on[at] ? 1 : 0;
    return stray;
}

class WatermarkInk : public testing::Test {
protected:
    static void SetUpTestSuite() { qx::engine::test::InstallPrinter(kPrinter, u"KV QX7 Series Printer"); }

    // Black text on a card at draft quality.
    PRIVDEVMODE Watermarked(WORD settings, BYTE nup) const
    {
        PRIVDEVMODE record = kmdtest::LetterRecord();
        record.pdmPrintQuality = 0;
        record.dm.dmPaperSize = kCardPaper;
        record.pdmPaperSizeCopy = kCardPaper;
        record.pdmTargetPaper = kCardPaper;
        if (nup != 0) {
            record.pdmLayout = kLayoutPagesPerSheet;
            record.pdmNup = nup;
        }
        record.pdmFlags |= kJobFlagWatermark;
        record.pdmWatermarkFlags = settings;
        record.pdmWatermarkColor = 0;
        record.pdmWatermarkStyle = 0;
        record.pdmWatermarkSize = kPoints;
        qx::e2e::SetWatermarkWords(record, u"Arial", kText);
        const std::optional<PRIVDEVMODE> prepared = printer_.Prepared(record);
        EXPECT_TRUE(prepared.has_value());
        return prepared.value_or(record);
    }

    qx::e2e::BackEndPrinter printer_{kPrinter, QX_TEST_DRIVER_DIR};
};

// A 2-up sheet turns a quarter to the right and shrinks both pages into it, each with its
// watermark: its glyphs are compared at the size the text's length says, their shapes stay
// the same.
TEST_F(WatermarkInk, EachCharacterPrintsWhole)
{
    struct Case {
        const char* name;
        WORD settings;
        double degrees; // of the text on the sheet
        BYTE nup;
        std::vector<size_t> texts; // per sheet of a two-page document
    };
    const Case cases[] = {
        {"horizontal, every page", kHorizontal, 0, 0, {1, 1}},
        {"at 30 degrees, every page", kCustomAngle | 30, 30, 0, {1, 1}},
        {"horizontal, first page only", kHorizontal | kFirstPageOnly, 0, 0, {1, 0}},
        {"at 30 degrees, first page only", kCustomAngle | 30 | kFirstPageOnly, 30, 0, {1, 0}},
        {"at 30 degrees, 2-up", kCustomAngle | 30, 30 - 90, 0x01, {2}},
    };
    double wholeLength = 0; // of the text on a whole page at 30 degrees
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qx::e2e::JobOutcome outcome = printer_.Print(Watermarked(c.settings, c.nup), 2);
        ASSERT_TRUE(outcome.ended);
        const auto components = qx::test::RasterComponents(outcome.bytes);
        ASSERT_FALSE(components.empty());
        const uint16_t dpi = components.back().xResolution;
        const auto rowBytes = qx::test::PlaneRowBytes(components, 8 * dpi, dpi);
        const qx::test::DecodedJob job = qx::e2e::Decoded(outcome.bytes, rowBytes);
        ASSERT_EQ(job.pages.size(), c.texts.size());
        const Mask first = InkMask(qx::test::InkLevels(job.pages[0], rowBytes));
        double em = kPoints * dpi / 72.0;
        if (c.nup == 0 && c.degrees != 0)
            wholeLength = TextLength(first, c.degrees);
        if (c.nup != 0) {
            ASSERT_GT(wholeLength, 0);
            em *= TextLength(first, c.degrees) / wholeLength;
        }
        const Reference reference(int(std::lround(em)), c.degrees);
        ASSERT_TRUE(reference.Loaded());
        for (size_t sheet = 0; sheet < job.pages.size(); ++sheet) {
            SCOPED_TRACE(testing::Message() << "sheet " << sheet + 1);
            const Mask ink = sheet == 0 ? first : InkMask(qx::test::InkLevels(job.pages[sheet], rowBytes));
            if (c.texts[sheet] != 0)
                EXPECT_EQ(StrayInk(ink, reference, c.degrees, c.texts[sheet]), 0u);
            else
                EXPECT_EQ(ink.Count(), 0u);
        }
    }
}

} // namespace
