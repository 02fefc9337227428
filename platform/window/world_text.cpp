// Text under world transforms: each glyph's outline goes through the DC's transform (and the
// font's escapement) and is filled one bit per pixel onto the canvas, placed by its pen
// position on the baseline. Underline, strike-out and an opaque background are quadrilaterals
// along the same baseline.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include "platform/gdi/font_files.h"
#include "platform/gdi/font_links.h"
#include "platform/window/glyph_cache.h"
#include "platform/window/world.h"

namespace qx::window {
namespace {

// Slant of simulated italics (x per unit of height) and the weight that bold simulation adds,
// as a share of the em.
constexpr double kItalicSlant = 0.2;
constexpr double kBoldShare = 1.0 / 32;
constexpr double kFarOff = 1e9;

// FreeType and its faces, one per font file, used under one lock.
struct Faces {
    FT_Library library = nullptr;
    std::map<std::string, FT_Face> byFile;
    std::mutex mutex;

    Faces() { FT_Init_FreeType(&library); }
    ~Faces()
    {
        for (auto& [file, face] : byFile)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FT_Face Open(const std::string& file, int index = 0)
    {
        const std::string key = file + "#" + std::to_string(index);
        if (auto found = byFile.find(key); found != byFile.end())
            return found->second;
        FT_Face face = nullptr;
        if (library == nullptr || FT_New_Face(library, file.c_str(), index, &face) != 0)
            return nullptr;
        return byFile.emplace(key, face).first->second;
    }
};

Faces& TheFaces()
{
    static Faces* faces = new Faces;
    return *faces;
}

// 2 × 2 matrices acting on column vectors.
struct Matrix {
    double a, b, c, d; // x' = a x + b y, y' = c x + d y
    Matrix operator*(const Matrix& m) const
    {
        return {a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c, c * m.b + d * m.d};
    }
};

FT_Fixed Fixed(double value)
{
    return static_cast<FT_Fixed>(std::lround(value * 65536.0));
}

// The face and style a logical font asks for.
struct Style {
    FT_Face face = nullptr;
    qx::gdi::FontKind kind = qx::gdi::FontKind::Swiss;
    bool bold = false;
    bool italic = false;
    double em = 0; // logical units
    bool simulateBold = false;
    bool simulateItalic = false;
    bool underline = false;
    bool strikeOut = false;
    double escapement = 0; // radians, counterclockwise
};

double EmOf(const LOGFONTW& font, FT_Face face)
{
    if (font.lfHeight < 0)
        return -static_cast<double>(font.lfHeight);
    if (font.lfHeight == 0)
        return 12;
    const double cell = static_cast<double>(face->ascender) - face->descender;
    return cell > 0 ? static_cast<double>(font.lfHeight) * face->units_per_EM / cell : font.lfHeight;
}

std::optional<Style> StyleOf(const LOGFONTW& font)
{
    const std::u16string_view face(font.lfFaceName, std::find(font.lfFaceName, font.lfFaceName + LF_FACESIZE, u'\0'));
    const bool bold = font.lfWeight >= 600, italic = font.lfItalic != 0;
    Style style;
    auto file = qx::gdi::FindFontFile(face, bold, italic);
    if (!file) {
        file = qx::gdi::FindFontFile(face, false, false);
        style.simulateBold = bold;
        style.simulateItalic = italic;
    }
    if (!file || (style.face = TheFaces().Open(file->path.string())) == nullptr)
        return std::nullopt;
    style.kind = file->kind;
    style.bold = bold;
    style.italic = italic;
    style.em = EmOf(font, style.face);
    if (!(style.em > 0 && style.em <= 32767))
        return std::nullopt;
    style.underline = font.lfUnderline != 0;
    style.strikeOut = font.lfStrikeOut != 0;
    style.escapement = font.lfEscapement / 10.0 * std::numbers::pi / 180.0;
    return style;
}

const LOGFONTW* SelectedFont(const Dc& dc)
{
    const GdiObject* object = Object(dc.state.font);
    if (object == nullptr || object->kind != ObjectKind::Font)
        object = Object(GetStockObject(DEFAULT_GUI_FONT));
    return object != nullptr ? &object->font : nullptr;
}

// One line of text on one DC: positions along the baseline (u to the right, v down across it)
// in logical units, mapped to the canvas.
class Run {
public:
    Run(Dc& dc, const Style& style, int x, int y) : dc_(dc), style_(style)
    {
        const double cs = std::cos(style.escapement), sn = std::sin(style.escapement);
        along_ = {cs, -sn};
        across_ = {sn, cs};
        const FT_Size_Metrics& m = style.face->size->metrics;
        ascent_ = m.ascender / 64.0;
        descent_ = -m.descender / 64.0;
        const UINT vertical = dc.state.textAlign & TA_BASELINE;
        const double v = vertical == TA_BASELINE ? 0 : vertical == TA_BOTTOM ? -descent_ : ascent_;
        origin_ = {x + v * across_.x, y + v * across_.y};
        const XFORM& w = dc.state.world;
        // Glyph space (y up) to logical (y down, turned by the escapement) to canvas (y down)
        // to FreeType's device space (y up).
        const Matrix toLogical{cs, -sn, -sn, -cs};
        const Matrix world{w.eM11, w.eM21, w.eM12, w.eM22};
        const Matrix flip{1, 0, 0, -1};
        glyphToDevice_ = flip * world * toLogical;
        if (style.simulateItalic)
            glyphToDevice_ = glyphToDevice_ * Matrix{1, kItalicSlant, 0, 1};
        deviceScale_ = std::sqrt(std::abs(static_cast<double>(w.eM11) * w.eM22 - static_cast<double>(w.eM12) * w.eM21));
        pen_ = LogicalToCanvas(dc, origin_.x, origin_.y);
        key_.face = style.face;
        key_.charSize = static_cast<FT_F26Dot6>(std::lround(style.em * 64));
        key_.xx = Fixed(glyphToDevice_.a);
        key_.xy = Fixed(glyphToDevice_.b);
        key_.yx = Fixed(glyphToDevice_.c);
        key_.yy = Fixed(glyphToDevice_.d);
        if (style.simulateBold)
            key_.boldStrength = static_cast<FT_Pos>(std::lround(style.em * deviceScale_ * kBoldShare * 64));
    }

