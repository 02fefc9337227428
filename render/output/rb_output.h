#pragma once
// The recording side of the Win16-style Output call, and the line and polygon renderers it
// drives.
#include <span>
#include <vector>

#include "render/band/rb_band.h"
#include "render/rpl_format.h"

struct DeviceContext;
struct RBDEVICE;

namespace qx::render {

class RenderBuffer;

inline constexpr WORD kOutputScanLines = 4;
inline constexpr WORD kOutputRectangle = 6;
inline constexpr WORD kOutputPolyline = 18;
inline constexpr WORD kOutputAltPolygon = 22;
inline constexpr WORD kOutputWindPolygon = 20;
inline constexpr WORD kOutputWideLine = 999;
inline constexpr WORD kOutputBeginScan = 80;
inline constexpr WORD kOutputEndScan = 81;

inline constexpr WORD kOutputDone = 1;
inline constexpr WORD kOutputFailed = 0;
inline constexpr WORD kOutputRefused = 0xFFFF;

// What every band of one Output call draws with.
struct RBDrawState {
    RenderBuffer* buffer = nullptr;
    bool readyMade = false; // target bitmap: every line goes as a ready-made segment
    KVRECT clip{};
    BYTE penKind = 5;
    DWORD penColour = 0;
    RBRef brush = 0;
    BYTE rop3 = 0x88;
    const DRAWMODE* mode = nullptr;
    const _tagKVPENSTYLE* userStyle = nullptr;
    bool thicken = false;

    bool PenVisible() const { return penKind != 5; }
    // Colours of the band for a brush fill or for pen drawing.
    void Colours(RBBand& band, bool pen) const;
};

// The ROP3 of a binary raster operation (1-16).
BYTE RBRop3OfRop2(WORD rop2);

// Draws count − 1 connected segments; 1.
int RBPolyline(std::span<const KVPOINT> points, const RBDrawState& state);

// Scan-converts polygons into spans; 1 done, 0 failed. `counts` holds one point count per
// polygon (empty: one polygon of all points).
int RBFillPolygon(std::span<const KVPOINT> points, std::span<const DWORD> counts, bool evenOdd,
                  const RBDrawState& state);

// True when the 4 points form an axis-aligned rectangle, returned in `rect`.
bool RBIsAxisRectangle(const KVPOINT* points, KVRECT& rect);

} // namespace qx::render
