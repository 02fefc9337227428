#pragma once
// The bits of the settings image's `pdmFlags` that the sheet's controls read and write, and
// the dry-time range, shared by both directions of the settings transfer.
#include "platform/win/types.h"

namespace sheet_flags {

inline constexpr WORD kCollate = 0x0001;
inline constexpr WORD kNoMargins = 0x0002;   // check 9208
inline constexpr WORD kMirror = 0x0004;      // bit 2: check 9237 / 9212
inline constexpr WORD kPageBorders = 0x0008; // check 9450 / 9442
inline constexpr WORD kWatermark = 0x0010;
inline constexpr WORD kBlackOnly = 0x0020;   // check 9319
inline constexpr WORD kOption9320 = 0x0040;
// Dialog 4400's two answers; neither while its button 9204 is checked.
inline constexpr WORD kKeepPageSize = 0x0080;
inline constexpr WORD kEnlargePage = 0x0400;
inline constexpr WORD kFitOnPaper = 0x0200;  // check 9267
inline constexpr WORD kBlackPen = 0x0800;
inline constexpr WORD kInkWarning = 0x1000;  // check button 9553
inline constexpr WORD kOption9168 = 0x2000;
inline constexpr WORD kEqualMargins = 0x4000; // check 9272
inline constexpr WORD kTurnLandscape = 0x8000; // check button 9025

inline constexpr WORD kWatermarkFirstPage = 0x0400; // of pdmWatermarkFlags

// `pdmLayout` of the fitted layout while its page is scaled instead (check 9233 clear).
inline constexpr WORD kScaledLayout = 64;

// The media on which black only (9319) is offered on class (0,2).
inline constexpr WORD kPhotoMedia = 3072;

// Pages per sheet of the pages-per-sheet codes 1..6 (bits 0-5 of `pdmNup`).
inline constexpr short kPagesPerSheet[7] = {0, 2, 4, 8, 6, 9, 16};

inline constexpr int kDefaultDrySeconds = 60;
inline constexpr int kMaxDrySeconds = 600;

} // namespace sheet_flags
