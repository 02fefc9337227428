// Realized fonts from FreeType faces.
#include "platform/gdi/font.h"

#include "platform/gdi/font_files.h"
#include "platform/gdi/font_links.h"
#include "platform/win/last_error.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>

namespace qx::gdi {
namespace {

// Starts at 1 so that the first font doesn't get 0; atomic because fonts may be created on several
// threads at once.
std::atomic<ULONG> nextFontUniq{1};

// A glyph handle holds its face's number above the glyph index: 0 for the font's own face,
// from 1 for the linked faces. Glyph indices are 16-bit.
constexpr unsigned kFaceShift = 16;
// The low half of a handle. Glyph 0x0123 of the second linked face is 0x00020123.
constexpr HGLYPH kIndexMask = 0xFFFF;

// FreeType's library object; faces are made and freed under its lock.
struct Library {
    // Stays null when initialisation fails, which Font::Create checks before it opens a face.
    FT_Library library = nullptr;
    std::mutex mutex;
    Library() { FT_Init_FreeType(&library); }
    ~Library() { FT_Done_FreeType(library); }
};

Library& FreeType()
{
    // Built on first use; the language guarantees that concurrent first calls construct it once.
    static Library instance;
    return instance;
}

BYTE PitchAndFamily(FontKind kind)
{
    switch (kind) {
    case FontKind::Roman: return VARIABLE_PITCH | FF_ROMAN;
    case FontKind::Modern: return FIXED_PITCH | FF_MODERN;
    default: return VARIABLE_PITCH | FF_SWISS;
    }
}

} // namespace

// Owns one FreeType face. The destructor takes the library's lock, which isn't recursive, so a
// Face must not be destroyed by code that already holds it.
struct Font::Face {
    FT_Face face = nullptr;
    ~Face()
    {
        std::lock_guard lock(FreeType().mutex);
        FT_Done_Face(face);
    }
};

// A glyph's bitmap, definition and advance. definition.pgb points into bits, so bits must not be
// resized once it is set; the 64-bit elements give GLYPHBITS its alignment.
struct Font::Cached {
    std::vector<uint64_t> bits;
    GLYPHDEF definition{};
    Advance advance{};
};

std::unique_ptr<Font> Font::Create(const FontRequest& request)
{
    // Rejects zero and negative heights before the cast to unsigned below, and caps the size of
    // the bitmaps.
    if (request.emHeight <= 0 || request.emHeight > 16384)
        return nullptr;
    const auto file = FindFontFile(request.family, request.bold, request.italic);
    if (!file)
        return nullptr;
    // Declared outside the locked block: on a failed open the lock is released first, and the Face
    // destructor can then take it without deadlock.
    auto face = std::make_unique<Face>();
    {
        std::lock_guard lock(FreeType().mutex);
        if (!FreeType().library || FT_New_Face(FreeType().library, file->path.c_str(), 0, &face->face) != 0)
            return nullptr;
    }
    // A width of 0 tells FreeType to use the height for both.
    if (FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(request.emHeight)) != 0)
        return nullptr;
    std::unique_ptr<Font> font(new Font(std::move(face), request, file->kind));
    font->FillMetrics(request, PitchAndFamily(file->kind));
    return font;
}

namespace {

// Sets a counterclockwise rotation in FreeType's upward y axis, in 16.16 fixed point where 65536
// is 1.0. A quarter turn gives the rows 0, -65536 and 65536, 0. The face keeps it and applies it
// to glyphs loaded afterwards, advances included.
void Turn(FT_Face face, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    FT_Matrix rotation{static_cast<FT_Fixed>(std::lround(c * 65536)), static_cast<FT_Fixed>(std::lround(-s * 65536)),
                       static_cast<FT_Fixed>(std::lround(s * 65536)), static_cast<FT_Fixed>(std::lround(c * 65536))};
    FT_Set_Transform(face, &rotation, nullptr);
}

} // namespace

