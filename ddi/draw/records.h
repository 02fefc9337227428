#pragma once
// The plain records the packet unpackers build from a drawing group and hand to the mapping
// of the drawing calls: clip regions, flattened-path data, surfaces and brushes. Clip
// rectangles, path records and surface bits stay where they lie in the group's chunks.
#include <cstring>
#include <vector>

#include "platform/win/types.h"

namespace ddi::draw {

template <class T>
T Load(const BYTE* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

struct Rect32 {
    LONG left, top, right, bottom;
};

struct Point32 {
    LONG x, y;
};

// A clip region: runs of rectangles in place, each run a u32 count followed by its
// rectangles (four i32 each).
struct ClipRecord {
    DWORD total = 0;
    std::vector<const BYTE*> runs;
};

// A flattened path: one pointer per path-data sub-packet, at its start (type, record count,
// length, then the clipped line records).
struct PathRecord {
    DWORD total = 0;
    std::vector<const BYTE*> runs;
};

// One clipped line record of a path: 28.4 end points, style state, c run pairs.
inline constexpr DWORD kPathRecordHead = 24;

// A surface as the driver entry sent it.
struct KMSurface {
    LONG width;
    LONG height;
    DWORD size;
    BYTE* bits;
    LONG stride;
    DWORD uniqueId;
    DWORD format;
    WORD layout;
    WORD flags; // bit 0: rows stored top-down
    DWORD swap; // 1: red and blue must be exchanged
    WORD paletteCount;
    DWORD* palette;
};

inline constexpr WORD kSurfaceTopDown = 0x1;

// The brush a drawing packet names: solid (kind 1), or one of the job's realized brushes
// (kind 2 hatched, 3 pattern). A realized brush is one block with its surfaces behind it.
struct KMBrush {
    DWORD colour;
    DWORD kind;
    DWORD hatch;
    DWORD foreground;
    DWORD background;
    KMSurface* pattern;
    KMSurface* mask;
};

inline constexpr DWORD kKMBrushHatched = 2;
inline constexpr DWORD kKMBrushPattern = 3;

// The line attributes in place: flags, style count n, a spare word, n style values.
struct LineAttrs {
    DWORD flags = 0;
    DWORD count = 0;
    const BYTE* values = nullptr;
};

inline constexpr DWORD kLineStartsWithGap = 4;

} // namespace ddi::draw
