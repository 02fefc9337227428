// Laying out a string's glyphs, and their enumeration.
#include "platform/gdi/string_object.h"

#include "platform/gdi/rect_math.h"
#include "platform/win/last_error.h"

#include <algorithm>
#include <cmath>

namespace qx::gdi {
namespace {

// Lays a text out glyph by glyph and presents it as a STROBJ that can be enumerated in batches.
// Create adds up the advances in 26.6 units and rounds only the resulting positions to pixels,
// then computes the boxes once the glyphs and the total advance are known. The C functions find
// the StringObject behind a STROBJ, after which STROBJ_vEnumStart rewinds next_ and STROBJ_bEnum
// moves it on.
LONG Pixel(int64_t value26dot6)
{
    return static_cast<LONG>((value26dot6 + 32) >> 6);
}

// The box from the ascent above the baseline to the descent below it, along the advance.
RECTL BackgroundBox(const Font& font, POINTL origin, Advance total)
{
    const double length = std::hypot(static_cast<double>(total.dx), static_cast<double>(total.dy));
    const double c = std::cos(font.Angle()), s = std::sin(font.Angle());
    const double corners[4][2] = {{0, -static_cast<double>(font.Ascent())},
                                  {length, -static_cast<double>(font.Ascent())},
                                  {0, static_cast<double>(font.Descent())},
                                  {length, static_cast<double>(font.Descent())}};
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (const auto& [u, v] : corners) {
        // Here u runs along the baseline and v down from it. Device y grows downwards, so a
        // positive angle turns the text counter-clockwise: at a quarter turn the advance points
        // up.
        const double x = u * c + v * s, y = -u * s + v * c;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // Rounding outwards takes in pixels that are only partly covered: -10 becomes -1 and 650
    // becomes 11.
    return {origin.x + static_cast<LONG>(std::floor(left / 64)), origin.y + static_cast<LONG>(std::floor(top / 64)),
            origin.x + static_cast<LONG>(std::ceil(right / 64)), origin.y + static_cast<LONG>(std::ceil(bottom / 64))};
}

// Where the glyph's image lies on the device; empty for a glyph that inks nothing.
RECTL InkBox(const GLYPHPOS& glyph)
{
    const GLYPHBITS& bits = *glyph.pgdf->pgb;
    const LONG left = glyph.ptl.x + bits.ptlOrigin.x, top = glyph.ptl.y + bits.ptlOrigin.y;
    return {left, top, left + bits.sizlBitmap.cx, top + bits.sizlBitmap.cy};
}

} // namespace

StringObject::StringObject() : STROBJ{}, entry_(static_cast<STROBJ*>(this), this) {}

std::unique_ptr<StringObject> StringObject::Create(Font& font, std::u16string_view text, POINTL origin)
{
    auto string = std::make_unique<StringObject>();
    string->text_ = text;
    Advance pen{};
    for (char16_t character : text) {
        const HGLYPH glyph = font.GlyphOf(character);
        GLYPHDEF* definition = font.Glyph(glyph);
        if (!definition)
            return nullptr;
        // The pen stays unrounded so that errors do not add up. With advances of 672 units (10.5
        // pixels) the third glyph lies at 21, where adding rounded advances would give 22.
        string->glyphs_.push_back({glyph, definition, {origin.x + Pixel(pen.dx), origin.y + Pixel(pen.dy)}});
        const Advance advance = font.AdvanceOf(glyph);
        pen = {pen.dx + advance.dx, pen.dy + advance.dy};
    }
    string->cGlyphs = static_cast<ULONG>(string->glyphs_.size());
    string->flAccel = SO_FLAG_DEFAULT_PLACEMENT | (font.Angle() == 0 ? SO_HORIZONTAL : 0);
    string->background_ = BackgroundBox(font, origin, pen);
    // A glyph may ink outside its place (an italic f or j, a mark that the face gives no room),
    // and a driver draws no further than this box.
    string->rclBkGround = string->background_;
    for (const GLYPHPOS& glyph : string->glyphs_)
        string->rclBkGround = Union(string->rclBkGround, InkBox(glyph));
    // This pointer and pwszOrg lead into the object's own storage, so they are set only after the
    // last glyph is added, as growth could move the array.
    string->pgp = string->glyphs_.size() <= kGlyphBatch ? string->glyphs_.data() : nullptr;
    string->pwszOrg = string->text_.data();
    return string;
}

bool StringObject::Enum(ULONG& count, GLYPHPOS*& batch)
{
    const size_t remaining = glyphs_.size() - next_;
    // A string with pgp comes in one batch. One of 70 glyphs comes as 32, 32 and 6, and the 6 come
    // with false; a further call gives a count of 0.
    const size_t size = pgp ? remaining : std::min(kGlyphBatch, remaining);
    count = static_cast<ULONG>(size);
    batch = glyphs_.data() + next_;
    next_ += size;
    return next_ < glyphs_.size();
}

} // namespace qx::gdi

using qx::gdi::StringObject;

extern "C" void STROBJ_vEnumStart(STROBJ* pstro)
{
    StringObject* string = StringObject::Find(pstro);
    if (!string) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    string->EnumStart();
}

extern "C" BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos)
{
    StringObject* string = StringObject::Find(pstro);
    if (!string || !pc || !ppgpos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // FALSE also accompanies the last batch, so the caller must handle the glyphs before it stops.
    return string->Enum(*pc, *ppgpos) ? TRUE : FALSE;
}
