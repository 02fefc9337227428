#pragma once
// Render primitive lists (RPL): the record stream in which a page plane's drawing primitives
// are recorded, kept in memory or a swap file, spooled, and played back band by band.
//
// Every record and every record the back end passes in is byte-exact: packed, little-endian,
// fixed-width, no native pointers. Fields that once held 32-bit addresses are written 0 and
// never read as addresses; readers find pixel data through the padding rules below.
#include <cstddef>
#include <cstdint>

#include "inc/capability_records.h" // Res_2d
#include "platform/win/types.h"

// ---- Record types -------------------------------------------------------------------------
inline constexpr WORD kRPLGlyphSet = 1;
inline constexpr WORD kRPLBrush = 2;
inline constexpr WORD kRPLBitmap = 3;
inline constexpr WORD kRPLBand = 4;
inline constexpr WORD kRPLBandContinuation = 9;
inline constexpr WORD kRPLImage = 11;
inline constexpr WORD kRPLPattern = 12;

// The list store refuses longer records; records and their parts are sized against it.
inline constexpr DWORD kRPLMaxRecord = 0xFFFB;
// An id at or above this is a plain colour: 0xFF000000 + 0x00BBGGRR, no record.
inline constexpr DWORD kRPLPlainColour = 0xFF000000;

// ---- Op codes -----------------------------------------------------------------------------
namespace rplop {
inline constexpr BYTE kSetY = 0;           // i16
inline constexpr BYTE kAddY = 1;           // i8
inline constexpr BYTE kSetX = 2;           // i16
inline constexpr BYTE kAddX = 3;           // i8
inline constexpr BYTE kSetSpanEnd = 4;     // i16
inline constexpr BYTE kAddSpanEnd = 5;     // i8
inline constexpr BYTE kSelect32 = 16;      // u32 id
inline constexpr BYTE kSelect16 = 17;      // u16 id
inline constexpr BYTE kSelect8 = 18;       // u8 id
inline constexpr BYTE kNop = 19;
inline constexpr BYTE kEndBand = 20;
inline constexpr BYTE kRop = 21;           // u8 rop3
inline constexpr BYTE kPenStyle = 22;      // u8
inline constexpr BYTE kRopBrush = 25;      // u8 rop3, u16 id
inline constexpr BYTE kStylePosition = 26; // u16
inline constexpr BYTE kColours = 27;       // u16 mode, u32 foreground, u32 background
inline constexpr BYTE kUserStyle = 28;     // u16 style word, u16 n, n × u32
inline constexpr BYTE kDropUserStyle = 29;
inline constexpr BYTE kLine = 32;          // i16 y', i16 x'
inline constexpr BYTE kLines = 33;         // u8 n, n × (i16 y', i16 x')
inline constexpr BYTE kLineBy = 34;        // i8 dy, i8 dx
inline constexpr BYTE kLinesBy = 35;       // u8 n, n × (i8 dy, i8 dx)
inline constexpr BYTE kLineSegment = 36;   // RPLLineSegmentOp
inline constexpr BYTE kSpan = 48;
inline constexpr BYTE kSpanBy = 49;        // i8 dx, i8 dspan
inline constexpr BYTE kScanList = 50;      // u16 n, n × RPLScanEntry
inline constexpr BYTE kRectSmall = 64;     // u8 height, u8 width
inline constexpr BYTE kRect = 65;          // u16 height, u16 width
inline constexpr BYTE kBlt = 81;           // u16 factor
inline constexpr BYTE kImage = 84;
inline constexpr BYTE kGlyph = 96;         // u8 glyph − 1
inline constexpr BYTE kGlyphRun = 100;     // u8 n, n × (i8 dy, i8 dx, u8 glyph − 1)
inline constexpr BYTE kGlyphLast = 103;    // 96..103 are glyph ops
} // namespace rplop

// Band state at the start of every band, for recorder and player alike.
inline constexpr SHORT kRPLStartY = 0;
inline constexpr SHORT kRPLStartX = 0;
inline constexpr SHORT kRPLStartSpanEnd = 100;
inline constexpr BYTE kRPLStartRop = 0xCC;
inline constexpr BYTE kRPLStartPenStyle = 0;
inline constexpr BYTE kRPLStartBackgroundMode = 1;
inline constexpr DWORD kRPLStartForeground = 0x000000;
inline constexpr DWORD kRPLStartBackground = 0xFFFFFF;

