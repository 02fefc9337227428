#pragma once
// Base types of the graphics engine's driver interface: engine and driver handles,
// 28.4 fixed-point coordinates, floating values, mixes and raster operations.
#include "platform/win/types.h"

#define QX_DECLARE_DDI_HANDLE(name) struct name##__ { int unused; }; using name = name##__*
QX_DECLARE_DDI_HANDLE(HSURF);
QX_DECLARE_DDI_HANDLE(DHSURF);
QX_DECLARE_DDI_HANDLE(DHPDEV);
QX_DECLARE_DDI_HANDLE(HDEV);
QX_DECLARE_DDI_HANDLE(HPALETTE);
#undef QX_DECLARE_DDI_HANDLE

using FLONG = ULONG;
using FLOATL = FLOAT;
using MIX = ULONG;
using ROP4 = ULONG;
using HGLYPH = ULONG;
using COLORREF = DWORD;
using PULONG = ULONG*;

// 28.4 fixed point: 16 units to a device pixel.
using FIX = LONG;

inline constexpr FIX LTOFX(LONG value) { return static_cast<FIX>(static_cast<ULONG>(value) << 4); }

struct POINTFIX {
    FIX x;
    FIX y;
};

struct RECTFX {
    FIX xLeft;
    FIX yTop;
    FIX xRight;
    FIX yBottom;
};

union FLOAT_LONG {
    FLOATL e;
    LONG l;
};

struct POINTFL {
    FLOATL x;
    FLOATL y;
};

static_assert(sizeof(POINTFIX) == 8 && sizeof(RECTFX) == 16 && sizeof(FLOAT_LONG) == 4);

// A failed call of the path hooks, told apart from FALSE ("let the engine do it").
inline constexpr BOOL DDI_ERROR = static_cast<BOOL>(0xFFFFFFFF);

// Mixes: the foreground ROP2 in the low byte, the background ROP2 in the next.
inline constexpr ULONG R2_NOP = 11;
inline constexpr ULONG R2_COPYPEN = 13;

// ROP4 values the engine issues: source copy and pattern copy in both halves.
inline constexpr ROP4 ROP4_SRCCOPY = 0xCCCC;
inline constexpr ROP4 ROP4_PATCOPY = 0xF0F0;

// Stretch modes, shared by the driver interface and the application-side drawing interface.
inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;
