// RBExtTextOut: a string of a realized bitmap font drawn in the manner of a 16-bit printer
// driver's ExtTextOut. Glyph bitmaps go into the page's glyph set and each band a glyph
// touches names it with a glyph op; glyphs that cannot (cut by the clip, on a rotated page or
// a memory bitmap, or without room in the set) are drawn as bitmap blits.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "render/band/list_band.h"
#include "render/buffer/rb_geometry.h"
#include "render/memory/rb_services.h"
#include "render/output/rb_output.h"
#include "render/rb_exports.h"
#include "render/rb_status.h"
#include "render/text/ext_font.h"
#include "render/text/glyph_set.h"
#include "render/text/text_math.h"

namespace qx::render {
namespace {

// Takes the place of an extent, which has the height in its high word and the width in its low
// word.
constexpr DWORD kTextFailed = 0x80000000;
constexpr DWORD kGlyphBlitRop = 0xE20000; // the brush where the glyph's bit is 1
// The same raster operation as kGlyphBlitRop, there in bits 16 to 23, so both ways of drawing a
// glyph combine alike.
constexpr BYTE kGlyphRop3 = 0xE2;
constexpr WORD kOptionOpaque = 2;
constexpr WORD kOptionClipToOpaque = 4;
constexpr WORD kNarrowGlyph = 128;
constexpr size_t kDoubleByteSlots = 768;
// Passed as it is to realize a brush and negated to give it back.
constexpr SHORT kRealizeBrushKind = 2;

// Where a code's glyph went: its number in one glyph set of one page, for one font.
struct Slot {
    // Serial, set and font must all match before the number may be used, and a number of 0 is no
    // glyph. The font is known by its block's address alone, so a block must not change in place
    // while a page is recorded.
    DWORD serial = 0;
    DWORD set = 0;
    const void* font = nullptr;
    BYTE number = 0;
};

// The text state: slots of the 256 single-byte codes and of up to 768 double-byte codes.
struct TextScratch {
    std::array<Slot, 256> single{};
    std::vector<std::pair<WORD, Slot>> doubles;
    std::vector<BYTE> scaled; // the glyph being placed, scaled to the page

    // Slot of the code, made on first use; null for a new double-byte code once all places are
    // taken, since slots are not given up again. A byte pair below 256, such as 00 41, shares the
    // single-byte slot 65. The pointer holds only until another code is added, which may move the
    // vector.
    Slot* Find(WORD code)
    {
        if (code < 256)
            return &single[code];
        for (auto& [known, slot] : doubles)
            if (known == code)
                return &slot;
        if (doubles.size() == kDoubleByteSlots)
            return nullptr;
        return &doubles.emplace_back(code, Slot{}).second;
    }
};

TextScratch& Scratch()
{
    // Outlives calls and pages, which spares allocations. That is why a slot must be checked
    // against the page's serial before it is believed.
    thread_local TextScratch scratch;
    return scratch;
}

// Single-byte character sets, and the lead bytes of the double-byte ones.
bool LeadByte(BYTE charSet, BYTE byte)
{
    switch (charSet) {
    case 0: case 2: case 161: case 162: case 186: case 204: case 238:
        return false;
    case 128: // Shift-JIS
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    // Other character sets are all taken as double-byte, with this wider range.
    default:
        return byte >= 0x81 && byte <= 0xFE;
    }
}

// Font units to page units, per axis, and the bitmap factor of RBGlyphScale.
struct FontScale {
    SHORT pageX, pageY, fontX, fontY;
    // A font resolution of 0 means no scaling. At 600 on the page and 300 in the font, 7 becomes
    // 14.
    SHORT X(SHORT v) const { return fontX != 0 && fontX != pageX ? RBMulDivRound(v, pageX, fontX) : v; }
    SHORT Y(SHORT v) const { return fontY != 0 && fontY != pageY ? RBMulDivRound(v, pageY, fontY) : v; }
    // Bitmaps are scaled only by exactly two: page 600 and font 300 give 1, page 300 and font 600
    // give −1. At 600 and 400 the factor is 0, although X and Y still scale positions and advances
    // by 3 to 2.
    static int Factor(SHORT page, SHORT font) { return page == 2 * font ? 1 : font == 2 * page ? -1 : 0; }
    int FactorX() const { return Factor(pageX, fontX); }
    int FactorY() const { return Factor(pageY, fontY); }
};

// Measures and draws one string on one target. Measure needs no brush, so the text brush is
// realized only when Draw starts and is given back by the destructor. For each glyph PlaceGlyph
// fills the thread's scratch bitmap, then either names the glyph in the bands or blits that
// bitmap. The font and the draw mode are held by reference and must outlive the object.
class ExtText {
public:
    ExtText(RBDEVICE* handle, DeviceContext* target, RenderBuffer& buffer, DeviceContext* dc, const RBFontView& font,
            const DRAWMODE& mode, FontScale scale)
        : handle_(handle), target_(target), buffer_(buffer), dc_(dc), font_(font), mode_(mode), scale_(scale)
    {
        escapement_ = font.Info().sEscapement;
    }
    ~ExtText()
    {
        if (realized_)
            RBRealizeObject(handle_, target_, -kRealizeBrushKind, nullptr, &brush_, nullptr);
    }
    ExtText(const ExtText&) = delete;
    ExtText& operator=(const ExtText&) = delete;

