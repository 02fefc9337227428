/*
 * Maps page values to sizes and escape rows by scanning small constant tables or switching on the
 * value, and builds byte blocks by appending to a vector. An unlisted media or source value falls
 * back to a default row, while an unlisted paper yields no value. Each block states its payload
 * length as decimal text before the payload itself, so every length constant must equal the bytes
 * appended after the W.
 */
#include "engine/encap/pcl_commands.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace qx::encap {
namespace {

struct SizeRow {
    WORD paperCode;
    SHORT sizeCode;
};

// Paper codes are unique here but size codes are not: 37 and 291 both give 80. Zero (273) and a
// negative (20 gives -81) are real results, so neither can stand for "not found".
constexpr std::array<SizeRow, 37> kPaperSizes{{
    {1, 2},     {9, 26},    {7, 1},     {8, 27},    {11, 25},   {12, 46},   {13, 45},   {5, 3},
    {3, 6},     {4, 6},     {20, -81},  {263, 109}, {290, 114}, {27, 90},   {28, 91},   {31, 92},
    {37, 80},   {269, 73},  {266, 78},  {267, 74},  {268, 75},  {270, 71},  {284, 113}, {291, 80},
    {6, 15},    {273, 0},   {271, 110}, {272, 111}, {303, 101}, {282, 16},  {285, 72},  {276, 26},
    {275, 2},   {283, 16},  {287, 27},  {292, 91},  {293, 6},
}};

// Each of these also needs a row in kPaperSizes, because PaperSizeCode looks there first and gives
// up when it finds none.
constexpr std::array<WORD, 14> kCode101Papers{20, 27, 28, 31, 37, 263, 266, 267, 268, 269, 285, 290, 291, 292};
constexpr std::array<WORD, 8> kWidthSensedPapers{3, 4, 8, 12, 282, 283, 287, 293};

void AppendText(Bytes& out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
}

void AppendBigEndian(Bytes& out, WORD value)
{
    out.push_back(static_cast<BYTE>(value >> 8));
    out.push_back(static_cast<BYTE>(value & 0xFF));
}

// Formats other than 16, 32 and 128, including 0 and 1, count as two levels.
BYTE LevelCode(DWORD format)
{
    switch (format) {
    case 16: return 3;
    case 32: return 4;
    case 128: return 8;
    default: return 2;
    }
}

// Always six bytes, which the block lengths rely on: 300 by 300 at format 1 becomes 01 2C 01 2C 00
// 02.
void AppendCRDComponent(Bytes& out, WORD x, WORD y, DWORD format)
{
    AppendBigEndian(out, x);
    AppendBigEndian(out, y);
    out.push_back(0);
    out.push_back(LevelCode(format));
}

// Doubling touches the horizontal resolution only, so 600 by 600 goes out as 1200 by 600. The
// result is cut to 16 bits, so the input must stay below 32768.
void AppendPlane(Bytes& out, const RASTERMODEPLANE& plane, bool doubled)
{
    AppendCRDComponent(out, doubled ? static_cast<WORD>(plane.wXResolution * 2) : plane.wXResolution,
                       plane.wYResolution, plane.dwFormat);
}

// blockLength includes the format and count bytes written here: four planes need 2 + 4 * 6 = 26.
void AppendHeader(Bytes& out, int blockLength, BYTE format, BYTE count)
{
    AppendText(out, "\033*g" + std::to_string(blockLength) + "W");
    out.push_back(format);
    out.push_back(count);
}

} // namespace

std::optional<int> PaperSizeCode(WORD paperCode, bool useCode101)
{
    const auto row = std::ranges::find(kPaperSizes, paperCode, &SizeRow::paperCode);
    if (row == kPaperSizes.end()) {
        return std::nullopt;
    }
    // The override replaces the table's code only for listed papers: paper 27 gives 101 with the
    // flag and 90 without, while paper 9 gives 26 either way.
    if (useCode101 && std::ranges::find(kCode101Papers, paperCode) != kCode101Papers.end()) {
        return 101;
    }
    return row->sizeCode;
}

namespace {

WORD MediaTableRow(SHORT mediaId, WORD quality, bool draftMediaRows)
{
    // Matters only to media 4356, 4382 and 4614, which then share row 45.
    const bool draftRow = draftMediaRows && quality == 2;
    switch (mediaId) {
    case 1: return 48;
    case 12: case 28: case 1045: case 1047: return 39;
    case 26: case 27: case 11273: return 43;
    case 1037: return 49;
    case 1048: return 52;
    case 1049: return 53;
    case 3090: return 47;
    // Ids with the top bit set arrive as negative SHORT values, so 0xC008 is matched as -16376.
    case 4098: case 4357: case 21520: case -16376: case -16364: case -12273: case -12269: case -12259: return 40;
    case 4356: return draftRow ? 45 : 50;
    case 4369: return 45;
    case 4382: case 4614: return draftRow ? 45 : 41;
    case 12298: case -15338: case -4093: return 44;
    case -16377: return 42;
    case -12277: return 51;
    default: return 38;
    }
}

} // namespace

