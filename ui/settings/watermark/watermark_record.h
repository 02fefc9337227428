#pragma once
// WATERMARKREC: how one watermark is stored, and WATERMARKITEM, one watermark in memory.
#include <cstddef>

#include "platform/win/types.h"

inline constexpr int kWatermarkFaceChars = 128;
// A watermark's text, which is also its name: 44 characters and the terminator.
inline constexpr int kWatermarkTextChars = 45;

#pragma pack(push, 1)
struct WATERMARKREC {
    WORD wmFlags;
    WCHAR wmFaceName[kWatermarkFaceChars];
    WORD wmSize;
    WORD wmStyle;
    DWORD wmColor;
};
#pragma pack(pop)

static_assert(sizeof(WATERMARKREC) == 266);
static_assert(offsetof(WATERMARKREC, wmFaceName) == 2);
static_assert(offsetof(WATERMARKREC, wmSize) == 258);
static_assert(offsetof(WATERMARKREC, wmStyle) == 260);
static_assert(offsetof(WATERMARKREC, wmColor) == 262);

// Bits of the flags word.
inline constexpr WORD kWatermarkAngleMask = 0x01FF;
inline constexpr WORD kWatermarkHorizontal = 0x1000;
inline constexpr WORD kWatermarkCustomAngle = 0x2000;

struct WATERMARKITEM {
    WCHAR text[kWatermarkTextChars];
    int confirmed;
    WORD flags;
    WCHAR faceName[kWatermarkFaceChars];
    WORD size;
    WORD style;
    DWORD color;
};
