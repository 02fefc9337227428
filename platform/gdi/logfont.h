/*
 * Fixes the memory layout of a logical font record, with its face name stored inside it.
 */
#pragma once
// The logical font record.
#include "platform/win/types.h"

inline constexpr int LF_FACESIZE = 32;

struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
// 5 * 4 + 8 * 1 + 32 * 2 = 92, which holds only with two-byte characters and no padding.
static_assert(sizeof(LOGFONTW) == 92);
