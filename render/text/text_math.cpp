/*
 * Integer arithmetic for placing and sizing text: a 16-bit value times the sine or cosine of an
 * angle in tenths of a degree, a test of two points against a clip, and one-bit glyph bitmaps
 * halved, copied or doubled along each axis. Cosines are taken as sines a quarter turn on. Glyphs
 * are scaled row by row, with whole bytes looked up in tables built at compile time. No state is
 * kept between calls.
 */
#include "render/text/text_math.h"

#include <array>
#include <cstring>

#include "render/buffer/render_buffer.h"

namespace qx::render {

namespace {

// round(sin(k°) × 10000), k = 0..90.
constexpr std::array<SHORT, 91> kSine = {
    0,    175,  349,  523,  698,  872,  1045, 1219, 1392, 1564, 1736, 1908, 2079, 2250, 2419, 2588,
    2756, 2924, 3090, 3256, 3420, 3584, 3746, 3907, 4067, 4226, 4384, 4540, 4695, 4848, 5000, 5150,
    5299, 5446, 5592, 5736, 5878, 6018, 6157, 6293, 6428, 6561, 6691, 6820, 6947, 7071, 7193, 7314,
    7431, 7547, 7660, 7771, 7880, 7986, 8090, 8192, 8290, 8387, 8480, 8572, 8660, 8746, 8829, 8910,
    8988, 9063, 9135, 9205, 9272, 9336, 9397, 9455, 9511, 9563, 9613, 9659, 9703, 9744, 9781, 9816,
    9848, 9877, 9903, 9925, 9945, 9962, 9976, 9986, 9994, 9998, 10000};

// Each source byte's bit pairs ORed into a nibble, high pair to high bit.
constexpr std::array<BYTE, 256> MakeHalving()
{
    // Either pixel of a pair is enough to set the result, so a stroke one pixel wide survives the
    // halving.
    std::array<BYTE, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        for (int pair = 0; pair < 4; ++pair)
            if ((byte >> (2 * pair)) & 3)
                table[byte] = static_cast<BYTE>(table[byte] | (1 << pair));
    return table;
}
constexpr std::array<BYTE, 256> kHalving = MakeHalving();
static_assert(kHalving[0x02] == 1 && kHalving[0x04] == 2 && kHalving[0x07] == 3 && kHalving[0x10] == 4);

// Each nibble's bits doubled into a byte.
constexpr std::array<BYTE, 16> MakeDoubling()
{
    std::array<BYTE, 16> table{};
    for (int nibble = 0; nibble < 16; ++nibble)
        for (int bit = 0; bit < 4; ++bit)
            if ((nibble >> bit) & 1)
                table[nibble] = static_cast<BYTE>(table[nibble] | (3 << (2 * bit)));
    return table;
}
constexpr std::array<BYTE, 16> kDoubling = MakeDoubling();

void ScaleRow(BYTE* destination, const BYTE* source, WORD width, WORD destinationRowBytes, int xFactor)
{
    const WORD sourceBytes = static_cast<WORD>((width + 7) / 8);
    if (xFactor == 0) {
        std::memcpy(destination, source, sourceBytes < destinationRowBytes ? sourceBytes : destinationRowBytes);
        return;
    }
    if (xFactor > 0) {
        for (WORD i = 0; i < sourceBytes && 2 * i < destinationRowBytes; ++i) {
            destination[2 * i] = kDoubling[source[i] >> 4];
            if (2 * i + 1 < destinationRowBytes)
                destination[2 * i + 1] = kDoubling[source[i] & 0x0F];
        }
        return;
    }
    // Two source bytes share one destination byte: the even one sets it whole, the odd one adds
    // the low nibble. 0x80 then 0x01 give 0x80, then 0x81.
    for (WORD i = 0; i < sourceBytes && i / 2 < destinationRowBytes; ++i) {
        const BYTE nibble = kHalving[source[i]];
        destination[i / 2] = static_cast<BYTE>(i % 2 == 0 ? nibble << 4 : destination[i / 2] | nibble);
    }
}

} // namespace

// The angle is folded into the first quarter and the sign put back at the end: 2100 folds to 300
// with a negative sine, so a value of 100 gives −50.
SHORT RBSinScale(SHORT value, SHORT angle)
{
    int a = angle % 3600;
    if (a < 0)
        a += 3600;
    const bool negative = a > 1800;
    const int folded = a <= 900 ? a : a <= 1800 ? 1800 - a : a > 2700 ? 3600 - a : a - 1800;
    SHORT sine = kSine[folded / 10];
    // Between whole degrees the sine is interpolated: 305 gives 5000 + 5 × 150 / 10 = 5075. A
    // remainder means the fold is below 900, so the next entry exists.
    if (folded % 10 != 0) {
        const auto step = static_cast<SHORT>(kSine[folded / 10 + 1] - kSine[folded / 10]);
        sine = static_cast<SHORT>(sine + RBMulDivRound(static_cast<SHORT>(folded % 10), step, 10));
    }
    const SHORT result = RBMulDivRound(value, sine, 10000);
    return negative ? static_cast<SHORT>(-result) : result;
}

SHORT RBCosScale(SHORT value, SHORT angle)
{
    // Reduced before the quarter turn is added, so the sum, at most 4499, fits a SHORT.
    return RBSinScale(value, static_cast<SHORT>((angle % 3600) + 900));
}

// 0 only when both points lie inside; the clip's right and bottom edges count as outside.
int RBRectOutside(const KVPOINT& first, const KVPOINT& last, const KVRECT& clip)
{
    const auto inside = [&clip](const KVPOINT& p) {
        return p.x >= clip.left && p.x < clip.right && p.y >= clip.top && p.y < clip.bottom;
    };
    return inside(first) && inside(last) ? 0 : 1;
}

// Only the signs of the factors matter: positive doubles, negative halves, zero copies. The
// destination must have room for the rows produced: 5 source rows make 10, 3 or 5.
void RBGlyphScale(BYTE* destination, const BYTE* source, WORD width, WORD height, WORD destinationRowBytes,
                  WORD sourceRowBytes, int xFactor, int yFactor)
{
    // Rows of no bytes take nothing, and their buffer may be none at all.
    if (destinationRowBytes == 0)
        return;
    BYTE* out = destination;
    for (WORD row = 0; row < height; ++row) {
        // Down the glyph, odd rows are dropped, not merged as pixel pairs are across it.
        if (yFactor < 0 && row % 2 != 0)
            continue;
        const BYTE* in = source + static_cast<size_t>(row) * sourceRowBytes;
        std::memset(out, 0, destinationRowBytes);
        ScaleRow(out, in, width, destinationRowBytes, xFactor);
        out += destinationRowBytes;
        if (yFactor > 0) {
            std::memcpy(out, out - destinationRowBytes, destinationRowBytes);
            out += destinationRowBytes;
        }
    }
}

} // namespace qx::render
