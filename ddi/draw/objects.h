#pragma once
// The back end's physical pens and brushes: the logical object, its colour classes, and the
// render-engine objects made for it per band format and variant. Deleted objects wait in a
// per-job cache for an equal realization, engine objects included.
#include <deque>
#include <memory>
#include <vector>

#include "inc/cpp_bitmap.h"
#include "inc/device_context.h"

namespace ddi::draw {

struct LogPen {
    LONG style; // 0 solid, 5 null, 6 inside frame
    LONG width;
    LONG third;
    DWORD colour;
};

inline constexpr LONG kPenSolid = 0;
inline constexpr LONG kPenNull = 5;
inline constexpr LONG kPenInsideFrame = 6;

struct LogBrush {
    WORD style; // 0 solid, 1 null, 2 hatched, 3 pattern
    DWORD colour;
    WORD hatch; // 0-5
    DWORD second;
    const BITMAP_DESC* pattern; // style 3
};

inline constexpr WORD kBrushSolidStyle = 0;
inline constexpr WORD kBrushNullStyle = 1;
inline constexpr WORD kBrushHatchedStyle = 2;
inline constexpr WORD kBrushPatternStyle = 3;

// Render-engine objects: row = band format of the plane, column = variant.
inline constexpr int kVariantNormal = 0;
inline constexpr int kVariantIndexed = 1; // a plane of 8-bit indexes
inline constexpr int kVariantWhite = 2;   // knockouts

struct ColourClasses {
    LONG neutral = 0; // pure black or pure white
    LONG grey = 0;
    LONG colour = 0;
    bool Valid() const { return (neutral | grey | colour) >= 0 && neutral <= 1 && grey <= 1 && colour <= 1; }
};

struct EngineObject {
    void* device = nullptr; // the render buffer that made it
    std::unique_ptr<BYTE[]> bytes;
};

struct DDIPen {
    LogPen pen{};
    ColourClasses classes;
    EngineObject engine[20][3];
};

// A pattern the brush owns: its descriptor and bits, one plane row after another.
struct PatternCopy {
    BITMAP_DESC desc{};
    std::vector<BYTE> bits;
};

struct DDIBrush {
    WORD style = 0;
    DWORD colour = 0;
    WORD hatch = 0;
    DWORD second = 0;
    std::unique_ptr<PatternCopy> pattern;
    ColourClasses classes;
    EngineObject engine[13][3];
};

inline constexpr SHORT kObjectPen = 1;
inline constexpr SHORT kObjectBrush = 2;
inline constexpr SHORT kDeletePen = -1;
inline constexpr SHORT kDeleteBrush = -2;

// RealizeObject's result for a realized brush: 0x8000, +1 solid, +2 black or white.
inline constexpr DWORD kBrushRealized = 0x8000;
inline constexpr DWORD kRealizeFailed = 0x80000000;

class RealizedObjectCache {
public:
    explicit RealizedObjectCache(DeviceContext* dc) : dc_(dc) {}
    ~RealizedObjectCache() { Clear(); }

    // Takes an equal object out of the cache into `out`.
    bool TakePen(const LogPen& pen, DDIPen& out);
    bool TakeBrush(const DDIBrush& key, DDIBrush& out);
    // Keeps the object, evicting the oldest at the limit; pattern brushes are refused.
    bool Keep(DDIPen& pen);
    bool Keep(DDIBrush& brush);
    void Clear();

    static constexpr size_t kPenLimit = 10;
    static constexpr size_t kBrushLimit = 50;

private:
    DeviceContext* dc_;
    std::deque<std::unique_ptr<DDIPen>> pens_;
    std::deque<std::unique_ptr<DDIBrush>> brushes_;
};

// Deletes every engine object of the record.
void DeleteEngineObjects(DeviceContext* dc, EngineObject* cells, size_t count, SHORT deleteStyle);

// The 16-bit driver's object realization: sizes, realizes and deletes pens (1, -1) and
// brushes (2, -2).
DWORD RealizeObject(DeviceContext* dc, SHORT type, const void* logical, void* physical);

// The engine object of a cell, made on first use; null after a failure (stored as the error
// status).
void* GraphObjPrepare(void* device, DeviceContext* dc, WORD row, WORD column, DDIPen* pen);
void* GraphObjPrepareFill(void* device, DeviceContext* dc, WORD row, WORD column, DDIBrush* brush);

// The colour classes of one colour.
void ClassifyColour(DWORD colour, ColourClasses& classes);

} // namespace ddi::draw
