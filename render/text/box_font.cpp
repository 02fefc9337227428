/*
 * Builds a small TrueType file in memory and writes it out in one go. kGlyphs is the single
 * source: WriteBoxFont walks it to fill the outline, offset and metric tables together, and the
 * other builders take their counts and character codes from it. The bounds in Head and the maxima
 * in Hhea are literal numbers, so they have to be changed by hand along with the boxes. Tables are
 * gathered by tag first and laid out afterwards, once their sizes are known.
 */
#include "render/text/box_font.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace qx::render::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Big-endian writers, as the format stores every number.
void U16(Bytes& b, int v)
{
    // Negative values come out in two's complement: −256 is written as FF 00.
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
void U32(Bytes& b, uint32_t v)
{
    U16(b, static_cast<int>(v >> 16));
    U16(b, static_cast<int>(v & 0xFFFF));
}

struct Glyph {
    int code;
    int advance;
    bool box;
    FontBox bounds;
};

// The index is the glyph number. Glyph 0 is the missing glyph and gets no character mapping; the
// rest must stay in ascending code order, because Cmap writes its segments in this order.
const std::vector<Glyph> kGlyphs = {{0, 512, false, {}}, {' ', 512, false, {}}, {'H', 1024, true, kBoxH}, {'I', 512, true, kBoxI}};

Bytes Head()
{
    Bytes b;
    U32(b, 0x00010000);
    U32(b, 0x00010000);
    U32(b, 0);          // checksum adjustment
    U32(b, 0x5F0F3CF5); // magic
    U16(b, 0x000B);
    U16(b, 2048); // units per em
    for (int i = 0; i < 4; ++i)
        U32(b, 0); // created, modified
    // Union of the two boxes: left and bottom from 'I', right from 'H', top from 'I'.
    U16(b, 0), U16(b, -256), U16(b, 640), U16(b, 1280);
    U16(b, 0);  // mac style
    U16(b, 8);  // lowest size
    U16(b, 2);  // direction hint
    U16(b, 0);  // short offsets
    U16(b, 0);
    return b;
}

Bytes Hhea()
{
    Bytes b;
    U32(b, 0x00010000);
    // Ascender and descender span 1638 + 410 = 2048 units, exactly one em.
    U16(b, 1638), U16(b, -410), U16(b, 0); // ascender, descender, line gap
    U16(b, 1024), U16(b, 0), U16(b, 0), U16(b, 640);
    U16(b, 1), U16(b, 0), U16(b, 0);
    for (int i = 0; i < 4; ++i)
        U16(b, 0);
    U16(b, 0);
    // As many metrics as glyphs, so hmtx holds a full advance and bearing pair for each one.
    U16(b, static_cast<int>(kGlyphs.size()));
    return b;
}

Bytes Maxp()
{
    Bytes b;
    U32(b, 0x00010000);
    U16(b, static_cast<int>(kGlyphs.size()));
    // Starts with the limits of BoxOutline: four points in one contour.
    U16(b, 4), U16(b, 1), U16(b, 0), U16(b, 0), U16(b, 2);
    for (int i = 0; i < 8; ++i)
        U16(b, 0);
    return b;
}

// Format 4, one segment per character and the closing 0xFFFF.
Bytes Cmap()
{
    std::vector<std::pair<int, int>> map; // code, glyph
    for (size_t g = 1; g < kGlyphs.size(); ++g)
        map.emplace_back(kGlyphs[g].code, static_cast<int>(g));
    const int segments = static_cast<int>(map.size()) + 1;
    Bytes sub;
    U16(sub, 4);
    // Seven header words and a padding word take 16 bytes, and four arrays take 2 bytes each per
    // segment. Three characters and the closing segment give 16 + 8 × 4 = 48.
    U16(sub, 16 + 8 * segments);
    U16(sub, 0);
    U16(sub, 2 * segments);
    int power = 1, selector = 0;
    // Finds the largest power of two within the segment count: 4 segments give power 4 and
    // selector 2.
    while (power * 2 <= segments)
        power *= 2, ++selector;
    U16(sub, 2 * power), U16(sub, selector), U16(sub, 2 * segments - 2 * power);
    for (auto [code, glyph] : map)
        U16(sub, code);
    U16(sub, 0xFFFF);
    U16(sub, 0);
    for (auto [code, glyph] : map)
        U16(sub, code);
    U16(sub, 0xFFFF);
    for (auto [code, glyph] : map)
        U16(sub, (glyph - code) & 0xFFFF);
    // Sends 0xFFFF to glyph 0.
    U16(sub, 1);
    // A zero range offset tells the reader to use the delta alone.
    for (int i = 0; i < segments; ++i)
        U16(sub, 0);
    Bytes b;
    U16(b, 0), U16(b, 1), U16(b, 3), U16(b, 1);
    U32(b, 12);
    b.insert(b.end(), sub.begin(), sub.end());
    return b;
}

// One clockwise contour of four on-curve points.
Bytes BoxOutline(const FontBox& r)
{
    Bytes b;
    U16(b, 1);
    U16(b, r.left), U16(b, r.bottom), U16(b, r.right), U16(b, r.top);
    U16(b, 3); // last point
    U16(b, 0); // no instructions
    // On the curve, with no short or repeat bits, so each coordinate below is a full 16-bit
    // difference.
    for (int i = 0; i < 4; ++i)
        b.push_back(0x01);
    const int xs[4] = {r.left, r.left, r.right, r.right}, ys[4] = {r.bottom, r.top, r.top, r.bottom};
    // Each point is stored relative to the one before, the first to 0: the x values of 'H' become
    // 128, 0, 512, 0.
    for (int i = 0, last = 0; i < 4; last = xs[i++])
        U16(b, xs[i] - last);
    for (int i = 0, last = 0; i < 4; last = ys[i++])
        U16(b, ys[i] - last);
    return b;
}

Bytes Name()
{
    const std::u16string family = u"QX Box";
    Bytes b;
    // The strings begin at 18, behind the 6-byte header and one 12-byte record.
    U16(b, 0), U16(b, 1), U16(b, 18);
    U16(b, 3), U16(b, 1), U16(b, 0x409), U16(b, 1), U16(b, static_cast<int>(2 * family.size())), U16(b, 0);
    for (char16_t c : family)
        U16(b, c);
    return b;
}

uint32_t Padded(size_t n)
{
    return static_cast<uint32_t>((n + 3) & ~size_t{3});
}

} // namespace