WORD MediaEscapeRow(SHORT mediaId, WORD quality, bool draftMediaRows, WORD jobFlags)
{
    constexpr WORD kQualityRaiseFlags = 0x0080 | 0x0400;
    // Tested before the table so that it wins over the medium's own row: -16377 at quality 0 with
    // flag 0x0080 gives 46, not 42.
    if ((static_cast<WORD>(mediaId) & 0x8000) != 0 && quality == 0 && (jobFlags & kQualityRaiseFlags) != 0)
        return 46;
    return MediaTableRow(mediaId, quality, draftMediaRows);
}

WORD PaperSourceEscapeRow(WORD source, bool banner)
{
    if (banner) {
        return 33;
    }
    switch (source) {
    case 1: return 31;
    case 2: return 32;
    case 3: return 35;
    case 4: return 30;
    default: return 34;
    }
}

bool IsWidthSensedPaper(WORD paperCode)
{
    return std::ranges::find(kWidthSensedPapers, paperCode) != kWidthSensedPapers.end();
}

Bytes DryTimeBlock(const BYTE (&values)[5])
{
    Bytes out;
    // The explicit length keeps the zero bytes; a view made from the bare literal would end at the
    // first one.
    AppendText(out, std::string_view("\033*o5W\x08\x02\x00\x00\x00", 10));
    for (int i = 0; i < 5; ++i) {
        AppendText(out, "\033*o5W");
        // The third byte numbers the value in steps of two, 0 to 8. Six commands of ten bytes make
        // 60 in all.
        for (const BYTE b : {BYTE{0x07}, BYTE{0x05}, static_cast<BYTE>(2 * i), BYTE{0x00}, values[i]}) {
            out.push_back(b);
        }
    }
    return out;
}

// The length covers four lead bytes plus eight for each part, hence 12 or 20. With neither flag
// set the two-part form is sent, as with both.
Bytes ConfigureRasterBlock(bool black, bool colour, WORD bx, WORD by, WORD cx, WORD cy)
{
    Bytes out;
    const auto blackPart = [&] {
        AppendBigEndian(out, bx);
        AppendBigEndian(out, by);
        for (const BYTE b : {0x09, 0x00, 0x01, 0x01}) {
            out.push_back(b);
        }
    };
    const auto colourPart = [&] {
        AppendBigEndian(out, cx);
        AppendBigEndian(out, cy);
        for (const BYTE b : {0x0A, 0x01, 0x20, 0x01}) {
            out.push_back(b);
        }
    };
    if (black && !colour) {
        AppendText(out, std::string_view("\033*g12W\x06\x1F\x00\x01", 10));
        blackPart();
    } else if (colour && !black) {
        AppendText(out, std::string_view("\033*g12W\x06\x07\x00\x01", 10));
        colourPart();
    } else {
        AppendText(out, std::string_view("\033*g20W\x06\x1F\x00\x02", 10));
        blackPart();
        colourPart();
    }
    return out;
}

// Clears the buffer first, so a refused mode leaves it empty. Plane 0 keeps its own resolution
// even when doubled is set, except in the three-plane form, where all planes are treated alike.
LONG BuildCRD(Bytes& out, const RASTERMODE& mode, bool extendedHeader, bool doubled)
{
    out.clear();
    const auto& p = mode.planes;
    const auto colourPlanes = [&](int last) {
        for (int i = 1; i <= last; ++i) {
            AppendPlane(out, p[i], doubled);
        }
    };
    if (extendedHeader) {
        if (mode.wPlaneCount == 1) {
            AppendHeader(out, 8, 1, 1);
            AppendPlane(out, p[0], false);
        } else if (mode.wPlaneCount == 4) {
            // The extended form puts plane 0 last, whereas the plain four-plane form below puts it
            // first.
            AppendHeader(out, 26, 1, 4);
            colourPlanes(3);
            AppendPlane(out, p[0], false);
        } else {
            return kEncapBadRasterMode;
        }
        return 0;
    }
    switch (mode.wPlaneCount) {
    case 1:
        // Success with an empty buffer: this mode needs no block, so a return of 0 does not
        // promise any bytes.
        if (p[0].dwFormat == 2) {
            return 0;
        }
        if (p[0].dwFormat != 1 && p[0].dwFormat != 32) {
            return kEncapBadRasterMode;
        }
        AppendHeader(out, 8, 2, 1);
        AppendPlane(out, p[0], false);
        return 0;
    case 2:
        // This form has no six-byte components: 2 header bytes, four words and one closing
        // character make 11. Plane 1 precedes plane 0.
        AppendHeader(out, 11, 5, 8);
        AppendBigEndian(out, p[1].wXResolution);
        AppendBigEndian(out, p[1].wYResolution);
        AppendBigEndian(out, p[0].wXResolution);
        AppendBigEndian(out, p[0].wYResolution);
        out.push_back('3');
        return 0;
    case 3:
        AppendHeader(out, 20, 2, 3);
        for (int i = 0; i < 3; ++i) {
            AppendPlane(out, p[i], doubled);
        }
        return 0;
    case 4:
    case 6:
        AppendHeader(out, mode.wPlaneCount == 4 ? 26 : 38, 2, static_cast<BYTE>(mode.wPlaneCount));
        AppendPlane(out, p[0], false);
        colourPlanes(mode.wPlaneCount - 1);
        return 0;
    default:
        return kEncapBadRasterMode;
    }
}

} // namespace qx::encap