// Records of 16-bit fields only: aligned as they stand.
struct RPLRect16 {
    SHORT left, top, right, bottom;
};
static_assert(sizeof(RPLRect16) == 8);

struct RPLScanEntry { // one span of op 50
    SHORT y;
    SHORT x;
    SHORT spanEnd; // exclusive
};
static_assert(sizeof(RPLScanEntry) == 6);

struct KVPOINT {
    SHORT x;
    SHORT y;
};
static_assert(sizeof(KVPOINT) == 4);

struct KVRECT { // right and bottom exclusive
    SHORT left;
    SHORT top;
    SHORT right;
    SHORT bottom;
};
static_assert(sizeof(KVRECT) == 8);

#pragma pack(push, 1)

// ---- Records --------------------------------------------------------------------------------
struct RPLRecordHeader {
    DWORD dwId;     // 1, 2, 3 ... per page; 0 never used
    WORD wType;     // kRPL*
    WORD wBand;     // band count, use count or band index, by type
    DWORD dwLength; // whole record, header included
};
static_assert(sizeof(RPLRecordHeader) == 12);
static_assert(offsetof(RPLRecordHeader, wType) == 4 && offsetof(RPLRecordHeader, dwLength) == 8);

// Types 4 (first record of a band) and 9 (its continuations); the op bytes follow.
struct RPLBandHeader {
    RPLRecordHeader hdr; // wBand = first row / band height; dwLength = 22 + op bytes
    WORD wFirstRow;
    WORD wLastRow; // inclusive
    DWORD dwReserved;
    WORD wOpBytes;
};
static_assert(sizeof(RPLBandHeader) == 22);
static_assert(offsetof(RPLBandHeader, wFirstRow) == 12 && offsetof(RPLBandHeader, wOpBytes) == 20);

// The logical brush as the back end hands it to RBRealizeObject.
struct RPLLogBrush {
    WORD wStyle;    // 0 solid, 1 hollow, 2 hatched, 3 pattern
    DWORD dwColour; // 0x00BBGGRR; pattern brushes: id of their type-12 record in this page
    WORD wHatch;    // 0-5
    BYTE abRest[8];
};
static_assert(sizeof(RPLLogBrush) == 16);
inline constexpr WORD kBrushSolid = 0;
inline constexpr WORD kBrushHollow = 1;
inline constexpr WORD kBrushHatched = 2;
inline constexpr WORD kBrushPattern = 3;

struct RPLBrushRecord { // type 2
    RPLRecordHeader hdr; // wBand = band count, dwLength = 28
    RPLLogBrush brush;
};
static_assert(sizeof(RPLBrushRecord) == 28);

// Types 3 (blit source) and 12 (brush pattern): header, n × {blue, green, red}, padding of
// 1-4 bytes (never 0), then the rows top to bottom, each holding its planes in turn.
struct RPLBitmapHeader {
    RPLRecordHeader hdr; // type 3: wBand = use count; type 12: band count
    BYTE bZero;
    BYTE bFirstPixel; // pixels of the first stored byte left of the bitmap
    WORD wHeight;
    WORD wWidth;
    BYTE bPlanes;     // 1 or 3
    BYTE bBitsPixel;  // 1 or 8, per plane
    WORD wWidthBytes; // of one plane's row
    WORD awZero[3];
    WORD wPaletteEntries;
    DWORD dwBitsAddress; // written 0
};
static_assert(sizeof(RPLBitmapHeader) == 34);
static_assert(offsetof(RPLBitmapHeader, wHeight) == 14 && offsetof(RPLBitmapHeader, wWidthBytes) == 20);
static_assert(offsetof(RPLBitmapHeader, wPaletteEntries) == 28 && offsetof(RPLBitmapHeader, dwBitsAddress) == 30);