Font::Font(std::unique_ptr<Face> face, const FontRequest& request, FontKind kind)
    : FONTOBJ{}, face_(std::move(face)), request_(request), kind_(kind), entry_(static_cast<FONTOBJ*>(this), this)
{
    FT_Face ft = face_->face;
    // The escapement is in tenths of a degree: 900 becomes 90 degrees, or pi / 2.
    angle_ = request.escapement / 10.0 * std::numbers::pi / 180.0;
    // True for angles off the axes: 450 % 900 is 450, while 0, 900 and 1800 leave 0 and keep
    // hinting.
    unhinted_ = request.escapement % 900 != 0;
    Turn(ft, angle_);
    const double c = std::cos(angle_), s = std::sin(angle_);
    ascent_ = ft->size->metrics.ascender;
    // FreeType's descender is negative below the baseline, so it is negated to a positive depth.
    // Both values remain in 26.6 pixels.
    descent_ = -ft->size->metrics.descender;
    // Pixels per design unit: an em of 100 pixels over 2048 units gives about 0.049.
    const float scale = static_cast<float>(request.emHeight) / static_cast<float>(ft->units_per_EM);
    const float cs = static_cast<float>(c) * scale, sn = static_cast<float>(s) * scale;
    // The sine has the opposite sign on the x-to-y term because device y runs downward.
    xform_ = std::make_unique<Xform>(XFORML{cs, -sn, sn, cs, 0, 0});

    iUniq = nextFontUniq++;
    iFace = iUniq;
    // From 26.6 to whole pixels, dropping the fraction.
    cxMax = static_cast<ULONG>(ft->size->metrics.max_advance >> 6);
    flFontType = TRUETYPE_FONTTYPE;
    iTTUniq = iUniq;
    iFile = iUniq;
    sizLogResPpi = request.resolution;
}

Font::~Font() = default;

void Font::FillMetrics(const FontRequest& request, BYTE pitchAndFamily)
{
    FT_Face ft = face_->face;
    const std::u16string family = request.family.empty() ? std::u16string(u"DejaVu Sans") : request.family;
    const size_t nameBytes = (family.size() + 1) * sizeof(char16_t);
    // The structure, the family name with its terminator, and one more zero character that serves
    // as an empty style name.
    const size_t total = sizeof(IFIMETRICS) + nameBytes + sizeof(char16_t);
    // Rounds up to whole 64-bit words for alignment. The zero fill also supplies the style name's
    // terminator.
    metrics_.assign((total + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
    BYTE* base = reinterpret_cast<BYTE*>(metrics_.data());
    std::memcpy(base + sizeof(IFIMETRICS), family.c_str(), nameBytes);

    IFIMETRICS& ifi = *Metrics();
    ifi.cjThis = static_cast<ULONG>(total);
    // Names are given as byte offsets from the start of the structure, not as pointers, so the
    // family and face names can share one string.
    ifi.dpwszFamilyName = sizeof(IFIMETRICS);
    ifi.dpwszFaceName = sizeof(IFIMETRICS);
    ifi.dpwszStyleName = static_cast<PTRDIFF>(sizeof(IFIMETRICS) + nameBytes);
    ifi.dpwszUniqueName = ifi.dpwszStyleName;
    ifi.jWinCharSet = ANSI_CHARSET;
    ifi.jWinPitchAndFamily = pitchAndFamily;
    ifi.usWinWeight = request.bold ? 700 : 400;
    ifi.flInfo = FM_INFO_TECH_TRUETYPE;
    ifi.fsSelection = static_cast<USHORT>((request.italic ? FM_SEL_ITALIC : 0) | (request.bold ? FM_SEL_BOLD : 0) |
                                          (request.underline ? FM_SEL_UNDERSCORE : 0) |
                                          (request.strikeOut ? FM_SEL_STRIKEOUT : 0));
    // Keeps the three embedding bits and drops the other flags FreeType reports.
    ifi.fsType = FT_Get_FSType_Flags(ft) & (FM_NO_EMBEDDING | FM_READONLY_EMBED | FM_EDITABLE_EMBED);
    ifi.fwdUnitsPerEm = static_cast<FWORD>(ft->units_per_EM);
    ifi.fwdLowestPPEm = 1;
    // In the font's design units, unlike ascent_ and descent_, which are scaled to the requested
    // size.
    ifi.fwdWinAscender = static_cast<FWORD>(ft->ascender);
    ifi.fwdWinDescender = static_cast<FWORD>(-ft->descender);
}

HGLYPH Font::GlyphOf(char16_t character)
{
    // Index 0 is FreeType's answer for a character the face lacks, so it leads on to the linked
    // faces.
    if (const FT_UInt index = FT_Get_Char_Index(face_->face, character); index != 0)
        return index;
    const auto linked = FaceWithCharacter(character, kind_, request_.bold, request_.italic);
    const HGLYPH number = linked ? OpenLinkedFace(linked->path, linked->index) : 0;
    if (number == 0)
        return 0;
    const FT_UInt index = FT_Get_Char_Index(linked_[number - 1]->face, character);
    // An index above 16 bits would spill into the face number, so it counts as missing.
    return index == 0 || index > kIndexMask ? 0 : number << kFaceShift | index;
}

// Returns the 1-based number of the linked face for a file and index, opening it on first use, or
// 0 when it can't be opened or sized.
HGLYPH Font::OpenLinkedFace(const std::filesystem::path& path, int index)
{
    if (const auto known = linkedByFile_.find({path, index}); known != linkedByFile_.end())
        return known->second;
    auto face = std::make_unique<Face>();
    HGLYPH number = 0;
    bool opened = false;
    {
        std::lock_guard lock(FreeType().mutex);
        opened = FT_New_Face(FreeType().library, path.c_str(), index, &face->face) == 0;
    }
    if (opened && FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(request_.emHeight)) == 0) {
        // The linked face gets the font's own angle, so that mixed text runs along one baseline.
        Turn(face->face, angle_);
        linked_.push_back(std::move(face));
        number = static_cast<HGLYPH>(linked_.size());
    }
    // Failures are stored too, as 0, so an unusable file is not tried again for later characters.
    linkedByFile_.emplace(std::pair{path, index}, number);
    return number;
}

Font::Face& Font::FaceOf(HGLYPH glyph)
{
    const HGLYPH number = glyph >> kFaceShift;
    // A number beyond the linked faces falls back to the font's own face instead of indexing past
    // the vector.
    return number == 0 || number > linked_.size() ? *face_ : *linked_[number - 1];
}

// Renders a glyph once and serves later requests from glyphs_. FreeType reuses a face's glyph slot
// on the next load, so the bitmap is copied out. A failed load returns null and isn't cached.
Font::Cached* Font::Load(HGLYPH glyph)
{
    if (auto found = glyphs_.find(glyph); found != glyphs_.end())
        return found->second.get();
    FT_Face ft = FaceOf(glyph).face;
    // Off the axes the face's hinting leaves the outline alone but still rounds the advance on
    // the unturned grid; at small sizes the pen then falls short of the drawn glyphs and the
    // letters touch. Such glyphs load unhinted so that advance and outline agree.
    const FT_Int32 load = unhinted_ ? FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING : FT_LOAD_TARGET_MONO;
    if (FT_Load_Glyph(ft, glyph & kIndexMask, load) != 0 || FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_MONO) != 0)
        return nullptr;
    const FT_Bitmap& bitmap = ft->glyph->bitmap;
    // One bit per pixel, rounded up to bytes: a width of 13 takes 2.
    const size_t rowBytes = (bitmap.width + 7) / 8;
    auto cached = std::make_unique<Cached>();
    // Rounded up to 64-bit words plus one spare, so the buffer isn't empty even for a blank glyph.
    cached->bits.assign((offsetof(GLYPHBITS, aj) + rowBytes * bitmap.rows + 7) / 8 + 1, 0);
    auto* bits = reinterpret_cast<GLYPHBITS*>(cached->bits.data());
    // bitmap_top counts upward from the baseline and device y downward, hence the negation.
    bits->ptlOrigin = {ft->glyph->bitmap_left, -ft->glyph->bitmap_top};
    bits->sizlBitmap = {static_cast<LONG>(bitmap.width), static_cast<LONG>(bitmap.rows)};
    BYTE* rows = reinterpret_cast<BYTE*>(bits) + offsetof(GLYPHBITS, aj);
    // Rows are copied one by one because FreeType's pitch may be wider than rowBytes, or negative.
    // The cast keeps the product signed.
    for (unsigned row = 0; row < bitmap.rows; ++row)
        std::memcpy(rows + row * rowBytes, bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch, rowBytes);
    cached->definition.pgb = bits;
    cached->advance = {ft->glyph->advance.x, -ft->glyph->advance.y};
    return glyphs_.emplace(glyph, std::move(cached)).first->second.get();
}