    void Draw(std::u16string_view text)
    {
        if (dc_.state.bkMode == OPAQUE)
            FillQuad(0, -ascent_, Length(text), descent_, dc_.state.bkColour);
        for (char16_t c : text) {
            const auto [face, index] = GlyphOf(c);
            DrawGlyph(face, index);
        }
        if (style_.underline)
            Underline();
        if (style_.strikeOut)
            StrikeOut();
    }

private:
    // The face's glyph, or a linked face's where the face lacks the character; the face's
    // missing-character box when no installed face has it.
    std::pair<FT_Face, FT_UInt> GlyphOf(char16_t c) const
    {
        if (const FT_UInt index = FT_Get_Char_Index(style_.face, c); index != 0)
            return {style_.face, index};
        const auto linked = qx::gdi::FaceWithCharacter(c, style_.kind, style_.bold, style_.italic);
        FT_Face face = linked ? TheFaces().Open(linked->path.string(), linked->index) : nullptr;
        const FT_UInt index = face != nullptr ? FT_Get_Char_Index(face, c) : 0;
        return index != 0 ? std::pair{face, index} : std::pair{style_.face, FT_UInt{0}};
    }

    void DrawGlyph(FT_Face face, FT_UInt index)
    {
        // A pen thrown far off by the transform draws nothing more.
        if (!(std::abs(pen_.x) < kFarOff && std::abs(pen_.y) < kFarOff))
            return;
        const double wholeX = std::floor(pen_.x), wholeY = std::floor(pen_.y);
        GlyphKey key = key_;
        key.deltaX = std::lround((pen_.x - wholeX) * 64);
        key.deltaY = -std::lround((pen_.y - wholeY) * 64);
        key.face = face;
        key.index = index;
        GlyphCache& cache = TheGlyphCache();
        const Glyph* glyph = cache.Find(key, false);
        if (glyph == nullptr)
            return;
        advance_ += glyph->linearAdvance / 65536.0 + (style_.simulateBold ? style_.em * kBoldShare : 0);
        const PointF step{glyph->advance.x / 64.0, -glyph->advance.y / 64.0};
        if (Visible(*glyph, wholeX, wholeY))
            glyph = cache.Find(key, true);
        if (glyph != nullptr && glyph->bitmap)
            Blit(*glyph->bitmap, static_cast<LONG>(wholeX) + glyph->bitmap->left,
                 static_cast<LONG>(wholeY) - glyph->bitmap->top);
        pen_ = {pen_.x + step.x, pen_.y + step.y};
    }

    // Whether the glyph's outline reaches the draw area and is no more than twice the canvas
    // across; others are not rendered, so that a huge transform costs nothing.
    bool Visible(const Glyph& glyph, double x, double y) const
    {
        if (!glyph.outline || !dc_.canvas)
            return false;
        const FT_BBox& box = glyph.box;
        const double limit = 2.0 * std::max(dc_.canvas->width, dc_.canvas->height) + 64;
        if ((box.xMax - box.xMin) / 64.0 > limit || (box.yMax - box.yMin) / 64.0 > limit)
            return false;
        const RECT area = DrawArea(dc_);
        return x + box.xMax / 64.0 >= area.left && x + box.xMin / 64.0 <= area.right &&
               y - box.yMin / 64.0 >= area.top && y - box.yMax / 64.0 <= area.bottom;
    }

