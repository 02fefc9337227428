#pragma once
// Paths: figures of lines and Bézier curves in 28.4 device coordinates, their
// enumeration, and their enumeration as clipped lines with runs of visible pixels.
#include "platform/gdi/clip_obj.h"
#include "platform/gdi/surface_obj.h"

struct PATHOBJ {
    FLONG fl;
    // Lines and curves of the path.
    ULONG cCurves;
};

// PATHOBJ::fl
inline constexpr FLONG PO_BEZIERS = 0x01;

// One batch of points of one figure.
struct PATHDATA {
    FLONG flags;
    ULONG count;
    POINTFIX* pptfx;
};

// PATHDATA::flags. A batch with PD_BEZIERS holds control points in threes, each three
// continuing from the last point before them.
inline constexpr FLONG PD_BEGINSUBPATH = 0x01;
inline constexpr FLONG PD_ENDSUBPATH = 0x02;
inline constexpr FLONG PD_CLOSEFIGURE = 0x08;
inline constexpr FLONG PD_BEZIERS = 0x10;

// Pixels iStart to iStop (inclusive, counted from the line's first pixel) are visible.
struct RUN {
    LONG iStart;
    LONG iStop;
};

// One line of a path from ptfxA to ptfxB with its visible runs. As written by the
// engine it holds c runs: 24 + 8 * c bytes.
struct CLIPLINE {
    POINTFIX ptfxA;
    POINTFIX ptfxB;
    LONG lStyleState;
    ULONG c;
    RUN arun[1];
};

static_assert(sizeof(RUN) == 8 && sizeof(CLIPLINE) == 32);
static_assert(offsetof(CLIPLINE, lStyleState) == 16 && offsetof(CLIPLINE, arun) == 24);

struct LINEATTRS {
    FLONG fl;
    ULONG iJoin;
    ULONG iEndCap;
    FLOAT_LONG elWidth;
    FLOATL eMiterLimit;
    ULONG cstyle;
    FLOAT_LONG* pstyle;
    FLOAT_LONG elStyleState;
};

// LINEATTRS::fl
inline constexpr FLONG LA_STARTGAP = 0x04;
inline constexpr FLONG LA_STYLED = 0x08;

inline constexpr ULONG JOIN_ROUND = 0;
inline constexpr ULONG ENDCAP_ROUND = 0;

// DrvFillPath options
inline constexpr FLONG FP_ALTERNATEMODE = 1;
inline constexpr FLONG FP_WINDINGMODE = 2;

extern "C" {
void PATHOBJ_vEnumStart(PATHOBJ* ppo);
// The next batch of points; TRUE while more batches follow.
BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd);
// The bounds of every point of the path, control points included.
void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx);
// Starts enumerating the path's lines (curves broken into lines) clipped by pco and the
// surface; the line attributes give the style state.
void PATHOBJ_vEnumStartClipLines(PATHOBJ* ppo, CLIPOBJ* pco, SURFOBJ* pso, LINEATTRS* pla);
// Writes one CLIPLINE into the cb bytes at pcl (at least 32): the next line, or the rest
// of a line whose runs did not fit before. TRUE while more follow.
BOOL PATHOBJ_bEnumClipLines(PATHOBJ* ppo, ULONG cb, CLIPLINE* pcl);
}
