/*
 * Builds the 1508-byte default job record as raw bytes. DefaultRecord joins four section builders
 * and zero-fills the gaps between them, while a Paper supplies the words that differ between A4
 * and Letter. LetterRecord copies the Letter bytes into a PRIVDEVMODE. Sections must be appended
 * in offset order, since each starts where the one before it ends.
 */
#pragma once
// The driver's default job record written out field by field, for tests that compare
// against it or start from it.
#include <cstring>

#include "inc/privdevmode.h"
#include "kmd/packet_bytes.h"

namespace kmdtest {

struct Paper {
    bool metric;
    WORD paperSize;
    WORD lengthTenthsMM;
    WORD widthTenthsMM;
    WORD customHeight;
    WORD customWidth;
    WORD word244;
    WORD heightMM;
    WORD printableHeight;
    WORD offsetX;
    WORD physicalWidth;
    WORD physicalHeight;
};

// Initialisation is positional and the order flips: customHeight comes before customWidth, but
// physicalWidth before physicalHeight. Letter's 2550 by 3300 dots at 300 per inch are 8.5 by 11
// inches.
inline constexpr Paper kA4{true, 9, 2969, 2099, 3507, 2480, 0, 281, 3321, 39, 2478, 3507};
inline constexpr Paper kLetter{false, 1, 2794, 2159, 3300, 2550, 1, 265, 3138, 75, 2550, 3300};

inline Bytes PublicPart(const Paper& paper, std::u16string_view name)
{
    Bytes b;
    // 220 and 1288 are the sizes of the public and private parts; together they give the 1508 at
    // which DefaultRecord ends.
    b.Text(name, 32).At(64).U16(0x401).U16(0x4008).U16(220).U16(1288);
    b.At(72).U32(0x0780FF0F).U16(1).U16(paper.paperSize).U16(paper.lengthTenthsMM).U16(paper.widthTenthsMM);
    b.At(84).U16(100).U16(1).U16(0).U16(0xFFFF).U16(2).U16(1).U16(0xFFFF).U16(3).U16(0);
    b.At(102).Zeros(188 - 102);
    b.At(188).U32(1).U32(2).U32(1).U32(1);
    return b.At(204).Zeros(16).At(220);
}

inline Bytes PageSettings(const Paper& paper)
{
    Bytes b;
    b.U32(0x0212385B).U8(0).U16(1).U16(3072).U16(0).U16(0).U16(paper.customHeight).U16(paper.customWidth);
    b.U16(2).U8(0).U32(0x4442).U16(paper.word244).U16(3).U16(0).U16(15);
    b.U16(0).U16(0x3A00).U8(1).U16(100).U16(0x200).U8(0).Zeros(2).U32(0xFFFFFFFF).U8(0);
    return b;
}

inline Bytes Watermark()
{
    Bytes b;
    b.Text(u"", 32).U16(0).U32(0xE0E0E0).U16(72).Text(u"CONFIDENTIAL", 45);
    return b;
}

inline Bytes DeviceSettings(const Paper& paper)
{
    Bytes b;
    b.U32(0x40000).U32(0).Text(u"EXPLORER", 32);
    b.U16(0).U32(0).U8(0).U16(60).U16(2).U16(1).U32(0).U16(0).U16(0).U16(0xFFFF).U16(0xFFFF);
    b.U16(203).U16(paper.heightMM).U16(2400).U16(paper.printableHeight).U16(paper.offsetX).U16(12);
    b.U16(paper.physicalWidth).U16(paper.physicalHeight);
    return b;
}

inline Bytes DefaultRecord(const Paper& paper, std::u16string_view name = u"QX7 Series")
{
    Bytes b;
    // The page settings take 49 bytes, 220 to 269, and the watermark 162, 269 to 431.
    b.Append(PublicPart(paper, name)).At(220).Append(PageSettings(paper)).At(269);
    b.Append(Watermark()).At(431).Zeros(851 - 431);
    b.At(851).Append(DeviceSettings(paper)).At(964);
    b.Zeros(512).At(1476).Zeros(4 + 16).At(1496).U16(300).U16(300).U32(0).U32(0x0212385B);
    return b.At(1508);
}

// The default for a Letter printer as a record to change and hand to DrvEnablePDEV.
inline PRIVDEVMODE LetterRecord()
{
    PRIVDEVMODE record;
    // Copies sizeof record bytes whatever the builder produced, so the built record must never be
    // shorter than PRIVDEVMODE.
    std::memcpy(&record, DefaultRecord(kLetter).Data().data(), sizeof record);
    return record;
}

} // namespace kmdtest