GLYPHDEF* Font::Glyph(HGLYPH glyph)
{
    Cached* cached = Load(glyph);
    return cached ? &cached->definition : nullptr;
}

// A glyph that can't be loaded has a zero advance, so the pen stays where it is.
Advance Font::AdvanceOf(HGLYPH glyph)
{
    Cached* cached = Load(glyph);
    return cached ? cached->advance : Advance{};
}

} // namespace qx::gdi

using qx::gdi::Font;

extern "C" IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo)
{
    Font* font = Font::Find(pfo);
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return font->Metrics();
}

extern "C" XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo)
{
    Font* font = Font::Find(pfo);
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return &font->Transform();
}

extern "C" ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph)
{
    Font* font = Font::Find(pfo);
    // Serves a single glyph per call, as a bitmap; other modes and counts are refused.
    if (!font || iMode != FO_GLYPHBITS || cGlyph != 1 || !phg || !ppvGlyph) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return qx::CatchToLastError<ULONG>(0, [&]() -> ULONG {
        GLYPHDEF* definition = font->Glyph(*phg);
        if (!definition)
            return 0;
        *ppvGlyph = definition->pgb;
        // The number of glyphs delivered. The bitmap behind ppvGlyph belongs to the font's cache,
        // so the caller must not free it.
        return 1;
    });
}
