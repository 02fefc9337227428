#pragma once
// The TrueType faces the screen offers, gathered for the watermark face list.
#include "platform/window/wingdi.h"

inline constexpr int kMaxFaceNames = 70;
inline constexpr int kFaceNameChars = 32;

struct FaceNames {
    WCHAR names[kMaxFaceNames + 1][kFaceNameChars] = {};
    int count = 0;
};

// EnumFontsW callback: keeps each TrueType face in `collector` (a FaceNames*) and stops
// once the list is full.
int FontEnumProc(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM collector);

// The faces in ascending order, case ignored.
void SortFaceNames(FaceNames& faces);