// Type 11, one strip of a stretched DIB: header, n × {blue, green, red}, padding of 0-3 bytes
// to a multiple of 4, then the pixels.
struct RPLImageHeader {
    RPLRecordHeader hdr; // wBand = use count
    RPLRect16 source;    // of the whole call, clipped to the DIB
    RPLRect16 dest;      // of the whole call
    RPLRect16 stripSource; // bottom exclusive
    RPLRect16 stripDest;   // clipped to its band and the clip
    DWORD dwZero44;
    DWORD dwZero48;
    DWORD dwSubstituteBlack;
    BYTE abZero56[12];
    BYTE bCompression; // 0, 1 (RLE8), 2 (RLE4) or 19
    BYTE bPhase;       // source left mod 8 (1 bit), mod 2 (4 bits), else 0
    WORD wRows;
    WORD wWidth; // of the strip's source rectangle
    BYTE bOne;
    BYTE bBitsPixel; // 1, 4, 8 or 24
    WORD wRowBytes;  // per stored row
    BYTE abZero78[6];
    WORD wPaletteEntries;
    DWORD dwBitsAddress; // written 0
};
static_assert(sizeof(RPLImageHeader) == 90);
static_assert(offsetof(RPLImageHeader, source) == 12 && offsetof(RPLImageHeader, stripDest) == 36);
static_assert(offsetof(RPLImageHeader, dwSubstituteBlack) == 52 && offsetof(RPLImageHeader, bCompression) == 68);
static_assert(offsetof(RPLImageHeader, wRows) == 70 && offsetof(RPLImageHeader, wRowBytes) == 76);
static_assert(offsetof(RPLImageHeader, wPaletteEntries) == 84 && offsetof(RPLImageHeader, dwBitsAddress) == 86);

// Type 1: header, n × u16 entries, then per glyph a 4-byte header and its 1-bit rows.
struct RPLGlyphSetHeader {
    RPLRecordHeader hdr; // wBand = band count
    WORD wGlyphs;        // at most 255
};
static_assert(sizeof(RPLGlyphSetHeader) == 14);

// Operands of op 36. The packed byte holds step x, step y, slice x, slice y from the high
// bits down, each stored + 1.
struct RPLLineSegmentOp {
    BYTE bSteps;
    SHORT sRuns;
    SHORT sInitialError;
    SHORT sErrorDown;
    SHORT sErrorUp;
    SHORT sFirstRun;
    SHORT sLastRun;
    SHORT sRunLength;
    SHORT sDx; // end x − start x
    SHORT sDy; // end y − start y
};
static_assert(sizeof(RPLLineSegmentOp) == 19);


// ---- Spool mode: object index, trailer, band table ------------------------------------------
// Positions are stored complemented (~position) so that 0 means "none".
inline constexpr WORD kRPLIndexEntries = 6551;

struct RPLIndexEntry {
    DWORD dwId;
    DWORD dwPosition; // ~position
    WORD wLength;     // low 16 bits
};
static_assert(sizeof(RPLIndexEntry) == 10);

struct RPLIndexBlockHeader {
    DWORD dwNumber;   // 1-based
    DWORD dwPrevious; // ~position of the previous block, 0 for the first
    WORD wCount;
};
static_assert(sizeof(RPLIndexBlockHeader) == 10);

struct RPLIndexBlock {
    RPLIndexBlockHeader hdr;
    RPLIndexEntry entries[kRPLIndexEntries];
};
static_assert(sizeof(RPLIndexBlock) == 65520);

struct RPLSpoolTrailer {
    DWORD dwIds;       // ids handed out in the page
    WORD wLastCount;   // entries of the last index block
    DWORD dwLastBlock; // ~position of the last index block
};
static_assert(sizeof(RPLSpoolTrailer) == 10);

struct RPLSpoolBand { // one per band, right after the trailer
    DWORD dwPosition; // ~position of the band's type-4 record, 0 without one
    WORD wLength;     // low 16 bits
};
static_assert(sizeof(RPLSpoolBand) == 6);

// ---- Records passed in by the back end --------------------------------------------------------

struct DRAWMODE {
    WORD Rop2;    // binary raster operation 1-16
    WORD bkMode;  // 1 transparent, 2 opaque; the low byte is used
    DWORD bkColor;   // physical background colour
    DWORD TextColor; // physical text colour
    BYTE abRest[30]; // carried along unread
};
static_assert(sizeof(DRAWMODE) == 42);
static_assert(offsetof(DRAWMODE, bkColor) == 4 && offsetof(DRAWMODE, TextColor) == 8);

