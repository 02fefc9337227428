#pragma once
// The IPP image: a multi-channel raster held in row groups, of which a window stays in
// memory while the rest lives in a private temporary file. Stored as ".ipp" files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/types.h"

inline constexpr WORD kIppMagic = 0xABCD;
inline constexpr WORD kIppMagicSwapped = 0xCDAB;
inline constexpr DWORD kIppHeaderSize = 46;
inline constexpr DWORD kIppChannelRecordSize = 20;
inline constexpr DWORD kIppDefaultReserved = 100;

enum IppImageType : DWORD {
    kIppTypeFree = 0,
    kIppTypeBlack = 1,
    kIppTypeRgb = 2,
    kIppTypeCmy = 3,
    kIppTypeKcmy = 4,
    kIppTypePalette = 5,
};

enum IppLayout : DWORD {
    kIppLayoutBitPlanes = 1,
    kIppLayoutPacked = 2,
    kIppLayoutInterleaved = 3,
};

enum IppChannelKind : DWORD {
    kIppKindRed = 1,
    kIppKindGreen = 2,
    kIppKindBlue = 3,
    kIppKindBlack = 4,
    kIppKindCyan = 5,
    kIppKindMagenta = 6,
    kIppKindYellow = 7,
    kIppKindPaletteIndex = 8,
};

#pragma pack(push, 1)
struct IPPHeader {
    WORD magic;
    DWORD width;
    DWORD height;
    DWORD type;
    DWORD channelCount;
    DWORD headerSize;
    DWORD layout;
    DWORD dataOffset;
    DWORD extraSize;
    DWORD extraOffset;
    DWORD wordCount;
    DWORD wordListOffset;
};
#pragma pack(pop)
static_assert(sizeof(IPPHeader) == kIppHeaderSize);
static_assert(offsetof(IPPHeader, width) == 2 && offsetof(IPPHeader, layout) == 22);
static_assert(offsetof(IPPHeader, wordListOffset) == 42);

struct IPPChannelRecord {
    DWORD levels;
    DWORD xResolution;
    DWORD yResolution;
    DWORD kind;
    DWORD reserved;
};
static_assert(sizeof(IPPChannelRecord) == kIppChannelRecordSize);

struct IPPChannelGeometry {
    DWORD rowsPerGroup = 0;
    DWORD bits = 0;
    DWORD planes = 0;   // stored rows per image row: bits (layout 1), else 1
    DWORD rowBytes = 0; // padded to a multiple of 4
    DWORD pixels = 0;
    DWORD shift = 0;    // layout 3: position of the field in the unit
    DWORD mask = 0;     // layout 3: field mask before shifting
    size_t groupOffset = 0;
};

struct IPPImage {
    IPPHeader header{};
    bool bigEndian = false;
    std::vector<IPPChannelRecord> channels;
    std::vector<BYTE> extra;
    std::vector<DWORD> words;

    // Derived geometry.
    std::vector<IPPChannelGeometry> geometry;
    DWORD maxXResolution = 0;
    DWORD maxYResolution = 0;
    DWORD ratio = 0;
    DWORD groupCount = 0;
    size_t groupSize = 0;
    DWORD unitBits = 0; // layout 3

    // The window of cached groups and its clean copy.
    DWORD cachedGroups = 0;
    DWORD firstCached = 0;
    std::vector<BYTE> cache;
    std::vector<BYTE> clean;

    int tempFile = -1;
    std::string tempName;
    int sourceFile = -1;
    bool fromFile = false;
};

// width, height at the highest resolutions; channels may be null for the type's defaults;
// cachedGroups <= 0 caches the whole image. Null on failure.
IPPImage* IPPCreate(DWORD width, DWORD height, DWORD layout, DWORD type, DWORD channelCount,
                    const IPPChannelRecord* channels, DWORD extraSize, const void* extra, int32_t cachedGroups,
                    DWORD wordCount, const DWORD* words);
IPPImage* IPPOpen(const char* path, int32_t cachedGroups);
// 1 on success. The file is created anew and must not exist.
int IPPSaveAs(IPPImage* image, const char* path);
void IPPRelease(IPPImage* image);
void IPPDestroy(IPPImage* image);
int IPPIsImageFile(const char* path);

DWORD IPPGetWidth(const IPPImage* image);
DWORD IPPGetHeight(const IPPImage* image);
DWORD IPPGetType(const IPPImage* image);
DWORD IPPGetLayout(const IPPImage* image);
DWORD IPPGetChannelCount(const IPPImage* image);
const IPPChannelRecord* IPPGetChannel(const IPPImage* image, DWORD channel);
DWORD IPPGetRowsPerGroup(const IPPImage* image, DWORD channel);
DWORD IPPGetPlanes(const IPPImage* image, DWORD channel);
DWORD IPPGetRowBytes(const IPPImage* image, DWORD channel);
DWORD IPPGetGroupCount(const IPPImage* image);
DWORD IPPGetVerticalRatio(const IPPImage* image);
DWORD IPPGetWordCount(const IPPImage* image);
DWORD IPPGetWord(const IPPImage* image, DWORD index);
void IPPSetWord(IPPImage* image, DWORD index, DWORD value);

// A row of the cache, paging its group in; null when out of range or paging fails.
BYTE* IPPGetRowPointer(IPPImage* image, DWORD group, DWORD channel, DWORD rowInGroup, DWORD plane);
// The same by row at the highest y resolution.
BYTE* IPPGetImageRowPointer(IPPImage* image, DWORD row, DWORD channel, DWORD plane);

// One byte per sample at the highest x resolution. 1 on success.
int IPPReadChannelRow(IPPImage* image, DWORD x, DWORD row, DWORD channel, DWORD count, BYTE* samples);
int IPPWriteChannelRow(IPPImage* image, DWORD x, DWORD row, DWORD channel, DWORD count, const BYTE* samples);