bool WriteBoxFont(const std::filesystem::path& file)
{
    Bytes glyf, loca, hmtx;
    for (const Glyph& g : kGlyphs) {
        // Short offsets count in units of two bytes, hence the even padding below. A glyph without
        // an outline has the same offset as the next. A box takes 34 bytes, padded to 36, so the
        // entries are 0, 0, 0, 18, 36.
        U16(loca, static_cast<int>(glyf.size() / 2));
        if (g.box) {
            const Bytes outline = BoxOutline(g.bounds);
            glyf.insert(glyf.end(), outline.begin(), outline.end());
            glyf.resize(Padded(glyf.size()), 0);
        }
        U16(hmtx, g.advance);
        U16(hmtx, g.box ? g.bounds.left : 0);
    }
    U16(loca, static_cast<int>(glyf.size() / 2));
    // The map sorts by tag, the order the table directory needs.
    const std::map<std::string, Bytes> tables = {{"cmap", Cmap()}, {"glyf", glyf}, {"head", Head()}, {"hhea", Hhea()},
                                                 {"hmtx", hmtx},   {"loca", loca}, {"maxp", Maxp()}, {"name", Name()}};
    Bytes font;
    U32(font, 0x00010000);
    U16(font, static_cast<int>(tables.size()));
    // Search values for 8 tables: 8 × 16 = 128, exponent 3, remainder 0. The first two hold only
    // for 8 to 15 tables.
    U16(font, 128), U16(font, 3), U16(font, static_cast<int>(tables.size()) * 16 - 128);
    uint32_t offset = Padded(12 + 16 * tables.size());
    for (const auto& [tag, data] : tables) {
        font.insert(font.end(), tag.begin(), tag.end());
        U32(font, 0);
        U32(font, offset);
        U32(font, static_cast<uint32_t>(data.size()));
        offset += Padded(data.size());
    }
    for (const auto& [tag, data] : tables) {
        // The same padding as in the offsets above; the two loops must agree or the directory
        // points to the wrong bytes.
        font.resize(Padded(font.size()), 0);
        font.insert(font.end(), data.begin(), data.end());
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(font.data()), static_cast<std::streamsize>(font.size()));
    return static_cast<bool>(out);
}

} // namespace qx::render::test