    void Blit(const GlyphBitmap& bitmap, LONG left, LONG top)
    {
        RECT area = DrawArea(dc_);
        Canvas& canvas = *dc_.canvas;
        area = {std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0), std::min<LONG>(area.right, canvas.width),
                std::min<LONG>(area.bottom, canvas.height)};
        // Columns and rows of the bitmap that land inside the area.
        const LONG firstColumn = std::max<LONG>(0, area.left - left);
        const LONG endColumn = std::min<LONG>(static_cast<LONG>(bitmap.width), area.right - left);
        const LONG firstRow = std::max<LONG>(0, area.top - top);
        const LONG endRow = std::min<LONG>(static_cast<LONG>(bitmap.rows), area.bottom - top);
        for (LONG row = firstRow; row < endRow; ++row)
            canvas.PutMask(static_cast<int>(left + firstColumn), static_cast<int>(top + row),
                           bitmap.bits.data() + static_cast<size_t>(row) * bitmap.pitch, static_cast<int>(firstColumn),
                           static_cast<int>(endColumn - firstColumn), dc_.state.textColour);
    }

    double Length(std::u16string_view text) const
    {
        double length = 0;
        for (char16_t c : text) {
            const auto [face, index] = GlyphOf(c);
            if (FT_Set_Char_Size(face, 0, key_.charSize, 72, 72) == 0 &&
                FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0)
                length += face->glyph->linearHoriAdvance / 65536.0;
        }
        return length;
    }

    // A band across the text, from v = top to v = top + height below the baseline, at least
    // one device pixel thick.
    void Stroke(double top, double height)
    {
        const double least = deviceScale_ > 0 ? 1 / deviceScale_ : 1;
        if (height < least) {
            top -= (least - height) / 2;
            height = least;
        }
        FillQuad(0, top, advance_, top + height, dc_.state.textColour);
    }

    void Underline()
    {
        const double scale = style_.em / style_.face->units_per_EM;
        const double thickness = style_.face->underline_thickness * scale;
        Stroke(-style_.face->underline_position * scale - thickness / 2, thickness);
    }

    void StrikeOut()
    {
        const double scale = style_.em / style_.face->units_per_EM;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(style_.face, FT_SFNT_OS2));
        const double position = os2 != nullptr ? os2->yStrikeoutPosition * scale : ascent_ / 3;
        const double thickness = os2 != nullptr ? os2->yStrikeoutSize * scale : style_.face->underline_thickness * scale;
        Stroke(-position, thickness);
    }

    PointF Corner(double u, double v) const
    {
        return LogicalToCanvas(dc_, origin_.x + u * along_.x + v * across_.x, origin_.y + u * along_.y + v * across_.y);
    }

    // Fills the pixels whose centres lie inside the quadrilateral u0..u1 × v0..v1.
    void FillQuad(double u0, double v0, double u1, double v1, COLORREF colour)
    {
        const std::array<PointF, 4> q{Corner(u0, v0), Corner(u1, v0), Corner(u1, v1), Corner(u0, v1)};
        const RECT area = DrawArea(dc_);
        double minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
        for (const PointF& p : q) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        const auto within = [](double v, LONG low, LONG high) {
            return static_cast<LONG>(std::clamp(v, static_cast<double>(low), static_cast<double>(high)));
        };
        const LONG left = within(std::floor(minX), area.left, area.right);
        const LONG right = within(std::ceil(maxX), area.left, area.right);
        const LONG top = within(std::floor(minY), area.top, area.bottom);
        const LONG bottom = within(std::ceil(maxY), area.top, area.bottom);
        for (LONG y = top; y < bottom; ++y)
            for (LONG x = left; x < right; ++x)
                if (Inside(q, x + 0.5, y + 0.5))
                    dc_.canvas->Put(x, y, colour);
    }

    static bool Inside(const std::array<PointF, 4>& q, double x, double y)
    {
        bool negative = false, positive = false;
        for (size_t i = 0; i < q.size(); ++i) {
            const PointF& a = q[i];
            const PointF& b = q[(i + 1) % q.size()];
            const double side = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
            negative = negative || side < 0;
            positive = positive || side > 0;
        }
        return !(negative && positive);
    }

    Dc& dc_;
    const Style& style_;
    PointF along_{};
    PointF across_{};
    PointF origin_{};
    PointF pen_{};
    Matrix glyphToDevice_{};
    GlyphKey key_{};
    double ascent_ = 0;
    double descent_ = 0;
    double deviceScale_ = 1;
    double advance_ = 0;
};

} // namespace

bool UsesWorldText(const Dc& dc)
{
    return dc.state.graphicsMode == GM_ADVANCED || (dc.state.textAlign & TA_BASELINE) != 0;
}

BOOL WorldTextOut(Dc& dc, int x, int y, std::u16string_view text)
{
    const LOGFONTW* font = SelectedFont(dc);
    if (font == nullptr || !dc.canvas)
        return FALSE;
    std::lock_guard lock(TheFaces().mutex);
    const std::optional<Style> style = StyleOf(*font);
    if (!style || FT_Set_Char_Size(style->face, 0, static_cast<FT_F26Dot6>(std::lround(style->em * 64)), 72, 72) != 0)
        return FALSE;
    Run(dc, *style, x, y).Draw(text);
    return TRUE;
}

void SetGlyphCacheEnabled(bool enabled)
{
    std::lock_guard lock(TheFaces().mutex);
    TheGlyphCache().SetEnabled(enabled);
}

size_t GlyphCacheBytes()
{
    std::lock_guard lock(TheFaces().mutex);
    return TheGlyphCache().Bytes();
}

} // namespace qx::window