// The user line style; 4 × (n + 1) bytes.
struct _tagKVPENSTYLE {
    WORD wStyle; // the period
    WORD wCount;
    DWORD adwDashes[1]; // wCount entries
};

// The page description of one render plane (filled by the back end; stored whole in the
// front-end spool file).
struct PAGESTUFFtag {
    SHORT xRes;
    SHORT yRes;
    SHORT xExt; // printable width
    SHORT yExt; // printable height
    SHORT xOrg;
    SHORT yOrg;
    BYTE bBrushScaleX;
    BYTE bBrushScaleY;
    BYTE bStyleScaleX;
    BYTE bStyleScaleY;
    BYTE bDitherWidth;
    BYTE bDitherHeight;
    DWORD adwDither[3]; // 32-bit handles of the planes' threshold matrices; the back end writes 0
    WORD wRows;         // page width when rotated
    SHORT sWidth;       // page rows when rotated
    WORD wBands;
    WORD wBandHeight;
    WORD wLastBandHeight;
    SHORT xGdiRes;
    SHORT yGdiRes;
    SHORT sPercent; // 100 = none
    BYTE bRotated;
    BYTE bPaletteKind; // format 10: 0 exact, else nearest colour
    BYTE bList;        // 1 first render list, 2 second, 0 none
    BYTE bListFlags;   // kRPLFlag*
    WORD wTrailerSize; // out: 10 + 6 × bands in spool mode, else 0
    DWORD dwTrailerPosition; // out: spool mode, else 0
};
static_assert(sizeof(PAGESTUFFtag) == 56);
static_assert(offsetof(PAGESTUFFtag, adwDither) == 18 && offsetof(PAGESTUFFtag, wRows) == 30);
static_assert(offsetof(PAGESTUFFtag, wBands) == 34 && offsetof(PAGESTUFFtag, xGdiRes) == 40);
static_assert(offsetof(PAGESTUFFtag, bRotated) == 46 && offsetof(PAGESTUFFtag, bList) == 48);
static_assert(offsetof(PAGESTUFFtag, wTrailerSize) == 50 && offsetof(PAGESTUFFtag, dwTrailerPosition) == 52);

inline constexpr BYTE kRPLFlagSpool = 0x01;
inline constexpr BYTE kRPLFlagKeepObjects = 0x02;
inline constexpr BYTE kRPLFlagStretchFix = 0x04;

#pragma pack(pop)

// ---- Layout rules shared by writers and readers ---------------------------------------------
// Bitmap records pad 1-4 bytes after the palette, image records 0-3.
constexpr DWORD RPLBitmapPixelOffset(DWORD paletteEntries)
{
    const DWORD head = sizeof(RPLBitmapHeader) + 3 * paletteEntries;
    return head + (4 - head % 4);
}
constexpr DWORD RPLImagePixelOffset(DWORD paletteEntries)
{
    const DWORD head = sizeof(RPLImageHeader) + 3 * paletteEntries;
    return (head + 3) & ~DWORD{3};
}
static_assert(RPLBitmapPixelOffset(2) == 44 && RPLBitmapPixelOffset(0) == 36);
static_assert(RPLImagePixelOffset(2) == 96 && RPLImagePixelOffset(0) == 92);

// Bytes of one plane's row of a bitmap record.
constexpr DWORD RPLBitmapRowBytes(DWORD bitsPixel, DWORD width, DWORD firstPixel)
{
    return ((bitsPixel * (width + firstPixel) + 31) / 8) & ~DWORD{3};
}

// Op bytes a band record may hold, fixed per page.
constexpr WORD RPLOpBudget(DWORD bands)
{
    const DWORD budget = 530264 / (bands + 1);
    return static_cast<WORD>(budget < 100 ? 100 : budget > 64974 ? 64974 : budget);
}
static_assert(RPLOpBudget(200) == 2638 && RPLOpBudget(0) == 64974 && RPLOpBudget(10000) == 100);

// Size of the spool trailer with its band table.
constexpr DWORD RPLTrailerSize(DWORD bands)
{
    return sizeof(RPLSpoolTrailer) + sizeof(RPLSpoolBand) * bands;
}