    // Sum of the advances (font units scaled), ignoring the escapement.
    SHORT Measure(const BYTE* text, int count, const SHORT* widths) const;
    int Advance(const SHORT* widths, int at, int end, const std::optional<RBFONTGLYPH>& glyph) const;
    bool Opaque(const KVRECT& rect);
    bool Draw(SHORT x, SHORT y, const BYTE* text, int count, const SHORT* widths, const KVRECT& clip);

private:
    bool Realize();
    WORD CodeAt(const BYTE* text, int count, int& i) const;
    void PlaceGlyph(WORD code, const RBFONTGLYPH& glyph, SHORT x, SHORT y, const KVRECT& clip);
    void ScaleGlyph(const RBFONTGLYPH& glyph, WORD& width, WORD& height);
    BYTE GlyphNumber(WORD code, WORD width, WORD height);
    void Blit(SHORT left, SHORT top, WORD width, WORD height, const KVRECT& clip);
    void EmitGlyph(BYTE number, SHORT left, SHORT top, WORD width, WORD height);
    bool Line(SHORT x, SHORT y, SHORT length, SHORT offset, WORD thickness, const KVRECT& clip);

    RBDEVICE* handle_;
    DeviceContext* target_;
    RenderBuffer& buffer_;
    DeviceContext* dc_;
    const RBFontView& font_;
    const DRAWMODE& mode_;
    FontScale scale_;
    SHORT escapement_ = 0;
    RBPhysBrush brush_{};
    bool realized_ = false;
};

bool ExtText::Realize()
{
    if (realized_)
        return true;
    RPLLogBrush solid{kBrushSolid, mode_.TextColor, 0, {}};
    // After a failure the flag stays false, so the destructor releases nothing and a later call
    // tries again.
    realized_ = RBRealizeObject(handle_, target_, kRealizeBrushKind, &solid, &brush_, nullptr) != 0;
    return realized_;
}

// The code at byte i (a byte pair for two-byte fonts and lead bytes); i moves past it.
WORD ExtText::CodeAt(const BYTE* text, int count, int& i) const
{
    const RBFONTINFO& info = font_.Info();
    const BYTE first = text[i++];
    const bool pair = (info.wType & kRBFontTwoByte) != 0 || LeadByte(info.bCharSet, first);
    // A lead byte at the very end has no partner and counts as a code of its own. With character
    // set 128, the bytes 82 A0 give 0x82A0 and move i by two.
    if (!pair || i >= count)
        return first;
    return static_cast<WORD>(first << 8 | text[i++]);
}

// The advance of the code in bytes at..end − 1: the caller's widths of its bytes, else the
// glyph's own advance.
int ExtText::Advance(const SHORT* widths, int at, int end, const std::optional<RBFONTGLYPH>& glyph) const
{
    // Only the glyph's own advance is scaled; the caller's widths are taken as page units. A code
    // without a glyph then advances by 0, but with widths it still takes its space.
    if (widths == nullptr)
        return glyph ? scale_.X(glyph->sAdvance) : 0;
    int sum = 0;
    // There is one width per byte, not per character: a pair with widths 10 and 14 advances by 24.
    for (int b = at; b < end; ++b)
        sum += widths[b];
    return sum;
}

SHORT ExtText::Measure(const BYTE* text, int count, const SHORT* widths) const
{
    int total = 0;
    for (int i = 0; i < count;) {
        const int at = i;
        const WORD code = CodeAt(text, count, i);
        // Leaves out the same codes as Draw, even when the caller gave widths for them, so that
        // the extent and the lines fit the drawn text.
        if (code >= font_.Info().wFirstChar && code <= font_.Info().wLastChar)
            total += Advance(widths, at, i, font_.Glyph(code));
    }
    // Summed as int and clamped, as a long string could otherwise wrap to a negative width.
    return static_cast<SHORT>(std::clamp(total, -32768, 32767));
}

// Fills the rectangle with the background colour, using a brush of its own that is given back
// whether or not the output succeeds.
bool ExtText::Opaque(const KVRECT& rect)
{
    RBPhysBrush background{};
    RPLLogBrush solid{kBrushSolid, mode_.bkColor, 0, {}};
    if (RBRealizeObject(handle_, target_, kRealizeBrushKind, &solid, &background, nullptr) == 0)
        return false;
    DRAWMODE copy = mode_;
    // Raster operation 13 copies the pen, so the fill does not depend on the caller's Rop2.
    copy.Rop2 = 13;
    const KVPOINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    const WORD done = RBOutput(handle_, target_, kOutputRectangle, 2, corners, nullptr, &background, &copy, nullptr,
                               nullptr, nullptr, nullptr);
    RBRealizeObject(handle_, target_, -kRealizeBrushKind, nullptr, &background, nullptr);
    return done == kOutputDone;
}

// Leaves the glyph in the thread's scratch buffer, where GlyphNumber and Blit read it. It must
// therefore run before either, and its result lasts only until the next glyph.
void ExtText::ScaleGlyph(const RBFONTGLYPH& glyph, WORD& width, WORD& height)
{
    const int fx = scale_.FactorX(), fy = scale_.FactorY();
    width = RBScaledExtent(glyph.wWidth, fx);
    height = RBScaledExtent(glyph.wHeight, fy);
    std::vector<BYTE>& scaled = Scratch().scaled;
    // Sized for rows padded to 32 bits, 8 bytes for a width of 33, and cleared so that nothing of
    // the previous glyph remains.
    scaled.assign(static_cast<size_t>(RBGlyphRowBytes(width)) * height, 0);
    RBGlyphScale(scaled.data(), font_.Bits(glyph), glyph.wWidth, glyph.wHeight, static_cast<WORD>(RBGlyphRowBytes(width)),
                 static_cast<WORD>(RBGlyphRowBytes(glyph.wWidth)), fx, fy);
}

// The glyph's number in the page's glyph set, added when its slot names another page, set or
// font; 0 when it cannot go through the set.
BYTE ExtText::GlyphNumber(WORD code, WORD width, WORD height)
{
    Slot* slot = Scratch().Find(code);
    if (slot == nullptr)
        return 0;
    RBGlyphSet& set = buffer_.GlyphSet();
    // A slot whose last attempt ended with number 0 does not match, so the glyph is tried again.
    // The test of the set's id keeps an id of 0 from matching a fresh slot.
    if (slot->serial == buffer_.Serial() && slot->set == set.Id() && slot->font == font_.Block() &&
        slot->number != 0 && set.Id() != 0)
        return slot->number;
    CSMemBlock* block = nullptr;
    void* bits = nullptr;
    const std::vector<BYTE>& scaled = Scratch().scaled;
    // The set needs bits of its own, because the next glyph overwrites the scratch buffer. Without
    // memory the result is 0 and the glyph is blitted instead.
    if (RBAllocate(dc_, &block, &bits, kMemGeneral, static_cast<DWORD>(scaled.size())) < 0)
        return 0;
    std::memcpy(bits, scaled.data(), scaled.size());
    // The slot is filled after Add, so it records the set's id as it stands once the glyph has
    // been handed over.
    const BYTE number = set.Add(block, static_cast<const BYTE*>(bits), width, height);
    *slot = {buffer_.Serial(), set.Id(), font_.Block(), number};
    return number;
}

// Draws the scratch bitmap that ScaleGlyph has just filled, cut to the clip. A glyph wholly
// outside draws nothing.
void ExtText::Blit(SHORT left, SHORT top, WORD width, WORD height, const KVRECT& clip)
{
    KVRECT cut{};
    const KVRECT whole{left, top, static_cast<SHORT>(left + width), static_cast<SHORT>(top + height)};
    if (!RBIntersect(whole, clip, cut))
        return;
    std::vector<BYTE>& scaled = Scratch().scaled;
    const auto rowBytes = static_cast<WORD>(RBGlyphRowBytes(width));
    BITMAP_DESC source{0, width, height, rowBytes, 1, 1, scaled.data(), static_cast<DWORD>(rowBytes) * height, dc_};
    // The raster operation keeps the destination under the glyph's 0 bits; an opaque mode keeps
    // the blit from also dropping its 1 bits, which take the background entry of the source.
    DRAWMODE opaque = mode_;
    opaque.bkMode = 2;
    // The source offset skips what the clip cuts off: a glyph at column 90 under a clip that
    // starts at 100 is read from its column 10.
    RBBitBlt(handle_, target_, cut.left, cut.top, &source, static_cast<WORD>(cut.left - left),
             static_cast<WORD>(cut.top - top), static_cast<WORD>(cut.right - cut.left),
             static_cast<WORD>(cut.bottom - cut.top), kGlyphBlitRop, &brush_, &opaque, 1);
}

// The glyph op in every band the glyph's rows touch.
void ExtText::EmitGlyph(BYTE number, SHORT left, SHORT top, WORD width, WORD height)
{
    // Put once, before the loop, and the same reference serves each band.
    const RBRef brush = buffer_.PutBrush(brush_);
    const DWORD set = buffer_.GlyphSet().Id();
    const KVPOINT position{left, top};
    const int last = std::min<int>(top + height - 1, buffer_.Rows() - 1);
    // A glyph over rows 190 to 209 on bands of 100 rows is named in two bands, both times with the
    // same page position; the band number does not shift it.
    for (int band = RBBandOf(buffer_, std::max<int>(top, 0)); band <= RBBandOf(buffer_, last); ++band) {
        // The cast is sound only for list bands, which is why PlaceGlyph keeps engine mode away
        // from here.
        auto* list = static_cast<RBListBand*>(buffer_.GetBand(static_cast<WORD>(band)));
        if (list == nullptr)
            return;
        // Colours, raster operation and brush are set in each band before its glyph op, since each
        // band is recorded separately.
        list->SetColors(static_cast<BYTE>(mode_.bkMode), mode_.TextColor, mode_.bkColor);
        list->SetRopBrush(kGlyphRop3, brush);
        if (width < kNarrowGlyph)
            list->PutGlyphRun(number, set, position);
        else
            list->PutGlyph(number, set, position);
    }
}

void ExtText::PlaceGlyph(WORD code, const RBFONTGLYPH& glyph, SHORT x, SHORT y, const KVRECT& clip)
{
    WORD width = 0, height = 0;
    ScaleGlyph(glyph, width, height);
    if (width == 0 || height == 0)
        return;
    const auto left = static_cast<SHORT>(x + scale_.X(glyph.sOriginX));
    const auto top = static_cast<SHORT>(y + scale_.Y(glyph.sOriginY));
    const KVPOINT first{left, top};
    // The last pixel itself, not one past it, as the test against the clip takes both corners.
    const KVPOINT last{static_cast<SHORT>(left + width - 1), static_cast<SHORT>(top + height - 1)};
    const bool listed = !buffer_.EngineMode() && buffer_.Page().bRotated == 0;
    // Any reason against the glyph set ends in number 0 and thus in a blit: engine mode, a rotated
    // page, a glyph not wholly within the clip, or no place in the set. The order matters, because
    // GlyphNumber adds to the set and should not run for a glyph that will be blitted.
    const BYTE number = listed && RBRectOutside(first, last, clip) == 0 ? GlyphNumber(code, width, height) : 0;
    if (number != 0)
        EmitGlyph(number, left, top, width, height);
    else
        Blit(left, top, width, height, clip);
}

bool ExtText::Draw(SHORT x, SHORT y, const BYTE* text, int count, const SHORT* widths, const KVRECT& clip)
{
    if (!Realize())
        return false;
    const RBFONTINFO& info = font_.Info();
    // Kept as int so that leaving the 16-bit range can be noticed before the position is cast to
    // SHORT.
    int penX = x, penY = y;
    for (int i = 0; i < count && !RBFailed(dc_);) {
        const int at = i;
        const WORD code = CodeAt(text, count, i);
        // Such a code is neither drawn nor advanced over.
        if (code < info.wFirstChar || code > info.wLastChar)
            continue;
        const auto glyph = font_.Glyph(code);
        // Line feed, space and the double-byte space of Shift-JIS move the pen but draw nothing,
        // even if the font has a glyph for them.
        const bool advanceOnly = code == 10 || code == 32 || (code == 0x8140 && info.bCharSet == 128);
        if (glyph && !advanceOnly)
            PlaceGlyph(code, *glyph, static_cast<SHORT>(penX), static_cast<SHORT>(penY), clip);
        const int advance = Advance(widths, at, i, glyph);
        // The escapement turns counterclockwise while y grows downwards, hence the minus for y: at
        // 900, an advance of 20 leaves x alone and moves y by −20.
        penX += RBCosScale(static_cast<SHORT>(advance), escapement_);
        penY -= RBSinScale(static_cast<SHORT>(advance), escapement_);
        // Ends the glyphs only; underline and strikeout are still drawn below, over the measured
        // length of the whole string.
        if (penX < -32768 || penX > 32767 || penY < -32768 || penY > 32767)
            break;
    }
    const SHORT length = Measure(text, count, widths);
    // (x, y) is the cell's top, so both lines are placed from the baseline: with an ascent of 40,
    // an underline position of 5 gives row 45 and a strikeout position of 12 gives row 28.
    const auto baseline = static_cast<SHORT>(scale_.Y(static_cast<SHORT>(info.wAscent)));
    bool done = true;
    if (info.bUnderline != 0)
        done = Line(x, y, length, static_cast<SHORT>(baseline + scale_.Y(info.sUnderlinePosition)),
                    info.wUnderlineThickness, clip);
    if (info.bStrikeOut != 0 && done)
        done = Line(x, y, length, static_cast<SHORT>(baseline - scale_.Y(info.sStrikeOutPosition)),
                    info.wStrikeOutThickness, clip);
    return done && !RBFailed(dc_);
}

// A line along the baseline from the cell's top-left (x, y): `offset` rows below the top, over
// `length` columns, turned with the escapement.
bool ExtText::Line(SHORT x, SHORT y, SHORT length, SHORT offset, WORD thickness, const KVRECT& clip)
{
    // Thin lines keep at least one row after scaling.
    const auto rows = static_cast<SHORT>(std::max<int>(scale_.Y(static_cast<SHORT>(thickness)), 1));
    // Turns a point given as u along the baseline and v down from the cell's top. At 900, u = 10
    // lands 10 rows above (x, y) and v = 5 lands 5 columns to its right.
    const auto at = [&](SHORT u, SHORT v) {
        return KVPOINT{static_cast<SHORT>(x + RBCosScale(u, escapement_) + RBSinScale(v, escapement_)),
                       static_cast<SHORT>(y - RBSinScale(u, escapement_) + RBCosScale(v, escapement_))};
    };
    const auto bottom = static_cast<SHORT>(offset + rows);
    DRAWMODE copy = mode_;
    copy.Rop2 = 13;
    // Zero and whole turns need no rotation, so a plain rectangle will do.
    if (escapement_ % 3600 == 0) {
        const KVPOINT corners[2] = {{x, static_cast<SHORT>(y + offset)}, {static_cast<SHORT>(x + length), static_cast<SHORT>(y + bottom)}};
        return RBOutput(handle_, target_, kOutputRectangle, 2, corners, nullptr, &brush_, &copy, &clip, nullptr, nullptr,
                        nullptr) == kOutputDone;
    }
    // The fifth point repeats the first to close the outline.
    const KVPOINT quad[5] = {at(0, offset), at(length, offset), at(length, bottom), at(0, bottom), at(0, offset)};
    return RBOutput(handle_, target_, kOutputWindPolygon, 5, quad, nullptr, &brush_, &copy, &clip, nullptr, nullptr,
                    nullptr) == kOutputDone;
}

// Packs the size of the upright box around the turned text. For 100 × 20 at 900 the width becomes
// 20 and the height 100, which gives 0x00640014. The absolute values keep both sides positive at
// any angle, and the clamp keeps them within SHORT.
DWORD Extent(SHORT width, SHORT height, SHORT escapement)
{
    if (escapement % 3600 != 0) {
        const int w = std::abs(RBCosScale(width, escapement)) + std::abs(RBSinScale(height, escapement));
        const int h = std::abs(RBSinScale(width, escapement)) + std::abs(RBCosScale(height, escapement));
        width = static_cast<SHORT>(std::min(w, 32767));
        height = static_cast<SHORT>(std::min(h, 32767));
    }
    return static_cast<DWORD>(static_cast<WORD>(height)) << 16 | static_cast<WORD>(width);
}

// The arguments of RBExtTextOut that are used. A negative count asks for the extent only, with its
// absolute value as the number of bytes; the widths hold one entry per byte.
struct ExtTextCall {
    RBDEVICE* handle;
    DeviceContext* target;
    SHORT x, y;
    const KVRECT* clip;
    const BYTE* text;
    SHORT count;
    const void* font;
    const DRAWMODE* mode;
    const SHORT* widths;
    const KVRECT* opaque;
    WORD options;
    Res_2d fontRes;
};

DWORD ExtTextOut(const ExtTextCall& call)
{
    DeviceContext* dc = nullptr;
    RenderBuffer* buffer = nullptr;
    const auto font = RBFontView::Open(call.font);
    // The order matters: dc and buffer are used only after RBSelectTarget has succeeded. A null
    // text is accepted as long as the count is 0.
    if (RBSelectTarget(call.handle, call.target, &dc, &buffer) < 0 || RBFailed(dc) || !buffer->Usable() || !font ||
        call.mode == nullptr || (call.text == nullptr && call.count != 0))
        return kTextFailed;
    const PAGESTUFFtag& page = buffer->Page();
    const bool rotated = page.bRotated != 0;
    FontScale scale{page.xRes, page.yRes, call.fontRes.x, call.fontRes.y};
    // On a rotated page the font's two resolutions trade places while the page's stay as they are.
    if (rotated)
        std::swap(scale.fontX, scale.fontY);
    ExtText text(call.handle, call.target, *buffer, dc, *font, *call.mode, scale);
    const int count = std::abs(call.count);
    // Worked out before anything is drawn, so measuring, clipped-away and drawn text all return
    // the same extent.
    const DWORD extent = Extent(text.Measure(call.text, count, call.widths),
                                scale.Y(static_cast<SHORT>(font->Info().wCellHeight)), font->Info().sEscapement);
    if (call.count < 0)
        return extent;
    // Starts as the whole page and only shrinks from here. An empty result is not a failure: the
    // extent is returned and nothing is drawn, the opaque rectangle included.
    KVRECT clip{0, 0, page.sWidth, static_cast<SHORT>(page.wRows)};
    if (call.clip != nullptr && !RBIntersect(clip, *call.clip, clip))
        return extent;
    if (call.opaque != nullptr && (call.options & kOptionClipToOpaque) != 0 && !RBIntersect(clip, *call.opaque, clip))
        return extent;
    // Comes before the glyphs, which would otherwise be painted over.
    if (call.opaque != nullptr && (call.options & kOptionOpaque) != 0 && !text.Opaque(*call.opaque))
        return kTextFailed;
    if (!text.Draw(call.x, call.y, call.text, count, call.widths, clip))
        return kTextFailed;
    return extent;
}

} // namespace
} // namespace qx::render

using namespace qx::render;

extern "C" DWORD RBExtTextOut(RBDEVICE* handle, DeviceContext* dc, SHORT x, SHORT y, const KVRECT* clip,
                              const BYTE* text, SHORT count, const void* font, const DRAWMODE* drawMode,
                              const TEXTXFORM* /*xform*/, const SHORT* widths, const KVRECT* opaque, WORD options,
                              void* /*osDC*/, Res_2d fontRes, DWORD /*reserved*/)
{
    // No exception may pass the C interface. The vectors used for text can throw when memory runs
    // out; that becomes an error on the device context and the failure value.
    try {
        return ExtTextOut({handle, dc, x, y, clip, text, count, font, drawMode, widths, opaque, options, fontRes});
    } catch (...) {
        RBSetError(dc, kRBFault);
        return kTextFailed;
    }
}
